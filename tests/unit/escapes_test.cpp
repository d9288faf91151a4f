// Names and arguments as a terminal shows them: each control character's bytes as \xHH, every other byte kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outcome/readable.h"

namespace strtbl {
namespace {

// One case: `name` labels it in a failure, `input` is what EscapedName is given and `expected`
// what it must return. Both texts are std::string so that a zero byte can stand inside them. The
// C0 NUL row depends on this: it passes the length 3 to the constructor, since a string built from
// the bare pointer would end after "a" and the row would test no control character at all.
struct Row {
    const char* name;
    std::string input;
    std::string expected;
};

// Many literals are split in two because a \x escape in C++ takes every hex digit that follows.
// "\x01b" would be the single byte 0x1b, while "\x01" "b" is 0x01 and then the letter b, since
// literals are joined after their escapes are read. A new row needs the split whenever the next
// character is 0-9, a-f or A-F; "\x1b[41m" does without it because [ is no hex digit. Expected
// texts use two upper-case digits: byte 0x0a becomes the four characters \x0A.
TEST(EscapedName, ShowsEachControlCharacterAsItsBytes) {
    // EscapedName is told no encoding, so the rows fix how ambiguous bytes are read. 0x9B before b
    // (0x62) is kept, as the two form a Shift_JIS character; before 3 (0x33), which is below the
    // trail bytes' start at 0x40, it is escaped. C2 9B 40 could be two Shift_JIS characters, yet
    // its first two bytes are escaped as U+009B. Each escaped range also has its neighbours
    // tested: U+00A0 after C1, U+2029 and U+202F around the overrides, U+2065 and U+206A around
    // the isolates. Change a range and its neighbours together.
    const std::vector<Row> rows = {
        {"C0 NUL",
         std::string("a\x00"
                     "b",
                     3),
         "a\\x00b"},
        {"C0 SOH",
         std::string("a\x01"
                     "b",
                     3),
         "a\\x01b"},
        {"C0 STX",
         std::string("a\x02"
                     "b",
                     3),
         "a\\x02b"},
        {"C0 ETX",
         std::string("a\x03"
                     "b",
                     3),
         "a\\x03b"},
        {"C0 EOT",
         std::string("a\x04"
                     "b",
                     3),
         "a\\x04b"},
        {"C0 ENQ",
         std::string("a\x05"
                     "b",
                     3),
         "a\\x05b"},
        {"C0 ACK",
         std::string("a\x06"
                     "b",
                     3),
         "a\\x06b"},
        {"C0 BEL",
         std::string("a\x07"
                     "b",
                     3),
         "a\\x07b"},
        {"C0 BS",
         std::string("a\x08"
                     "b",
                     3),
         "a\\x08b"},
        {"C0 TAB",
         std::string("a\x09"
                     "b",
                     3),
         "a\\x09b"},
        {"C0 LF",
         std::string("a\x0a"
                     "b",
                     3),
         "a\\x0Ab"},
        {"C0 VT",
         std::string("a\x0b"
                     "b",
                     3),
         "a\\x0Bb"},
        {"C0 FF",
         std::string("a\x0c"
                     "b",
                     3),
         "a\\x0Cb"},
        {"C0 CR",
         std::string("a\x0d"
                     "b",
                     3),
         "a\\x0Db"},
        {"C0 SO",
         std::string("a\x0e"
                     "b",
                     3),
         "a\\x0Eb"},
        {"C0 SI",
         std::string("a\x0f"
                     "b",
                     3),
         "a\\x0Fb"},
        {"C0 DLE",
         std::string("a\x10"
                     "b",
                     3),
         "a\\x10b"},
        {"C0 DC1",
         std::string("a\x11"
                     "b",
                     3),
         "a\\x11b"},
        {"C0 DC2",
         std::string("a\x12"
                     "b",
                     3),
         "a\\x12b"},
        {"C0 DC3",
         std::string("a\x13"
                     "b",
                     3),
         "a\\x13b"},
        {"C0 DC4",
         std::string("a\x14"
                     "b",
                     3),
         "a\\x14b"},
        {"C0 NAK",
         std::string("a\x15"
                     "b",
                     3),
         "a\\x15b"},
        {"C0 SYN",
         std::string("a\x16"
                     "b",
                     3),
         "a\\x16b"},
        {"C0 ETB",
         std::string("a\x17"
                     "b",
                     3),
         "a\\x17b"},
        {"C0 CAN",
         std::string("a\x18"
                     "b",
                     3),
         "a\\x18b"},
        {"C0 EM",
         std::string("a\x19"
                     "b",
                     3),
         "a\\x19b"},
        {"C0 SUB",
         std::string("a\x1a"
                     "b",
                     3),
         "a\\x1Ab"},
        {"C0 ESC",
         std::string("a\x1b"
                     "b",
                     3),
         "a\\x1Bb"},
        {"C0 FS",
         std::string("a\x1c"
                     "b",
                     3),
         "a\\x1Cb"},
        {"C0 GS",
         std::string("a\x1d"
                     "b",
                     3),
         "a\\x1Db"},
        {"C0 RS",
         std::string("a\x1e"
                     "b",
                     3),
         "a\\x1Eb"},
        {"C0 US",
         std::string("a\x1f"
                     "b",
                     3),
         "a\\x1Fb"},
        {"DEL",
         "a\x7f"
         "b",
         "a\\x7Fb"},
        {"an escape sequence", "x\x1b[41my", "x\\x1B[41my"},
        {"a forged line of strtbl-check", "a\nmain.c:42:1: error: forged\nb.txt",
         "a\\x0Amain.c:42:1: error: forged\\x0Ab.txt"},
        {"C1 U+0080, the first",
         "a\xc2\x80"
         "b",
         "a\\xC2\\x80b"},
        {"C1 U+009B, CSI",
         "\xc2\x9b"
         "41m",
         "\\xC2\\x9B41m"},
        {"C1 U+009C, ST", "a\xc2\x9c", "a\\xC2\\x9C"},
        {"C1 U+009D, OSC",
         "\xc2\x9d"
         "0;title",
         "\\xC2\\x9D0;title"},
        {"C1 U+009F, the last", "\xc2\x9f", "\\xC2\\x9F"},
        {"U+00A0 after the C1 range is a character",
         "a\xc2\xa0"
         "b",
         "a\xc2\xa0"
         "b"},
        {"U+202A LRE",
         "a\xe2\x80\xaa"
         "b",
         "a\\xE2\\x80\\xAAb"},
        {"U+202B RLE",
         "a\xe2\x80\xab"
         "b",
         "a\\xE2\\x80\\xABb"},
        {"U+202C PDF",
         "a\xe2\x80\xac"
         "b",
         "a\\xE2\\x80\\xACb"},
        {"U+202D LRO",
         "a\xe2\x80\xad"
         "b",
         "a\\xE2\\x80\\xADb"},
        {"U+202E RLO",
         "txt.\xe2\x80\xae"
         "exe",
         "txt.\\xE2\\x80\\xAEexe"},
        {"U+2066 LRI",
         "a\xe2\x81\xa6"
         "b",
         "a\\xE2\\x81\\xA6b"},
        {"U+2067 RLI",
         "a\xe2\x81\xa7"
         "b",
         "a\\xE2\\x81\\xA7b"},
        {"U+2068 FSI",
         "a\xe2\x81\xa8"
         "b",
         "a\\xE2\\x81\\xA8b"},
        {"U+2069 PDI",
         "a\xe2\x81\xa9"
         "b",
         "a\\xE2\\x81\\xA9b"},
        {"U+2029 before the overrides is left", "a\xe2\x80\xa9", "a\xe2\x80\xa9"},
        {"U+202F after the overrides is left", "a\xe2\x80\xaf", "a\xe2\x80\xaf"},
        {"U+2065 before the isolates is left", "a\xe2\x81\xa5", "a\xe2\x81\xa5"},
        {"U+206A after the isolates is left", "a\xe2\x81\xaa", "a\xe2\x81\xaa"},
        {"a Japanese UTF-8 name", "\xe7\xbf\xbb\xe8\xa8\xb3/\xe3\x81\xaa\xe3\x81\x84.txt",
         "\xe7\xbf\xbb\xe8\xa8\xb3/\xe3\x81\xaa\xe3\x81\x84.txt"},
        {"an invalid UTF-8 byte stays a byte", "a\xff.txt", "a\xff.txt"},
        {"a lone 0x9B is no UTF-8 character",
         "a\x9b"
         "b",
         "a\x9b"
         "b"},
        {"a C1 form cut short at the end", "a\xc2", "a\xc2"},
        {"an 8-bit CSI that starts no Shift_JIS character",
         "raw\x9b"
         "31m",
         "raw\\x9B31m"},
        {"an 8-bit OSC at the end of the name", "a\x9d", "a\\x9D"},
        {"0x80, which starts no character of either encoding",
         "a\x80"
         "b",
         "a\\x80b"},
        {"a UTF-8 character with bytes in 0x80-0x9F is kept", "\xe3\x82\x9b.txt", "\xe3\x82\x9b.txt"},
        {"a Shift_JIS character led by 0x9B is kept", "\x9b\x40.txt", "\x9b\x40.txt"},
        {"a direction form cut short at the end: its 0x80 stands in no character", "a\xe2\x80", "a\xe2\\x80"},
        {"Shift_JIS 0x5C trail byte", "\x95\x5c.txt", "\x95\x5c.txt"},
        {"Shift_JIS trail bytes 0x40 and 0x7E", "\x83\x40\x81\x7e.txt", "\x83\x40\x81\x7e.txt"},
        {"Shift_JIS with an escape sequence", "\x95\x5c\x1b[0m", "\x95\x5c\\x1B[0m"},
        {"Shift_JIS bytes that spell a UTF-8 C1 control", "\xc2\x9b\x40", "\\xC2\\x9B\x40"},
        {"backslashes stay single", "C:\\x41\\dir", "C:\\x41\\dir"},
        {"empty", "", ""},
    };
    // Backslashes of the name come out single, so a shown \x41 can be four characters of the name
    // itself as well as an escaped byte. The output is for reading and cannot be turned back into
    // the name.
    for (const Row& row : rows) {
        // All rows share one assertion line, so the trace is what tells which row failed.
        SCOPED_TRACE(row.name);
        // EXPECT_EQ lets the loop go on after a failure, so one run shows every row that a change
        // breaks.
        EXPECT_EQ(EscapedName(row.input), row.expected);
    }
}

// Unlike EscapedName, ControlLength is told the encoding, and the same bytes give different
// answers: C2 9B is one control character of 2 bytes in UTF-8 but none in Shift_JIS, and E2 80 AE
// is 3 against 0. ESC and DEL are single bytes below 0x80 and count 1 in the encodings tried here.
TEST(ControlLength, IsTheWholeCharacterInUtf8AndOneByteInShiftJis) {
    struct LengthRow {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        // The number of bytes the control character takes, or 0 when none starts there, as for a
        // plain letter.
        std::size_t length;
    };
    const std::vector<LengthRow> rows = {
        {"ESC", "\x1b", TextEncoding::Utf8, 1},
        {"DEL in Shift_JIS", "\x7f", TextEncoding::ShiftJis, 1},
        {"a letter", "a", TextEncoding::Utf8, 0},
        {"U+009B in UTF-8", "\xc2\x9b", TextEncoding::Utf8, 2},
        {"the same bytes in Shift_JIS, a katakana and a lead byte", "\xc2\x9b", TextEncoding::ShiftJis, 0},
        {"U+202E in UTF-8", "\xe2\x80\xae", TextEncoding::Utf8, 3},
        {"the same bytes in Shift_JIS", "\xe2\x80\xae", TextEncoding::ShiftJis, 0},
        {"U+2069 in UTF-8", "\xe2\x81\xa9", TextEncoding::Utf8, 3},
    };
    for (const LengthRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The 0 is the position asked about, so a row's bytes must begin with the character under
        // test. Nothing is said of later bytes: in the Shift_JIS row for C2 9B the answer concerns
        // C2 alone, a half-width katakana.
        EXPECT_EQ(ControlLength(row.bytes, 0, row.encoding), row.length);
    }
}

}  // namespace
}  // namespace strtbl
