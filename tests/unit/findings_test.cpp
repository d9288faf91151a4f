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
    // Listed in the order of EntryKeys, as the loop below pairs the two by index. The values
    // differ from each other and contain no key's name, so the plain source draws no finding.
    const char* const values[kEntryCount] = {"m1", "m2", "c1", "c2", "c3", "c4", "c5", "c6"};
    std::string text;
    for (std::size_t key = 0; key < kEntryCount; ++key) {
        // The default `index` equals no key, so all eight entries stay. An empty `replace` drops
        // the line and moves the later ones up: Source(5, "") has seven lines, and its end is 8:1.
        // `replace` must bring its own line end; without one the next entry continues on the same
        // line, which the indented-entry cases use on purpose.
        text += key == index ? replace : std::string(EntryKeys[key]) + " \"" + values[key] + "\"\n";
    }
    return text;
}

// There is no default label, so a compiler can warn when a new FindingKind has no name here. The
// "?" after the switch covers a value that is no enumerator, and it would show up as a mismatch in
// the expected strings.
const char* KindName(FindingKind kind) {
    switch (kind) {
        case FindingKind::Failure: return "Failure";
        case FindingKind::TakesAnotherKeysValue: return "TakesAnotherKeysValue";
        case FindingKind::ClosingQuoteMissing: return "ClosingQuoteMissing";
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

// These short words appear only in the expected strings of the tests; the marks as a user reads
// them are checked separately under FindingText.
const char* MarkName(QuoteMark mark) {
    switch (mark) {
        case QuoteMark::LeftDouble: return "left";
        case QuoteMark::RightDouble: return "right";
        case QuoteMark::FullWidth: return "full-width";
    }
    return "?";
}

// "LINE:COLUMN severity kind KEY [OTHER] [@LINE:COLUMN] [xCOUNT] [into line]
// [quotes: MARK...]", naming only what the kind uses; a failure by its
// outcome's name.
std::string Describe(const Finding& finding) {
    std::string text = std::to_string(finding.place.line) + ":" + std::to_string(finding.place.column) + " " +
                       std::string(SeverityWord(finding.severity)) + " ";
    if (finding.kind == FindingKind::Failure) {
        return text + std::string(NameOf(finding.failure.kind)) + " " +
               std::string(EntryKeys[finding.failure.keyIndex]);
    }
    text += KindName(finding.kind);
    // These four kinds concern the file as a whole, so the text ends before finding.key is read:
    // "1:1 note ByteOrderMark". Printing a key here would make the tests depend on a field that
    // has no meaning for them.
    switch (finding.kind) {
        case FindingKind::ByteOrderMark:
        case FindingKind::Utf16File:
        case FindingKind::StringTableFile:
        case FindingKind::EmptyFile: return text;
        default: break;
    }
    text += " " + std::string(EntryKeys[finding.key]);
    // otherKey is a plain index with no state for "unused", so the kinds that fill it are listed
    // by name. A new kind that uses it has to be added here, or the tests will not notice a wrong
    // other key.
    if (finding.kind == FindingKind::TakesAnotherKeysValue || finding.kind == FindingKind::KeyInValue ||
        finding.kind == FindingKind::MixedEncodings || finding.kind == FindingKind::ClosingQuoteMissing) {
        text += " " + std::string(EntryKeys[finding.otherKey]);
    }
    // This place can be absent, so its presence alone decides and no kinds are listed. It means
    // different things: for TakesAnotherKeysValue the place of the other key, for
    // ClosingQuoteMissing the quote at which the value ends.
    if (finding.otherPlace) {
        text += " @" + std::to_string(finding.otherPlace->line) + ":" + std::to_string(finding.otherPlace->column);
    }
    // As with otherKey, the count is printed only for the kinds that use it, even when it is 1:
    // "x1" stands for a single repeat.
    if (finding.kind == FindingKind::KeyAgain || finding.kind == FindingKind::LoneCrInValue) {
        text += " x" + std::to_string(finding.count);
    }
    if (finding.intoLine) text += " into line";
    if (!finding.quotes.empty()) {
        text += " quotes:";
        for (const QuoteMark mark : finding.quotes) text += std::string(" ") + MarkName(mark);
    }
    return text;
}

// The findings keep the order CheckSource gives them, and the tests compare whole vectors, so the
// order is tested too. It follows the place in the source: a string table has its note at 1:1
// before the error at 1:33. At one place, an error precedes a note.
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
    // The explicit length is needed because the text is full of zero bytes, and a string made from
    // the pointer would end at the first. The literal is split before the 1 because \0 followed by
    // a digit from 0 to 7 would be read as one octal escape.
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
        {"a UTF-16 file: the missing key at the start, beside the note",
         utf16,
         {"1:1 error KeyMissing Message1", "1:1 note Utf16File"}},
        {"a UTF-16 file of the other byte order, without a byte-order mark",
         std::string("\0M\0e\0s\0s\0a\0g\0e\0"
                     "1\0 \0\"\0m\0\"",
                     22),
         {"1:1 error KeyMissing Message1", "1:1 note Utf16File"}},
        {"a string table", std::string(32, '\0'), {"1:1 note StringTableFile", "1:33 error KeyMissing Message1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Described(c.text), c.expected);
    }
}

TEST(CheckSource, HintsAtAClosingQuoteThatIsProbablyMissing) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        // Copyright3's value takes Copyright4's name and ends at Copyright4's opening quote.
        {"the quote forgotten before the next entry",
         Source(4, "Copyright3 = \"text\n"),
         {"5:14 warning ClosingQuoteMissing Copyright3 Copyright4 @6:12"}},
        // A blank and a tab: the quote taken stands at display column 20 (byte 14).
        {"the next entry indented, after a CR LF line end",
         Source(4, "Copyright3 \"text\r\n \t"),
         {"5:12 warning ClosingQuoteMissing Copyright3 Copyright4 @6:20"}},
        {"the quote forgotten before another entry on the same line",
         Source(2, "Copyright1 \"c1 Copyright2 \"c2\"\n"),
         {"3:12 warning ClosingQuoteMissing Copyright1 Copyright2 @3:27", "4:1 warning KeyAgain Copyright2 @3:16 x1"}},
        // The line after is the key again, not its entry: the value still runs into it.
        {"a value that runs into a line that starts with its own key",
         Source(4, "Copyright3 \"c3\nCopyright3 \"more\n"),
         {"5:12 warning ClosingQuoteMissing Copyright3 Copyright3 @6:12 into line"}},
        {"the second line of a value starts with a key named before",
         Source(3, "Copyright2 \"c2\nsee\nCopyright1 here\"\n"),
         {"4:12 warning ClosingQuoteMissing Copyright2 Copyright1 @6:16 into line"}},
        // A Japanese editor's indent: the ideographic space, 2 columns, in each encoding.
        {"the next entry indented with an ideographic space in UTF-8",
         Source(4,
                "Copyright3 \"c3\n\xe3\x80\x80"
                "Copyright3 \"more\n"),
         {"5:12 warning ClosingQuoteMissing Copyright3 Copyright3 @6:14 into line"}},
        {"the next entry indented with an ideographic space in Shift_JIS",
         Source(4,
                "Copyright3 \"c3\n\x81\x40"
                "Copyright3 \"more\n"),
         {"5:12 warning ClosingQuoteMissing Copyright3 Copyright3 @6:14 into line"}},
        {"a line that starts with a longer word is no entry's start",
         Source(4, "Copyright3 \"Music by A\nCopyright2026 B\"\n"),
         {"6:1 warning KeyInValue Copyright3 Copyright2"}},
        {"a value of two lines that reads as one", Source(1, "Message2 \"one\ntwo\"\n"), {}},
        {"a key name inside a line of the value is no line start",
         Source(3, "Copyright2 \"one\nsee Copyright1\"\n"),
         {"5:5 warning KeyInValue Copyright2 Copyright1"}},
        // Message1 running into Message2 is strtbl's own error, told as such.
        {"Message1 runs into Message2", Source(0, "Message1 \"m1\n"), {"1:10 error MatchingQuoteMissing Message1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Described(c.text), c.expected);
    }
}

// When a key has no ASCII quote of its own, the warning also lists the other quote marks standing
// on its line. Each kind is named once, in order of first appearance: two full-width marks give
// "full-width" a single time, and a closing mark before an opening one gives "right left".
TEST(CheckSource, NamesTheQuotesOfAnotherKindBeforeTheQuoteTaken) {
    struct Case {
        const char* name;
        std::string line;  // in place of Copyright1's
        std::vector<std::string> expected;
    };
    const std::string taken = "3:1 warning TakesAnotherKeysValue Copyright1 Copyright2 @4:1";
    // Marks must be matched on whole characters, not on byte pairs. The bytes 88 81 67 88 FA 57
    // contain both 81 67 and FA 57, which are quotes elsewhere, but read from the start they are
    // 88 81, g, 88 FA, W: two kanji and two letters. In UTF-8, E3 81 81 67 likewise is one kana
    // followed by g.
    const std::vector<Case> cases = {
        {"curly quotes in UTF-8", "Copyright1 = \xe2\x80\x9c(C) 2026\xe2\x80\x9d\n", {taken + " quotes: left right"}},
        {"full-width quotes in UTF-8",
         "Copyright1 = \xef\xbc\x82(C) 2026\xef\xbc\x82\n",
         {taken + " quotes: full-width"}},
        {"curly quotes in Shift_JIS", "Copyright1 = \x81\x67(C) 2026\x81\x68\n", {taken + " quotes: left right"}},
        {"a right one first, in Shift_JIS", "Copyright1 = \x81\x68\x82\xa0\x81\x67\n", {taken + " quotes: right left"}},
        {"full-width quotes in Shift_JIS (code page 932)",
         "Copyright1 = \xfa\x57(C)\xfa\x57\n",
         {taken + " quotes: full-width"}},
        {"full-width quotes in code page 932's NEC-selected form",
         "Copyright1 = \xee\xfc(C)\xee\xfc\n",
         {taken + " quotes: full-width"}},
        // A trail byte 0x81 (of ぁ in UTF-8, of a kanji in Shift_JIS) before 'g' or 'h' is no quote.
        {"UTF-8 bytes 81 67 that are no quote", "Copyright1 = \xe3\x81\x81g\xe3\x81\x81h\n", {taken}},
        {"Shift_JIS bytes 81 67 inside a character and after it", "Copyright1 = \x88\x81g\x88\xfa\x57\n", {taken}},
        {"no quotes at all", "Copyright1 = c1\n", {taken}},
        {"quotes of another kind on the next line count not",
         "Copyright1 =\n\xe2\x80\x9c\n",
         {"3:1 warning TakesAnotherKeysValue Copyright1 Copyright2 @5:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Described(Source(2, c.line)), c.expected);
    }
}

TEST(CheckSource, NotesValuesThatAreNotValidTextOrMixEncodings) {
    struct Case {
        const char* name;
        std::string text;
        // With std::nullopt the encoding is left to CheckSource, and mixing can be reported; with
        // a named encoding the rows expect NotValidText for values that do not fit it.
        std::optional<TextEncoding> encoding;
        std::vector<std::string> expected;
    };
    // あ in UTF-8 and in Shift_JIS; a UTF-8 lead byte followed by a byte no Shift_JIS character takes.
    const std::string utf8 = "\xe3\x81\x82", shiftJis = "\x82\xa0";
    // Starts with あ in UTF-8 as Message1's value; the next line then puts the Shift_JIS form into
    // Message2, since Source can replace only one entry.
    std::string mixed = Source(0, "Message1 \"" + utf8 + "\"\n");
    mixed.replace(mixed.find("\"m2\"") + 1, 2, shiftJis);
    // The note points at the first byte that does not fit. In "ok \xc3\x80" read as Shift_JIS, C3
    // is a valid half-width katakana at column 16, so the place is 3:17, that of 0x80. A lone 0x82
    // before the closing quote is a lead byte without a trail byte, as 0x22 cannot be one, and is
    // noted at 3:13.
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
    // The limits are those of UTF-8's one, two, three and four byte forms. Surrogates and values
    // above 0x10ffff are not refused, so callers must leave them out.
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        // The first byte needs no mask: below 0x800 at most five bits are left after the shift.
        // U+00E9 gives 0xc0 | 3 = C3 and 0x80 | 0x29 = A9.
        bytes += static_cast<char>(0xc0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        // For U+3042 (あ) the three bytes are 0xe0 | 3 = E3, 0x80 | 1 = 81 and 0x80 | 2 = 82, the
        // same bytes the tests above write by hand.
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
        // The cast matters where char is signed: 0xF4 would be negative, and so would the index
        // made from it. With the cast it gives F and then 4.
        text += kDigits[static_cast<unsigned char>(byte) >> 4];
        text += kDigits[static_cast<unsigned char>(byte) & 0xf];
    }
    return text;
}

// The characters, in hex, after which Copyright1's entry (line 3) draws any
// finding, read in `encoding` and again with the encoding left to the guess.
std::vector<std::string> FindingsAfter(const std::vector<std::string>& characters, TextEncoding encoding) {
    // Failing characters are collected instead of asserted one by one, so thousands of passes end
    // in a single comparison and a failure prints just the characters concerned, as hex that stays
    // readable whatever the bytes are.
    std::vector<std::string> found;
    for (const std::string& character : characters) {
        // The character touches the key with nothing between, so a wrong reading of its last byte
        // as a letter would make the key part of a word. The entry itself is otherwise correct and
        // its value is ASCII.
        const std::string text = Source(2, character + "Copyright1 = \"c1\"\n");
        CheckOptions named;
        named.encoding = encoding;
        // One list serves both readings: a character is added once if either of them draws a
        // finding, and the list does not tell which.
        if (!CheckSource(text, named).empty() || !CheckSource(text).empty()) found.push_back(Hex(character));
    }
    return found;
}

TEST(CheckSource, NoShiftJisDoubleByteCharacterIsAWordBesideAKey) {
    // Every lead byte with every trail byte: 0x45 after 0x81 is ・'s second byte, no letter E.
    std::vector<std::string> characters;
    // The counters are int because 0xfc does not fit a signed char, and a loop over one would not
    // reach its end.
    for (int lead = 0x81; lead <= 0xfc; ++lead) {
        // 0xa0 to 0xdf are not lead bytes; half-width katakana, single bytes, lie there.
        if (lead > 0x9f && lead < 0xe0) continue;
        for (int trail = 0x40; trail <= 0xfc; ++trail) {
            // 0x7f is the one gap in the trail bytes between 0x40 and 0xfc.
            if (trail == 0x7f) continue;
            characters.push_back({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    // Guards the loops themselves: with too few characters the comparison below could pass without
    // having tested them, since an empty input also gives an empty list.
    ASSERT_EQ(characters.size(), 60u * 188u);  // 31 + 29 lead bytes, 63 + 125 trail bytes
    EXPECT_EQ(FindingsAfter(characters, TextEncoding::ShiftJis), std::vector<std::string>{});
}

TEST(CheckSource, NoUtf8CharacterBeyondAsciiIsAWordBesideAKey) {
    // Every character of two and three bytes, and some of four.
    std::vector<std::string> characters;
    for (char32_t c = 0x80; c <= 0xffff; ++c) {
        // The surrogates 0xd800 to 0xdfff are not characters, and UTF-8 has no valid form for
        // them.
        if (c < 0xd800 || c > 0xdfff) characters.push_back(Utf8Of(c));
    }
    // Checked before the four-byte samples are added. 65536 - 128 - 2048 leaves 63360 characters:
    // all up to 0xffff, less ASCII and the surrogates.
    ASSERT_EQ(characters.size(), 0x10000u - 0x80u - 0x800u);
    // 0x20041 and 0xe0041 end in 0x41, the code of A, so a reading that kept only the low byte
    // would see a letter beside the key. 0x10000 and 0x10ffff are the ends of the four-byte range.
    for (const char32_t c : {0x10000, 0x1f600, 0x20041, 0xe0041, 0x10ffff}) characters.push_back(Utf8Of(c));
    // Checks Utf8Of's four-byte branch and Hex against a known form; it relies on 0x10ffff
    // standing last in the list above.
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
    // Each case puts only the place in front. The column is that of the key, not of the word it
    // stands in.
    const std::string word = "warning KeyInsideWord Copyright1";
    // Whether the byte before the key is a letter depends on how the line reads from its start. 81
    // 81 45 is ＝ and a letter E, so the key at column 4 is inside a word; 81 81 81 45 is ＝ and ・,
    // whose second byte is 0x45, and draws nothing. Looking one or two bytes back could not tell
    // these apart. After a lone 0x81, the 1 (0x31) is too low for a trail byte and stays a digit:
    // one column each, key at 3.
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

// Display columns count a wide character as 2 and fill tabs to the next stop; byte columns count
// bytes. Only the number of the finding's own place changes here, as the other key stands at the
// start of its line.
TEST(CheckSource, CountsColumnsAsTheLineShowsOrInBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<TextEncoding> encoding;
        ColumnUnit columns;
        std::vector<std::string> expected;
    };
    const std::string taken = "warning TakesAnotherKeysValue Copyright4 Copyright5 @7:1";
    // Six wide characters come before the key: 12 display columns put it at 13, and 18 UTF-8 bytes
    // put it at 19. In the Shift_JIS form below, bytes and columns are both 12, so the two units
    // agree.
    const std::string prefixed = Source(5, "著作権表示：Copyright4 = font\n");
    // The same line in Shift_JIS: 著作権表示 and ： take two bytes each, as they take two columns.
    const std::string shiftJis = Source(5,
                                        "\x92\x98\x8d\xec\x8c\xa0\x95\x5c\x8e\xa6\x81\x46"
                                        "Copyright4 = font\n");
    // The tab fills columns 1 to 8, the slashes 9 and 10, the blank 11, so the key shows at 12. In
    // bytes the tab is one, and the key is at 5.
    const std::string tabbed = "\t// Message1\n" + Source();
    // For the row that reads UTF-8 as Shift_JIS, the pieces listed below add up to
    // 2+2+1+2+1+1+2+1+2+1+2 = 17 columns, so the character that swallows the key's C starts at 18.
    // The key is still found, because keys are matched by their bytes.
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

// Ties the checker to the converter: both must agree on whether a source fails, on the kind of
// failure and on the key. A rule changed in one of them alone shows up here. Source().substr(14)
// drops Message1's line, which is 8 characters of key, a blank, 4 of quoted value and a line feed.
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
        // A new Conversion for each text, as what Feed takes in is held until Finish; one shared
        // by all texts would carry input from one to the next.
        Conversion conversion;
        conversion.Feed(text);
        const Outcome converted = conversion.Finish();
        std::size_t errors = 0;
        for (const Finding& finding : CheckSource(text)) {
            // Warnings and notes have no counterpart in the conversion's outcome, so they are left
            // out of the comparison.
            if (finding.severity != Severity::Error) continue;
            ++errors;
            EXPECT_EQ(finding.failure.kind, converted.kind);
            EXPECT_EQ(finding.failure.keyIndex, converted.keyIndex);
        }
        // The count is needed beside the checks in the loop, which do not run when no error was
        // reported. It catches a failed conversion without an error, an error on a good source,
        // and more than one error.
        EXPECT_EQ(errors, converted.Succeeded() ? 0u : 1u);
    }
}

TEST(FindingText, SaysEachFindingInEnglishAndJapanese) {
    const std::vector<Finding> findings = CheckSource(Source(5, "Copyright4 = font\n"));
    // ASSERT stops the test here, since findings[0] below would be out of range in an empty
    // vector.
    ASSERT_EQ(findings.size(), 1u);
    // The line starts with a colon because the caller prints the file's name in front, giving
    // name:6:1: and so on, and it carries its own line feed.
    EXPECT_EQ(FindingLineAfterName(findings[0], Language::English),
              ":6:1: warning: Copyright4 has no quotes of its own: the next \" comes after Copyright5 (line 7, "
              "column 1), so Copyright4 takes Copyright5's value\n");
    EXPECT_EQ(FindingLineAfterName(findings[0], Language::Japanese),
              ":6:1: warning: Copyright4 に自分の \" がありません。次の \" は Copyright5 (7 行 1 列) の後にあるため、"
              "Copyright4 の値は Copyright5 の値になります\n");
    const std::vector<Finding> failure = CheckSource(Source(7, "Copyright6 \"c6\n"));
    ASSERT_EQ(failure.size(), 1u);
    // FindingText is the sentence alone, without place, severity or line end, which
    // FindingLineAfterName adds around it.
    EXPECT_EQ(FindingText(failure[0], Language::English), "the closing \" of Copyright6's value was not found");
    EXPECT_EQ(FindingText(failure[0], Language::Japanese), "Copyright6 の値の対になる \" が見つかりません");
}

TEST(FindingText, SaysWhereATranslatorsMistakeIs) {
    struct Case {
        const char* name;
        std::string text;
        const char* english;
        const char* japanese;
    };
    // Each text must give exactly one finding. The first two differ in wording by what the value
    // runs into: the entry of another key, or a line that merely starts with a key. The quote
    // cases fix how marks are joined: two as “ or ”, three with a comma before the last pair, in
    // the order they stand on the line.
    const Case cases[] = {
        {"a forgotten closing quote", Source(4, "Copyright3 = \"text\n"),
         ":5:14: warning: the closing \" of Copyright3's value is probably missing: the value runs over the entry of "
         "Copyright4, and ends at the \" at line 6, column 12\n",
         ":5:14: warning: Copyright3 の値の閉じる \" がおそらく抜けています。値は Copyright4 のエントリを越えて、6 行 12 "
         "列 の \" で終わります\n"},
        {"a value that runs into a line like an entry", Source(4, "Copyright3 \"c3\nCopyright3 \"more\n"),
         ":5:12: warning: the closing \" of Copyright3's value is probably missing: the value runs over its line end "
         "into the line that starts with Copyright3, and ends at the \" at line 6, column 12\n",
         ":5:12: warning: Copyright3 の値の閉じる \" がおそらく抜けています。値は改行を越えて Copyright3 で始まる行に入り、"
         "6 行 12 列 の \" で終わります\n"},
        // Shift_JIS marks are named as the characters they are, in the texts' UTF-8.
        {"curly quotes in Shift_JIS", Source(2, "Copyright1 = \x81\x67(C) 2026\x81\x68\n"),
         ":3:1: warning: Copyright1 has no quotes of its own: strtbl takes only the ASCII \", not “ or ”; the next \" "
         "comes after Copyright2 (line 4, column 1), so Copyright1 takes Copyright2's value\n",
         ":3:1: warning: Copyright1 に自分の \" がありません。strtbl が引用符とするのは ASCII の \" だけで、“ と ” "
         "は違います。次の \" は Copyright2 (4 行 1 列) の後にあるため、Copyright1 の値は Copyright2 の値になります\n"},
        {"three kinds of marks", Source(2, "Copyright1 = \xe2\x80\x9d\xef\xbc\x82\xe2\x80\x9c\n"),
         ":3:1: warning: Copyright1 has no quotes of its own: strtbl takes only the ASCII \", not ”, ＂ or “; the next "
         "\" comes after Copyright2 (line 4, column 1), so Copyright1 takes Copyright2's value\n",
         ":3:1: warning: Copyright1 に自分の \" がありません。strtbl が引用符とするのは ASCII の \" だけで、”、＂ と “ "
         "は違います。次の \" は Copyright2 (4 行 1 列) の後にあるため、Copyright1 の値は Copyright2 の値になります\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Finding> findings = CheckSource(c.text);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(FindingLineAfterName(findings[0], Language::English), c.english);
        EXPECT_EQ(FindingLineAfterName(findings[0], Language::Japanese), c.japanese);
    }
}

TEST(UnknownEncodingText, NamesTheEncodingsTakenAroundTheNameGiven) {
    // The text comes in two parts so that the caller can put the name the user typed between them.
    // The word order differs by language, so each language has its own split.
    const TextAroundName english = UnknownEncodingText(Language::English);
    EXPECT_EQ(english.before + "sjis" + english.after,
              "strtbl-check: unknown encoding sjis: --encoding takes shift_jis or utf-8\n");
    const TextAroundName japanese = UnknownEncodingText(Language::Japanese);
    EXPECT_EQ(japanese.before + "sjis" + japanese.after,
              "strtbl-check: 文字コード sjis は使えません。--encoding には shift_jis か utf-8 を指定してください\n");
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
        // Only `failure` is set, so a Finding with its other fields at their defaults must read as
        // a failure. The expected sentences do not contain s.txt: the outcome's file name is left
        // out of this text.
        finding.failure = Outcome{c.kind, "s.txt"};
        EXPECT_EQ(FindingText(finding, Language::English), c.english);
        EXPECT_EQ(FindingText(finding, Language::Japanese), c.japanese);
    }
}

// A length of 0 means that no valid character starts there, including one cut short by the end of
// the text. Callers that step through bytes by this length must handle 0 themselves or they would
// stand still. 0x3f is just below the first Shift_JIS trail byte, and 0xfd just above the last
// lead byte.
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
        // False unless a row says otherwise, so rows whose Shift_JIS bytes are only ASCII or
        // escapes run on every system.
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
    // Both the return value and the text are checked, so a conversion that reports success with
    // other output counts as no decoder.
    const bool decoder = platform::ShiftJisToUtf8("\x82\xa0", probe) && probe == "あ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only this row is skipped; the escaping rows after it still run.
        if (c.decodesShiftJis && !decoder) continue;
        EXPECT_EQ(ReadableText(c.bytes, c.encoding), c.expected);
    }
}

// One value that is not UTF-8 decides for all: 92 6C starts with a byte that cannot begin a UTF-8
// character, so the list is taken as Shift_JIS even though its first value is valid UTF-8. ASCII
// fits UTF-8 and does not count against it, and with no values there is nothing to contradict
// UTF-8, which is the answer then.
TEST(GuessEncoding, TakesUtf8OnlyWhenEveryValueIsUtf8) {
    EXPECT_EQ(GuessEncoding({"plain", "値"}), TextEncoding::Utf8);
    EXPECT_EQ(GuessEncoding({"値", "\x92\x6c"}), TextEncoding::ShiftJis);
    EXPECT_EQ(GuessEncoding({}), TextEncoding::Utf8);
}

}  // namespace
}  // namespace strtbl
