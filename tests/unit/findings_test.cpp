// strtbl-check's findings: each kind at its exact place, and none where the source reads as it converts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/findings.h"
#include "outcome/conversion.h"
#include "outcome/readable.h"
#include "platform/platform.h"
#include "scan/entry_keys.h"
#include "texts/findings_text.h"

namespace strtbl {
namespace {

// One entry per line, in key order, each value its key in lower case:
// line 1 is Message1, line 8 Copyright6. `replace` puts other lines in
// place of line `index` + 1.
std::string Source(std::size_t index = kEntryCount, const std::string& replace = {}) {
    const char* const values[kEntryCount] = {"m1", "m2", "c1", "c2", "c3", "c4", "c5", "c6"};
    std::string text;
    for (std::size_t key = 0; key < kEntryCount; ++key) {
        text += key == index ? replace : std::string(EntryKeys[key]) + " \"" + values[key] + "\"\n";
    }
    return text;
}

const char* KindName(FindingKind kind) {
    switch (kind) {
        case FindingKind::Failure: return "Failure";
        case FindingKind::TakesAnotherKeysValue: return "TakesAnotherKeysValue";
        case FindingKind::KeyInsideWord: return "KeyInsideWord";
        case FindingKind::KeyInComment: return "KeyInComment";
        case FindingKind::KeyAgain: return "KeyAgain";
        case FindingKind::KeyInValue: return "KeyInValue";
        case FindingKind::LoneCrInValue: return "LoneCrInValue";
        case FindingKind::ByteOrderMark: return "ByteOrderMark";
        case FindingKind::NotValidText: return "NotValidText";
        case FindingKind::MixedEncodings: return "MixedEncodings";
        case FindingKind::Utf16File: return "Utf16File";
        case FindingKind::StringTableFile: return "StringTableFile";
        case FindingKind::EmptyFile: return "EmptyFile";
    }
    return "?";
}

// "LINE:COLUMN severity kind KEY [OTHER] [@LINE:COLUMN] [xCOUNT]", naming
// only what the kind uses; a failure by its outcome's name.
std::string Describe(const Finding& finding) {
    std::string text = std::to_string(finding.place.line) + ":" + std::to_string(finding.place.column) + " " +
                       std::string(SeverityWord(finding.severity)) + " ";
    if (finding.kind == FindingKind::Failure) {
        return text + std::string(NameOf(finding.failure.kind)) + " " +
               std::string(EntryKeys[finding.failure.keyIndex]);
    }
    text += KindName(finding.kind);
    switch (finding.kind) {
        case FindingKind::ByteOrderMark:
        case FindingKind::Utf16File:
        case FindingKind::StringTableFile:
        case FindingKind::EmptyFile: return text;
        default: break;
    }
    text += " " + std::string(EntryKeys[finding.key]);
    if (finding.kind == FindingKind::TakesAnotherKeysValue || finding.kind == FindingKind::KeyInValue ||
        finding.kind == FindingKind::MixedEncodings) {
        text += " " + std::string(EntryKeys[finding.otherKey]);
    }
    if (finding.otherPlace) {
        text += " @" + std::to_string(finding.otherPlace->line) + ":" + std::to_string(finding.otherPlace->column);
    }
    if (finding.kind == FindingKind::KeyAgain || finding.kind == FindingKind::LoneCrInValue) {
        text += " x" + std::to_string(finding.count);
    }
    return text;
}

std::vector<std::string> Described(const std::string& text, const CheckOptions& options = {}) {
    std::vector<std::string> described;
    for (const Finding& finding : CheckSource(text, options)) described.push_back(Describe(finding));
    return described;
}

TEST(CheckSource, FindsEachKindAtItsPlace) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    const std::string utf16 = std::string(
        "\xff\xfeM\0e\0s\0s\0a\0g\0e\0"
        "1\0 \0\"\0m\0\"\0",
        24);
    const std::vector<Case> cases = {
        {"a source that reads as it converts", Source(), {}},
        // Pitfall 1: a forgotten quote. Copyright4 takes the value meant for Copyright5.
        {"a key without quotes before another key",
         Source(5, "Copyright4 = font\n"),
         {"6:1 warning TakesAnotherKeysValue Copyright4 Copyright5 @7:1"}},
        {"the same key bare on its line, as strtbl-dump writes a shared value", Source(5, "Copyright4\n"), {}},
        {"bare keys with blanks around them, and a CR LF line end", Source(5, "  Copyright4 \r\n"), {}},
        // Pitfall 2: the first occurrence, in a comment, is the entry.
        {"Message1 named in a comment above its entry",
         "// Message1 comes first\n" + Source(),
         {"1:4 warning KeyInComment Message1 @2:1"}},
        {"Message2 named in a comment above Message1: it takes Message1's value",
         "; Message2 follows\n" + Source(),
         {"1:3 warning TakesAnotherKeysValue Message2 Message1 @2:1", "1:3 warning KeyInComment Message2 @3:1"}},
        {"a comment after the quotes of a value",
         Source(2, "Copyright1 \"c1\" # Copyright2 is the publisher\n"),
         {"3:19 warning KeyInComment Copyright2 @4:1"}},
        {"a key inside a longer word",
         "Copyright10 \"ten\"\n" + Source(),
         {"1:1 warning KeyInsideWord Copyright1 @4:1"}},
        {"a key again after its entry",
         Source() + "Copyright3 \"again\"\nCopyright3\n",
         {"9:1 warning KeyAgain Copyright3 @5:1 x2"}},
        {"a bare Message2 after the entries, as strtbl-dump bounds Message1", Source() + "Message2\n", {}},
        {"a value that holds another key's name",
         Source(7, "Copyright6 \"see Copyright1\"\n"),
         {"8:17 warning KeyInValue Copyright6 Copyright1"}},
        {"a value with lone CRs, and a CR LF pair that is no warning",
         Source(3, "Copyright2 \"a\rb\r\nc\r\"\n"),
         {"4:14 warning LoneCrInValue Copyright2 x2"}},
        {"strtbl's failure: a missing key, placed at the end", Source(5, ""), {"8:1 error KeyMissing Copyright4"}},
        {"strtbl's failure: no quote after a key", Source(7, "Copyright6\n"), {"8:1 error NoQuoteAfterKey Copyright6"}},
        {"strtbl's failure: the last value not closed",
         Source(7, "Copyright6 \"c6\n"),
         {"8:12 error MatchingQuoteMissing Copyright6"}},
        {"a UTF-8 byte-order mark", "\xef\xbb\xbf" + Source(), {"1:1 note ByteOrderMark"}},
        {"an empty file", "", {"1:1 error KeyMissing Message1", "1:1 note EmptyFile"}},
        {"a UTF-16 file", utf16, {"1:1 note Utf16File", "1:25 error KeyMissing Message1"}},
        {"a string table", std::string(32, '\0'), {"1:1 note StringTableFile", "1:33 error KeyMissing Message1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Described(c.text), c.expected);
    }
}

TEST(CheckSource, NotesValuesThatAreNotValidTextOrMixEncodings) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<TextEncoding> encoding;
        std::vector<std::string> expected;
    };
    // あ in UTF-8 and in Shift_JIS; a UTF-8 lead byte followed by a byte no Shift_JIS character takes.
    const std::string utf8 = "\xe3\x81\x82", shiftJis = "\x82\xa0";
    std::string mixed = Source(0, "Message1 \"" + utf8 + "\"\n");
    mixed.replace(mixed.find("\"m2\"") + 1, 2, shiftJis);
    const std::vector<Case> cases = {
        {"UTF-8 values alone", Source(0, "Message1 \"" + utf8 + "\"\n"), std::nullopt, {}},
        {"Shift_JIS values alone", Source(0, "Message1 \"" + shiftJis + "\"\n"), std::nullopt, {}},
        {"UTF-8 in Message1, Shift_JIS in Message2",
         mixed,
         std::nullopt,
         {"2:11 note MixedEncodings Message2 Message1"}},
        {"Shift_JIS asked for, a byte no character starts",
         Source(2, "Copyright1 \"ok \xc3\x80\"\n"),
         TextEncoding::ShiftJis,
         {"3:17 note NotValidText Copyright1"}},
        {"Shift_JIS asked for, a lead byte at the value's end",
         Source(2, "Copyright1 \"\x82\"\n"),
         TextEncoding::ShiftJis,
         {"3:13 note NotValidText Copyright1"}},
        {"UTF-8 asked for, a Shift_JIS value",
         Source(2, "Copyright1 \"" + shiftJis + "\"\n"),
         TextEncoding::Utf8,
         {"3:13 note NotValidText Copyright1"}},
        {"UTF-8 asked for, UTF-8 values", Source(2, "Copyright1 \"" + utf8 + "\"\n"), TextEncoding::Utf8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckOptions options;
        options.encoding = c.encoding;
        EXPECT_EQ(Described(c.text, options), c.expected);
    }
}

// The UTF-8 form of the code point `c`, made here rather than by the code under test.
std::string Utf8Of(char32_t c) {
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xc0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xe0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        bytes += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        bytes += static_cast<char>(0xf0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        bytes += static_cast<char>(0x80 | (c & 0x3f));
    }
    return bytes;
}

std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char byte : bytes) {
        text += kDigits[static_cast<unsigned char>(byte) >> 4];
        text += kDigits[static_cast<unsigned char>(byte) & 0xf];
    }
    return text;
}

// The characters, in hex, after which Copyright1's entry (line 3) draws any
// finding, read in `encoding` and again with the encoding left to the guess.
std::vector<std::string> FindingsAfter(const std::vector<std::string>& characters, TextEncoding encoding) {
    std::vector<std::string> found;
    for (const std::string& character : characters) {
        const std::string text = Source(2, character + "Copyright1 = \"c1\"\n");
        CheckOptions named;
        named.encoding = encoding;
        if (!CheckSource(text, named).empty() || !CheckSource(text).empty()) found.push_back(Hex(character));
    }
    return found;
}

TEST(CheckSource, NoShiftJisDoubleByteCharacterIsAWordBesideAKey) {
    // Every lead byte with every trail byte: 0x45 after 0x81 is ・'s second byte, no letter E.
    std::vector<std::string> characters;
    for (int lead = 0x81; lead <= 0xfc; ++lead) {
        if (lead > 0x9f && lead < 0xe0) continue;
        for (int trail = 0x40; trail <= 0xfc; ++trail) {
            if (trail == 0x7f) continue;
            characters.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    ASSERT_EQ(characters.size(), 60u * 188u);  // 31 + 29 lead bytes, 63 + 125 trail bytes
    EXPECT_EQ(FindingsAfter(characters, TextEncoding::ShiftJis), std::vector<std::string>{});
}

TEST(CheckSource, NoUtf8CharacterBeyondAsciiIsAWordBesideAKey) {
    // Every character of two and three bytes, and some of four.
    std::vector<std::string> characters;
    for (char32_t c = 0x80; c <= 0xffff; ++c) {
        if (c < 0xd800 || c > 0xdfff) characters.push_back(Utf8Of(c));
    }
    ASSERT_EQ(characters.size(), 0x10000u - 0x80u - 0x800u);
    for (const char32_t c : {0x10000, 0x1f600, 0x20041, 0xe0041, 0x10ffff}) characters.push_back(Utf8Of(c));
    ASSERT_EQ(Hex(characters.back()), "F48FBFBF");
    EXPECT_EQ(FindingsAfter(characters, TextEncoding::Utf8), std::vector<std::string>{});
}

TEST(CheckSource, TellsAWordBesideAKeyInEachEncoding) {
    struct Case {
        const char* name;
        std::string line;  // line 3, in place of Copyright1's entry
        std::optional<TextEncoding> encoding;
        std::vector<std::string> expected;
    };
    const std::string word = "warning KeyInsideWord Copyright1";
    const std::vector<Case> cases = {
        {"an ASCII letter, UTF-8", "ECopyright1 \"c1\"\n", TextEncoding::Utf8, {"3:2 " + word}},
        {"an ASCII letter, Shift_JIS", "ECopyright1 \"c1\"\n", TextEncoding::ShiftJis, {"3:2 " + word}},
        {"an underscore, guessed", "_Copyright1 \"c1\"\n", std::nullopt, {"3:2 " + word}},
        {"a letter after the key", "Copyright1x \"c1\"\n", std::nullopt, {"3:1 " + word}},
        {"a letter after a UTF-8 character", "\xc3\xa9xCopyright1 \"c1\"\n", TextEncoding::Utf8, {"3:3 " + word}},
        {"a letter after a Shift_JIS character",
         "\x88\x9f"
         "ECopyright1 \"c1\"\n",
         std::nullopt,
         {"3:4 " + word}},
        {"a letter after ＝, whose trail byte is a lead byte's value",
         "\x81\x81"
         "ECopyright1 \"c1\"\n",
         TextEncoding::ShiftJis,
         {"3:4 " + word}},
        {"＝ then ・: the E is ・'s trail byte",
         "\x81\x81\x81\x45"
         "Copyright1 \"c1\"\n",
         TextEncoding::ShiftJis,
         {}},
        {"a letter after half-width katakana",
         "\xb1"
         "ECopyright1 \"c1\"\n",
         TextEncoding::ShiftJis,
         {"3:3 " + word}},
        {"a letter after a character whose trail is half-width katakana's value",
         "\x81\xb1"
         "ECopyright1 \"c1\"\n",
         TextEncoding::ShiftJis,
         {"3:4 " + word}},
        {"a digit after a lead byte, which no trail byte is",
         "\x81"
         "1Copyright1 \"c1\"\n",
         TextEncoding::ShiftJis,
         {"3:3 " + word}},
        {"・ read as UTF-8, as asked: its 0x45 is a letter",
         "\x81\x45"
         "Copyright1 \"c1\"\n",
         TextEncoding::Utf8,
         {"3:3 " + word}},
        {"a Shift_JIS character after the key", "Copyright1\x82\xa0 \"c1\"\n", TextEncoding::ShiftJis, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckOptions options;
        options.encoding = c.encoding;
        EXPECT_EQ(Described(Source(2, c.line), options), c.expected);
    }
}

TEST(CheckSource, CountsColumnsAsTheLineShowsOrInBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<TextEncoding> encoding;
        ColumnUnit columns;
        std::vector<std::string> expected;
    };
    const std::string taken = "warning TakesAnotherKeysValue Copyright4 Copyright5 @7:1";
    const std::string prefixed = Source(5, "著作権表示：Copyright4 = font\n");
    // The same line in Shift_JIS: 著作権表示 and ： take two bytes each, as they take two columns.
    const std::string shiftJis = Source(5,
                                        "\x92\x98\x8d\xec\x8c\xa0\x95\x5c\x8e\xa6\x81\x46"
                                        "Copyright4 = font\n");
    const std::string tabbed = "\t// Message1\n" + Source();
    const std::vector<Case> cases = {
        {"a UTF-8 prefix, as shown", prefixed, std::nullopt, ColumnUnit::Display, {"6:13 " + taken}},
        {"a UTF-8 prefix, in bytes", prefixed, std::nullopt, ColumnUnit::Byte, {"6:19 " + taken}},
        {"a UTF-8 prefix, UTF-8 named", prefixed, TextEncoding::Utf8, ColumnUnit::Display, {"6:13 " + taken}},
        // E8 91|97 E4|BD|9C E6|A8|A9|E8 A1|A8|E7 A4|BA|EF BC|9A 43: the key's C is a trail byte, at the
        // column of its character.
        {"the UTF-8 bytes read as Shift_JIS, as asked",
         prefixed,
         TextEncoding::ShiftJis,
         ColumnUnit::Display,
         {"6:18 " + taken}},
        {"a Shift_JIS prefix, as shown", shiftJis, std::nullopt, ColumnUnit::Display, {"6:13 " + taken}},
        {"a Shift_JIS prefix, in bytes", shiftJis, std::nullopt, ColumnUnit::Byte, {"6:13 " + taken}},
        {"a tab, as shown", tabbed, std::nullopt, ColumnUnit::Display, {"1:12 warning KeyInComment Message1 @2:1"}},
        {"a tab, in bytes", tabbed, std::nullopt, ColumnUnit::Byte, {"1:5 warning KeyInComment Message1 @2:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckOptions options;
        options.encoding = c.encoding;
        options.columns = c.columns;
        EXPECT_EQ(Described(c.text, options), c.expected);
    }
}

TEST(CheckSource, ReportsAnErrorExactlyWhenTheConversionFails) {
    // Sources around every rule of the extraction; the fuzz target tries the rest.
    const std::vector<std::string> texts = {
        Source(),
        Source() + "Message1",
        "Message2 \"b\" Message1 \"a\" Copyright1 Copyright2 Copyright3 Copyright4 Copyright5 Copyright6 \"x\"\n",
        "Message1 \"a Message2\" " + Source().substr(14),
        Source(7, "Copyright6 \"c6\""),
        Source(7, "Copyright6 \"c6\"\n"),
        Source(0, "Message1\n"),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Conversion conversion;
        conversion.Feed(text);
        const Outcome converted = conversion.Finish();
        std::size_t errors = 0;
        for (const Finding& finding : CheckSource(text)) {
            if (finding.severity != Severity::Error) continue;
            ++errors;
            EXPECT_EQ(finding.failure.kind, converted.kind);
            EXPECT_EQ(finding.failure.keyIndex, converted.keyIndex);
        }
        EXPECT_EQ(errors, converted.Succeeded() ? 0u : 1u);
    }
}

TEST(FindingText, SaysEachFindingInEnglishAndJapanese) {
    const std::vector<Finding> findings = CheckSource(Source(5, "Copyright4 = font\n"));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(FindingLineAfterName(findings[0], Language::English),
              ":6:1: warning: Copyright4 has no quotes of its own: the next \" comes after Copyright5 (line 7, "
              "column 1), so Copyright4 takes Copyright5's value\n");
    EXPECT_EQ(FindingLineAfterName(findings[0], Language::Japanese),
              ":6:1: warning: Copyright4 に自分の \" がありません。次の \" は Copyright5 (7 行 1 列) の後にあるため、"
              "Copyright4 の値は Copyright5 の値になります\n");
    const std::vector<Finding> failure = CheckSource(Source(7, "Copyright6 \"c6\n"));
    ASSERT_EQ(failure.size(), 1u);
    EXPECT_EQ(FindingText(failure[0], Language::English), "the closing \" of Copyright6's value was not found");
    EXPECT_EQ(FindingText(failure[0], Language::Japanese), "Copyright6 の値の対になる \" が見つかりません");
}

TEST(FindingText, SaysWhyAFileCouldNotBeChecked) {
    struct Case {
        OutcomeKind kind;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        {OutcomeKind::NotOpened, "the file could not be opened", "ファイルを開けませんでした"},
        {OutcomeKind::NotRead, "the file could not be read", "ファイルを読み込めませんでした"},
        {OutcomeKind::NoMemory, "not enough memory", "メモリが足りません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.english);
        Finding finding;
        finding.failure = Outcome{c.kind, "s.txt"};
        EXPECT_EQ(FindingText(finding, Language::English), c.english);
        EXPECT_EQ(FindingText(finding, Language::Japanese), c.japanese);
    }
}

TEST(CharacterLength, TakesWhatEachEncodingCallsACharacter) {
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {"ASCII", "a", TextEncoding::ShiftJis, 1},
        {"half-width katakana", "\xb1", TextEncoding::ShiftJis, 1},
        {"a double-byte character", "\x82\xa0", TextEncoding::ShiftJis, 2},
        {"a trail byte below its range", "\x82\x3f", TextEncoding::ShiftJis, 0},
        {"a lead byte alone at the end", "\x82", TextEncoding::ShiftJis, 0},
        {"0x80 is no character", "\x80", TextEncoding::ShiftJis, 0},
        {"0xfd is no character", "\xfd\x40", TextEncoding::ShiftJis, 0},
        {"UTF-8, three bytes", "\xe3\x81\x82", TextEncoding::Utf8, 3},
        {"UTF-8, an overlong form", "\xc0\x80", TextEncoding::Utf8, 0},
        {"UTF-8, a surrogate", "\xed\xa0\x80", TextEncoding::Utf8, 0},
        {"UTF-8, four bytes", "\xf0\x9f\x98\x80", TextEncoding::Utf8, 4},
        {"UTF-8, cut short", "\xe3\x81", TextEncoding::Utf8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CharacterLength(c.bytes, 0, c.encoding), c.length);
    }
}

TEST(ReadableText, ShowsCharactersAndEscapesTheRest) {
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::string expected;
        bool decodesShiftJis = false;  // needs the system's code page 932 conversion
    };
    const std::vector<Case> cases = {
        {"Shift_JIS decoded", "\x83\x5e\x83\x43\x83\x67\x83\x8b", TextEncoding::ShiftJis, "タイトル", true},
        {"half-width katakana", "\xb1", TextEncoding::ShiftJis, "ｱ", true},
        {"UTF-8 as it is", "値", TextEncoding::Utf8, "値"},
        {"line feeds and tabs stay, a CR and an escape do not", "a\tb\r\n\x1b[0m", TextEncoding::Utf8,
         "a\tb\\x0D\n\\x1B[0m"},
        {"a byte that starts no character", "ok\x80", TextEncoding::ShiftJis, "ok\\x80"},
        {"a lead byte at the end", "\x82", TextEncoding::ShiftJis, "\\x82"},
        {"Shift_JIS read as UTF-8", "\x82\xa0", TextEncoding::Utf8, "\\x82\\xA0"},
        {"a lone backslash stays single", "C:\\dir", TextEncoding::ShiftJis, "C:\\dir"},
        {"a backslash before what reads as an escape is doubled", "\\x41 \\\\ \\\x80", TextEncoding::ShiftJis,
         "\\\\x41 \\\\\\ \\\\\\x80"},
        {"a 0x5C trail byte is part of its character", "\x95\x5c", TextEncoding::ShiftJis, "表", true},
        {"DEL", "a\x7f", TextEncoding::Utf8, "a\\x7F"},
        {"C1 controls in UTF-8, each as its two bytes",
         "\xc2\x9b"
         "31m \xc2\x9d"
         "0;t\xc2\x9c \xc2\x80\xc2\x9f",
         TextEncoding::Utf8, "\\xC2\\x9B31m \\xC2\\x9D0;t\\xC2\\x9C \\xC2\\x80\\xC2\\x9F"},
        {"U+00A0 after the C1 controls is a character", "\xc2\xa0", TextEncoding::Utf8, "\xc2\xa0"},
        {"the direction overrides and isolates, each as its three bytes",
         "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae|\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
         TextEncoding::Utf8,
         "\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD\\xE2\\x80\\xAE|"
         "\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9"},
        {"a backslash before a C1 control is doubled", "\\\xc2\x9b", TextEncoding::Utf8, "\\\\\\xC2\\x9B"},
        {"in Shift_JIS the bytes of U+009B start a katakana and a kanji", "\xc2\x9b\x40", TextEncoding::ShiftJis, "ﾂ奸",
         true},
    };
    // A static program under an emulator finds no conversion modules of its machine: there
    // Shift_JIS characters fall back to \xHH, and the rows that decode them are left out.
    std::string probe;
    const bool decoder = platform::ShiftJisToUtf8("\x82\xa0", probe) && probe == "あ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.decodesShiftJis && !decoder) continue;
        EXPECT_EQ(ReadableText(c.bytes, c.encoding), c.expected);
    }
}

TEST(GuessEncoding, TakesUtf8OnlyWhenEveryValueIsUtf8) {
    EXPECT_EQ(GuessEncoding({"plain", "値"}), TextEncoding::Utf8);
    EXPECT_EQ(GuessEncoding({"値", "\x92\x6c"}), TextEncoding::ShiftJis);
    EXPECT_EQ(GuessEncoding({}), TextEncoding::Utf8);
}

}  // namespace
}  // namespace strtbl
