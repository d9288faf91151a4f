// Line-end translation, the forward search and the extraction of the eight values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/entries.h"
#include "scan/source_text.h"

namespace strtbl {
namespace {

SourceText Text(std::string bytes) { return SourceText{std::move(bytes)}; }

// Eight entries; a value given as nullptr leaves that line out.
std::string Source(const std::vector<const char*>& values) {
    std::string text;
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        if (values[index] == nullptr) continue;
        text += std::string(EntryKeys[index].key) + " = \"" + values[index] + "\"\n";
    }
    return text;
}

const std::vector<const char*> kPlainValues = {"m1", "m2", "c1", "c2", "c3", "c4", "c5", "c6"};

TEST(TranslateLineEnds, TurnsOnlyCrLfPairsIntoLf) {
    struct Case { const char* name; std::string input; std::string expected; };
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"no CR", "a\nb", "a\nb"},
        {"pair", "a\r\nb", "a\nb"},
        {"lone CR stays", "a\rb", "a\rb"},
        {"CR CR LF", "a\r\r\nb", "a\r\nb"},
        {"CR at the end", "ab\r", "ab\r"},
        {"pairs back to back", "\r\n\r\n", "\n\n"},
        {"LF CR", "\n\r", "\n\r"},
        {"NUL and 0x1A kept", std::string("a\0\x1a\r\n", 5), std::string("a\0\x1a\n", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.input;
        TranslateLineEnds(bytes);
        EXPECT_EQ(bytes, c.expected);
    }
}

TEST(FindForward, FindsTheFirstOccurrenceAtOrAfterTheCursor) {
    struct Case {
        const char* name; std::string text; std::int32_t cursor; std::string key;
        bool found; std::int32_t expectedCursor;
    };
    const std::vector<Case> cases = {
        {"at the start", "abcabc", 0, "abc", true, 0},
        {"first of two", "xabcabc", 0, "abc", true, 1},
        {"from the cursor", "abcabc", 1, "abc", true, 3},
        {"cursor on it", "abcabc", 3, "abc", true, 3},
        {"ends on the last byte", "xxabc", 0, "abc", true, 2},
        {"whole text", "abc", 0, "abc", true, 0},
        {"past the cursor none", "abcab", 1, "abc", false, 1},
        {"key longer than text", "ab", 0, "abc", false, 0},
        {"empty text", "", 0, "\"", false, 0},
        {"cursor at the end", "abc", 3, "c", false, 3},
        {"cursor past the end", "abc", 9, "c", false, 9},
        {"case matters", "message1", 0, "Message1", false, 0},
        {"inside a word", "xMessage12", 0, "Message1", true, 1},
        {"bytes after NUL", std::string("\0\"", 2), 0, "\"", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceText text = Text(c.text);
        std::int32_t cursor = c.cursor;
        EXPECT_EQ(FindForward(cursor, c.key, text), c.found);
        EXPECT_EQ(cursor, c.expectedCursor);
    }
}

TEST(QuoteBeforeMessage2, ComparesTheNextQuoteWithTheNextMessage2) {
    struct Case { const char* name; std::string text; std::int32_t cursor; bool expected; };
    const std::vector<Case> cases = {
        {"quote first", "a\"Message2", 0, true},
        {"Message2 first", "aMessage2\"", 0, false},
        {"no Message2", "a\"b", 0, false},
        {"no quote", "aMessage2", 0, false},
        {"from the cursor", "\"Message2\"", 1, false},
        {"Message2 ending the text", "\"Message2", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceText text = Text(c.text);
        std::int32_t cursor = c.cursor;
        EXPECT_EQ(QuoteBeforeMessage2(cursor, text), c.expected);
        EXPECT_EQ(cursor, c.cursor) << "the cursor must come back unchanged";
    }
}

TEST(LocateEntryKeys, FindsTheFirstOccurrenceOfEveryKeyInOnePass) {
    struct Case { const char* name; std::string text; std::vector<std::int32_t> expected; };
    const std::string filler(200, 'x');  // entries past the first 64-byte block
    const std::vector<Case> cases = {
        {"none", "Message9 Copyright0 Messag Copyright", {-1, -1, -1, -1, -1, -1, -1, -1}},
        {"each once", "Message1Message2Copyright1Copyright2Copyright3Copyright4Copyright5Copyright6",
         {0, 8, 16, 26, 36, 46, 56, 66}},
        {"first of repeats", "Copyright1 Copyright1 Message1", {22, -1, 0, -1, -1, -1, -1, -1}},
        {"across a block boundary", std::string(60, 'x') + "Message2", {-1, 60, -1, -1, -1, -1, -1, -1}},
        {"in the tail", filler + "Copyright6", {-1, -1, -1, -1, -1, -1, -1, 200}},
        {"key ends the text", "xCopyright3", {-1, -1, -1, -1, 1, -1, -1, -1}},
        {"digits that end no key", "1 2 Message16 3", {4, -1, -1, -1, -1, -1, -1, -1}},
        {"too short", "1", {-1, -1, -1, -1, -1, -1, -1, -1}},
        {"empty", "", {-1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto positions = LocateEntryKeys(Text(c.text));
        EXPECT_EQ(std::vector<std::int32_t>(positions.begin(), positions.end()), c.expected);
    }
}

TEST(QuoteBeforeMessage2, GivesTheSameAnswerWithTheFirstMessage2Known) {
    struct Case { const char* name; std::string text; std::int32_t cursor; bool expected; };
    const std::vector<Case> cases = {
        {"quote first", "a\"Message2", 0, true},
        {"Message2 first", "aMessage2\"", 0, false},
        {"only Message2 before the cursor", "Message2 x\"y", 9, false},
        {"one before the cursor, one after the quote", "Message2 x\"Message2", 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceText text = Text(c.text);
        const std::int32_t firstMessage2 = LocateEntryKeys(text)[1];
        std::int32_t cursor = c.cursor;
        EXPECT_EQ(QuoteBeforeMessage2(cursor, text, firstMessage2), c.expected);
        EXPECT_EQ(QuoteBeforeMessage2(cursor, text), c.expected);
        EXPECT_EQ(cursor, c.cursor);
    }
}

struct ExtractCase {
    const char* name;
    std::string text;
    std::vector<std::string> values;  // expected on success
    std::string_view message;         // expected on failure; empty for success
};

void CheckExtraction(const std::vector<ExtractCase>& cases) {
    for (const ExtractCase& c : cases) {
        SCOPED_TRACE(c.name);
        EntryValues values;
        std::string_view message;
        const bool succeeded = ExtractEntries(Text(c.text), values, message);
        if (c.message.empty()) {
            ASSERT_TRUE(succeeded) << std::string(message);
            EXPECT_EQ(std::vector<std::string>(values.begin(), values.end()), c.values);
        } else {
            EXPECT_FALSE(succeeded);
            EXPECT_EQ(message, c.message);
        }
    }
}

TEST(ExtractEntries, TakesEachValueBetweenTheFirstQuotesAfterItsKey) {
    const std::string eightValues = Source(kPlainValues);
    CheckExtraction({
        {"plain", eightValues, {"m1", "m2", "c1", "c2", "c3", "c4", "c5", "c6"}, {}},
        {"any order but Message1 before Message2",
         "Copyright6 \"6\" Copyright5 \"5\" Message1 \"a\" Copyright4 \"4\" Message2 \"b\" "
         "Copyright3 \"3\" Copyright2 \"2\" Copyright1 \"1\"",
         {"a", "b", "1", "2", "3", "4", "5", "6"}, {}},
        {"empty values and blanks kept",
         Source({"", " x ", "", "", "", "", "", ""}), {"", " x ", "", "", "", "", "", ""}, {}},
        {"value spans lines", Source({"a\nb", "m2", "c1", "c2", "c3", "c4", "c5", "c6"}),
         {"a\nb", "m2", "c1", "c2", "c3", "c4", "c5", "c6"}, {}},
        {"CR LF inside values read as LF; lone CR and CR CR LF",
         Source({"a\r\nb", "\r\r\n", "\r", "x\ry", "c3\r\n", "\r\nc4", "c5", "c6"}),
         {"a\nb", "\r\n", "\r", "x\ry", "c3\n", "\nc4", "c5", "c6"}, {}},
        {"Shift_JIS bytes and trail 0x5C copied",
         Source({"\x95\x5c", "\x83\x65", "c1", "c2", "c3", "c4", "c5", "c6"}),
         {"\x95\x5c", "\x83\x65", "c1", "c2", "c3", "c4", "c5", "c6"}, {}},
        {"first occurrence wins", "Copyright1 \"early\"\n" + eightValues,
         {"m1", "m2", "early", "c2", "c3", "c4", "c5", "c6"}, {}},
        {"first occurrence wins, also in running text", "See Copyright1 below.\n" + eightValues,
         {"m1", "m2", "m1", "c2", "c3", "c4", "c5", "c6"}, {}},
        {"Message1 inside a longer word", "xMessage10 \"w\" " + Source({nullptr, "m2", "c1", "c2", "c3", "c4", "c5", "c6"}),
         {"w", "m2", "c1", "c2", "c3", "c4", "c5", "c6"}, {}},
        {"a key without quotes takes the next quoted text",
         "Message1 \"m1\" Message2 \"m2\" Copyright1 Copyright2 \"shared\" Copyright3 \"c3\" "
         "Copyright4 \"c4\" Copyright5 \"c5\" Copyright6 \"c6\"",
         {"m1", "m2", "shared", "shared", "c3", "c4", "c5", "c6"}, {}},
        {"quote of a copyright key far away, past other entries",
         "Copyright1 Message1 \"m1\" Message2 \"m2\" Copyright2 \"c2\" Copyright3 \"c3\" "
         "Copyright4 \"c4\" Copyright5 \"c5\" Copyright6 \"c6\"",
         {"m1", "m2", "m1", "c2", "c3", "c4", "c5", "c6"}, {}},
        // The closing quote may be the text's last byte.
        {"closing quote is the last byte",
         eightValues.substr(0, eightValues.size() - 1), {"m1", "m2", "c1", "c2", "c3", "c4", "c5", "c6"}, {}},
    });
}

TEST(ExtractEntries, ReportsTheFirstFaultWithItsMessage) {
    const std::string eightValues = Source(kPlainValues);
    CheckExtraction({
        {"empty text", "", {}, EntryKeys[0].missingMessage},
        {"each key missing: the first in key order is named",
         Source({"m1", "m2", "c1", nullptr, "c3", nullptr, "c5", "c6"}), {}, EntryKeys[3].missingMessage},
        {"missing key beats a missing quote",
         "Message1 \"a\" Message2 Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright5 \"5\" Copyright6 \"6\"",
         {}, EntryKeys[5].missingMessage},
        {"Message1 with no quote before Message2",
         "Message1 Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6\"",
         {}, EntryKeys[0].noQuoteMessage},
        {"every Message2 before Message1",
         "Message2 \"b\" Message1 \"a\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6\"",
         {}, EntryKeys[0].noQuoteMessage},
        {"Message2 inside the Message1 value",
         "Message1 \"see Message2\" Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" "
         "Copyright3 \"3\" Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6\"",
         {}, kMatchingQuoteMissingMessage},
        {"no quote after a later key",
         "Message1 \"a\" Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6",
         {}, EntryKeys[7].noQuoteMessage},
        {"no closing quote",
         "Message1 \"a\" Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6",
         {}, kMatchingQuoteMissingMessage},
        {"opening quote is the last byte",
         "Message1 \"a\" Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"",
         {}, kMatchingQuoteMissingMessage},
        {"key ending the text is present, its quote is not",
         "Message1 \"a\" Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6",
         {}, EntryKeys[7].noQuoteMessage},
        {"Message1 without a closing quote before Message2",
         "Message1 \"a Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6\"",
         {}, kMatchingQuoteMissingMessage},
    });
}

TEST(EntryKeys, HoldTheEightKeysAndTheirShiftJisMessages) {
    const char* const expectedKeys[] = {"Message1",   "Message2",   "Copyright1", "Copyright2",
                                        "Copyright3", "Copyright4", "Copyright5", "Copyright6"};
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        SCOPED_TRACE(expectedKeys[index]);
        const std::string key = expectedKeys[index];
        EXPECT_EQ(EntryKeys[index].key, key);
        // " が見つかりません \n" and " の後に \" が見つかりません \n" in code page 932
        EXPECT_EQ(EntryKeys[index].missingMessage,
                  key + " \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1 \n");
        EXPECT_EQ(EntryKeys[index].noQuoteMessage,
                  key + " \x82\xcc\x8c\xe3\x82\xc9 \" \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82"
                        "\xdc\x82\xb9\x82\xf1 \n");
    }
}

}  // namespace
}  // namespace strtbl
