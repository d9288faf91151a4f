// Lines and columns of places: display columns in UTF-8 and Shift_JIS, tabs, invalid bytes, and byte columns.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "outcome/columns.h"

namespace strtbl {

// A place as LINE:COLUMN in a failure's message.
void PrintTo(const TextPlace& place, std::ostream* out) { *out << place.line << ":" << place.column; }

namespace {

TEST(TextPlacer, CountsColumnsAsTheLineShows) {
    struct Case {
        const char* name;
        std::string before;  // the line's bytes before the place; a blank follows them
        TextEncoding encoding;
        std::uint64_t display;
        std::uint64_t bytes;
    };
    const TextEncoding utf8 = TextEncoding::Utf8, shiftJis = TextEncoding::ShiftJis;
    const std::vector<Case> cases = {
        {"the line's start", "", utf8, 1, 1},
        {"ASCII", "Key = ", utf8, 7, 7},
        {"a tab at column 1", "\t", utf8, 9, 2},
        {"a tab at column 5", "abcd\t", utf8, 9, 6},
        {"a tab at column 8", "abcdefg\t", utf8, 9, 9},
        {"a tab at column 9", "abcdefgh\t", utf8, 17, 10},
        {"two tabs", "\t\t", utf8, 17, 3},
        {"a tab after a wide character", "\xe8\x91\x97\t", utf8, 9, 5},  // 著, then a tab at column 3
        {"a tab in Shift_JIS", "ab\t", shiftJis, 9, 4},
        {"a UTF-8 CJK prefix", "\xe8\x91\x97\xe4\xbd\x9c\xe6\xa8\xa9", utf8, 7, 10},  // 著作権
        {"a fullwidth colon", "\xef\xbc\x9a", utf8, 3, 4},  // ：U+FF1A
        {"the README's example", "著作権表示：", utf8, 13, 19},
        {"hiragana", "\xe3\x81\x82", utf8, 3, 4},  // あ
        {"Hangul", "\xed\x95\x9c", utf8, 3, 4},  // 한
        {"an ideographic space", "\xe3\x80\x80", utf8, 3, 4},
        {"half-width katakana in UTF-8", "\xef\xbd\xb1", utf8, 2, 4},  // ｱ U+FF71
        {"a narrow Latin letter", "\xc3\xa9", utf8, 2, 3},  // é
        {"an East Asian Ambiguous character counts 1", "\xe2\x91\xa0", utf8, 2, 4},  // ①
        {"a combining mark counts 1", "e\xcc\x81", utf8, 3, 4},
        {"a 4-byte emoji, Wide", "\xf0\x9f\x98\x80", utf8, 3, 5},  // U+1F600
        {"a 4-byte ideograph of plane 2", "\xf0\xa0\x80\x8b", utf8, 3, 5},  // U+2000B
        {"a byte that starts no UTF-8 character", "\xff", utf8, 2, 2},
        {"a UTF-8 sequence cut short: each byte 1", "\xe3\x81", utf8, 3, 3},
        {"Shift_JIS read as UTF-8", "\x92\x98\x8d\xec", utf8, 5, 5},
        {"half-width katakana in Shift_JIS", "\xb1\xb2\xb3", shiftJis, 4, 4},  // ｱｲｳ
        {"Shift_JIS double-byte characters", "\x92\x98\x8d\xec", shiftJis, 5, 5},  // 著作
        {"a Shift_JIS character with an ASCII trail byte", "\x81\x45", shiftJis, 3, 3},  // ・
        {"a Shift_JIS fullwidth colon", "\x81\x46", shiftJis, 3, 3},  // ：
        {"0x80 starts no Shift_JIS character", "\x80", shiftJis, 2, 2},
        {"a lead byte before a byte no trail takes", "\x82", shiftJis, 2, 2},
        {"UTF-8 read as Shift_JIS", "\xe8\x91\x97", shiftJis, 4, 4},  // a double-byte character, then a lead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "first line\n" + c.before + " rest\nlast";
        const std::uint64_t offset = 11 + c.before.size();
        TextPlacer display(text, c.encoding, ColumnUnit::Display);
        EXPECT_EQ(display.PlaceOf(offset), (TextPlace{2, c.display}));
        TextPlacer bytes(text, c.encoding, ColumnUnit::Byte);
        EXPECT_EQ(bytes.PlaceOf(offset), (TextPlace{2, c.bytes}));
    }
}

// An editor shows a UTF-8 file's byte-order mark as nothing: the first key of
// such a file is at column 1. Bytes count it; Shift_JIS has no such mark.
TEST(TextPlacer, AByteOrderMarkTakesNoColumn) {
    const std::string text = "\xef\xbb\xbfMessage1 \"m\"\n";
    struct Case {
        const char* name;
        TextEncoding encoding;
        ColumnUnit unit;
        std::uint64_t offset;
        TextPlace expected;
    };
    const Case cases[] = {
        {"the key after the mark", TextEncoding::Utf8, ColumnUnit::Display, 3, {1, 1}},
        {"the quote after the mark", TextEncoding::Utf8, ColumnUnit::Display, 12, {1, 10}},
        {"the mark itself", TextEncoding::Utf8, ColumnUnit::Display, 0, {1, 1}},
        {"in bytes the mark counts", TextEncoding::Utf8, ColumnUnit::Byte, 3, {1, 4}},
        // EF BB a double-byte character, BF a half-width katakana.
        {"read as Shift_JIS its bytes are characters", TextEncoding::ShiftJis, ColumnUnit::Display, 3, {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPlacer placer(text, c.encoding, c.unit);
        EXPECT_EQ(placer.PlaceOf(c.offset), c.expected);
    }
}

TEST(TextPlacer, PlacesOffsetsOnLinesInsideCharactersAndPastTheEnd) {
    // Line 1: 亜・Copyright1, in Shift_JIS: 亜 at byte 0, ・ at 2 (its trail byte 0x45 at 3), the key at 4.
    // Line 2: a tab and "x" at byte 16. The text ends at byte 17.
    const std::string text =
        "\x88\x9f\x81\x45"
        "Copyright1\n\tx";
    struct Case {
        std::uint64_t offset;
        TextPlace place;
    };
    const std::vector<Case> rising = {
        {0, {1, 1}},   {1, {1, 1}},  // inside 亜: its column
        {3, {1, 3}},  // ・'s trail byte: ・'s column
        {4, {1, 5}},   {13, {1, 14}}, {14, {1, 15}},  // the LF is on its line
        {15, {2, 1}},  {16, {2, 9}},  {17, {2, 10}},  // the end
        {19, {2, 12}},  // past the end, one column a byte
    };
    TextPlacer placer(text, TextEncoding::ShiftJis, ColumnUnit::Display);
    for (const Case& c : rising) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(placer.PlaceOf(c.offset), c.place);
    }
    // Asked again from the start, out of order: the same places.
    EXPECT_EQ(placer.PlaceOf(4), (TextPlace{1, 5}));
    EXPECT_EQ(placer.PlaceOf(3), (TextPlace{1, 3}));
    EXPECT_EQ(placer.PlaceOf(16), (TextPlace{2, 9}));
}

TEST(WideCharacter, FollowsEastAsianWidthWideAndFullwidth) {
    struct Case {
        char32_t c;
        bool wide;
    };
    const Case cases[] = {
        {U'A', false},    {0xe9, false},   {0x301, false},   {0x10ff, false},  {0x1100, true},   {0x115f, true},
        {0x1160, false},  {0x2460, false}, {0x231a, true},   {0x2e7f, false},  {0x2e80, true},   {0x3000, true},
        {0x303e, true},   {0x303f, false}, {0x3040, false},  {0x3041, true},   {0x30fb, true},   {0x4dbf, true},
        {0x4dc0, false},  {0x4e00, true},  {0x9fff, true},   {0xa4c6, true},   {0xa4c7, false},  {0xac00, true},
        {0xd7a3, true},   {0xd7a4, false}, {0xf8ff, false},  {0xf900, true},   {0xfe4f, true},   {0xfe53, false},
        {0xff00, false},  {0xff01, true},  {0xff1a, true},   {0xff60, true},   {0xff61, false},  {0xff71, false},
        {0xffdf, false},  {0xffe0, true},  {0xffe6, true},   {0xffe7, false},  {0x1f000, false}, {0x1f004, true},
        {0x1f300, true},  {0x1f600, true}, {0x1f650, false}, {0x1f9ff, true},  {0x20000, true},  {0x2fffd, true},
        {0x2fffe, false}, {0x30000, true}, {0x3fffd, true},  {0x3fffe, false}, {0xe0001, false}, {0x10ffff, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned long>(c.c));
        EXPECT_EQ(WideCharacter(c.c), c.wide);
    }
}

}  // namespace
}  // namespace strtbl
