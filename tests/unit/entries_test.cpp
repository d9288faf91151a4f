// The streaming extraction: values, faults, and the same answers however the text is split.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scan/entries.h"

namespace strtbl {
namespace {

// Eight entries; a value given as nullptr leaves that line out.
std::string Source(const std::vector<const char*>& values) {
    std::string text;
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        if (values[index] == nullptr) continue;
        text += std::string(EntryKeys[index]) + " = \"" + values[index] + "\"\n";
    }
    return text;
}

const std::vector<const char*> kPlainValues = {"m1", "m2", "c1", "c2", "c3", "c4", "c5", "c6"};
const std::vector<std::string> kPlainResult = {"m1", "m2", "c1", "c2", "c3", "c4", "c5", "c6"};

// Expected outcomes name the fault and its key; CheckExtraction places them
// in the text by PlaceOf.
ScanOutcome Missing(std::size_t key) { return {ScanFault::KeyMissing, key}; }
ScanOutcome NoQuote(std::size_t key) { return {ScanFault::NoQuoteAfterKey, key}; }
ScanOutcome NoClosingQuote(std::size_t key) { return {ScanFault::MatchingQuoteMissing, key}; }
const ScanOutcome kSuccess{};

// Quotes of a closed value before Message1, then Message1's value open
// until after Message2: its opening quote is the fault's place.
const std::string kQuotesBeforeMessage1 =
    "Copyright1 \"1\"\nMessage1 = \"a\nMessage2 \"b\"\nCopyright2 \"2\"\nCopyright3 \"3\"\n"
    "Copyright4 \"4\"\nCopyright5 \"5\"\nCopyright6 \"6\"\n";

// Where a fault lies, by the rule in its plainest form: a key without an
// opening quote at its first occurrence; an unclosed value at the first
// quote after the first occurrence of the first key that takes it.
ScanOutcome PlaceOf(std::string_view text, ScanOutcome outcome) {
    const std::size_t key = text.find(EntryKeys[outcome.keyIndex]);
    switch (outcome.fault) {
        case ScanFault::None:
        case ScanFault::KeyMissing: outcome.offset = ScanOutcome::kNoOffset; break;
        case ScanFault::NoQuoteAfterKey: outcome.offset = key; break;
        case ScanFault::MatchingQuoteMissing: outcome.offset = text.find('"', key); break;
    }
    return outcome;
}

std::string Describe(const ScanOutcome& outcome) {
    return "fault " + std::to_string(static_cast<int>(outcome.fault)) + ", key " + std::to_string(outcome.keyIndex) +
           ", offset " + std::to_string(static_cast<long long>(outcome.offset));
}

struct ExtractCase {
    std::string name;
    std::string text;
    std::vector<std::string> values;  // expected on success
    ScanOutcome outcome;
};

// Feeds `text` in chunks of `chunkBytes`, each copied into a heap buffer of
// exactly its size, so that a read before or past a chunk is a read outside
// an allocation, which the sanitizers report.
ScanOutcome ExtractInOwnBuffers(std::string_view text, std::size_t chunkBytes, EntryValues& values) {
    EntryScanner scanner;
    for (std::size_t offset = 0; offset < text.size(); offset += chunkBytes) {
        const std::size_t size = std::min(chunkBytes, text.size() - offset);
        const std::unique_ptr<char[]> chunk(new char[size]);
        std::memcpy(chunk.get(), text.data() + offset, size);
        scanner.Feed(std::string_view(chunk.get(), size));
    }
    ScannedValues scanned;
    const ScanOutcome outcome = scanner.Finish(scanned);
    if (outcome.Succeeded()) {
        for (std::size_t key = 0; key < kEntryCount; ++key) values[key] = scanned[key].ToString();
    }
    return outcome;
}

// Text before a case that changes nothing in it: near misses of every kind,
// stems followed by digits that are no key's, and letter-digit pairs, so that
// the key finder's vector stages run on it. It ends in a blank, so that no
// key straddles it and the case.
std::string Filler(std::size_t size) {
    static const std::string pattern = "Messagf1 e1t2 Copyrighu2 Message7 t6e2 Copyright9 abc 123 ";
    std::string filler;
    while (filler.size() < size) filler += pattern;
    filler.resize(size);
    if (size > 0) filler.back() = ' ';
    return filler;
}

// Every case is fed whole and in chunks: 1 to 9 bytes, so that keys, quotes,
// CR LF pairs and "Message2" straddle chunk boundaries at every offset, and
// the sizes around the key finder's vector, block and seam widths. Each case
// also stands behind 0 to 515 bytes of filler, so that every byte of it
// reaches every lane of a vector and both sides of a block's edge.
void CheckExtraction(const std::vector<ExtractCase>& cases) {
    const std::vector<std::size_t> smallChunks = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<std::size_t> wideChunks = {0, 10, 63, 64, 65, 255, 256, 257, 4096};  // 0: all at once
    for (const ExtractCase& c : cases) {
        for (std::size_t padding = 0; padding <= 515; ++padding) {
            const std::string text = Filler(padding) + c.text;
            const ScanOutcome expected = PlaceOf(text, c.outcome);
            // Byte-sized chunks with the paddings that put the case at each offset of a seam.
            std::vector<std::size_t> chunks = wideChunks;
            if (padding < 18) chunks.insert(chunks.end(), smallChunks.begin(), smallChunks.end());
            for (const std::size_t chunk : chunks) {
                SCOPED_TRACE(c.name + ", " + std::to_string(padding) + " bytes before, chunks of " +
                             (chunk == 0 ? "all" : std::to_string(chunk)));
                EntryValues values;
                const ScanOutcome outcome = ExtractInOwnBuffers(text, chunk == 0 ? text.size() + 1 : chunk, values);
                ASSERT_EQ(outcome, expected) << Describe(outcome);
                if (c.outcome.Succeeded()) {
                    ASSERT_EQ(std::vector<std::string>(values.begin(), values.end()), c.values);
                }
            }
        }
    }
}

TEST(ExtractEntries, TakesEachValueBetweenTheFirstQuotesAfterItsKey) {
    const std::string eightValues = Source(kPlainValues);
    CheckExtraction({
        {"plain", eightValues, kPlainResult, kSuccess},
        {"any order but Message1 before Message2",
         "Copyright6 \"6\" Copyright5 \"5\" Message1 \"a\" Copyright4 \"4\" Message2 \"b\" "
         "Copyright3 \"3\" Copyright2 \"2\" Copyright1 \"1\"",
         {"a", "b", "1", "2", "3", "4", "5", "6"},
         kSuccess},
        {"empty values and blanks kept",
         Source({"", " x ", "", "", "", "", "", ""}),
         {"", " x ", "", "", "", "", "", ""},
         kSuccess},
        {"value spans lines",
         Source({"a\nb", "m2", "c1", "c2", "c3", "c4", "c5", "c6"}),
         {"a\nb", "m2", "c1", "c2", "c3", "c4", "c5", "c6"},
         kSuccess},
        {"Shift_JIS bytes and trail 0x5C copied",
         Source({"\x95\x5c", "\x83\x65", "c1", "c2", "c3", "c4", "c5", "c6"}),
         {"\x95\x5c", "\x83\x65", "c1", "c2", "c3", "c4", "c5", "c6"},
         kSuccess},
        {"NUL and 0x1A kept",
         "Message1 \"" + std::string("a\0b", 3) + "\"\n" +
             Source({nullptr, "\x1a", "c1", "c2", "c3", "c4", "c5", "c6"}),
         {std::string("a\0b", 3), "\x1a", "c1", "c2", "c3", "c4", "c5", "c6"},
         kSuccess},
        {"bytes after NUL are text too",
         std::string("\0", 1) + Source({"m1", "m2", "c1", "c2", "c3", "c4", "c5", "c6"}), kPlainResult, kSuccess},
        {"first occurrence wins",
         "Copyright1 \"early\"\n" + eightValues,
         {"m1", "m2", "early", "c2", "c3", "c4", "c5", "c6"},
         kSuccess},
        {"first occurrence wins, also in running text",
         "See Copyright1 below.\n" + eightValues,
         {"m1", "m2", "m1", "c2", "c3", "c4", "c5", "c6"},
         kSuccess},
        {"Message1 inside a longer word",
         "xMessage10 \"w\" " + Source({nullptr, "m2", "c1", "c2", "c3", "c4", "c5", "c6"}),
         {"w", "m2", "c1", "c2", "c3", "c4", "c5", "c6"},
         kSuccess},
        {"a key without quotes takes the next quoted text",
         "Message1 \"m1\" Message2 \"m2\" Copyright1 Copyright2 \"shared\" Copyright3 \"c3\" "
         "Copyright4 \"c4\" Copyright5 \"c5\" Copyright6 \"c6\"",
         {"m1", "m2", "shared", "shared", "c3", "c4", "c5", "c6"},
         kSuccess},
        {"quote of a copyright key far away, past other entries",
         "Copyright1 Message1 \"m1\" Message2 \"m2\" Copyright2 \"c2\" Copyright3 \"c3\" "
         "Copyright4 \"c4\" Copyright5 \"c5\" Copyright6 \"c6\"",
         {"m1", "m2", "m1", "c2", "c3", "c4", "c5", "c6"},
         kSuccess},
        {"a key inside another key's value opens with that value's closing quote",
         "Message1 \"a Copyright1 b\" Message2 \"m2\" Copyright2 \"c2\" Copyright3 \"c3\" "
         "Copyright4 \"c4\" Copyright5 \"c5\" Copyright6 \"c6\"",
         {"a Copyright1 b", "m2", " Message2 ", "c2", "c3", "c4", "c5", "c6"},
         kSuccess},
        {"Message2 before Message1 does not bound it when another follows",
         "Message2 \"m2\" Message1 \"m1\" Message2 Copyright1 \"c1\" Copyright2 \"c2\" "
         "Copyright3 \"c3\" Copyright4 \"c4\" Copyright5 \"c5\" Copyright6 \"c6\"",
         {"m1", "m2", "c1", "c2", "c3", "c4", "c5", "c6"},
         kSuccess},
        {"Message2 may end the text",
         "Message1 \"m1\" Copyright1 \"c1\" Copyright2 \"c2\" Copyright3 \"c3\" "
         "Copyright4 \"c4\" Copyright5 \"c5\" Copyright6 \"c6\" \"m2\" Message2",
         {},
         NoQuote(1)},
        {"digits and near misses around the keys",
         "1 2 Message16 3 Messagf1 Copyrighu2 Copyright7 e1t1e2t6 " + eightValues,
         {"m1", "m2", "c1", "c2", "c3", "c4", "c5", "c6"},
         kSuccess},
        {"keys back to back",
         "Message1Message2Copyright1Copyright2Copyright3Copyright4Copyright5Copyright6 \"v\" \"w\"",
         {},
         NoQuote(0)},
        {"closing quote is the last byte", eightValues.substr(0, eightValues.size() - 1), kPlainResult, kSuccess},
    });
}

TEST(ExtractEntries, ReadsEachCrLfPairInAValueAsLf) {
    struct Case {
        const char* name;
        const char* value;
        const char* expected;
    };
    const std::vector<Case> rows = {
        {"pair", "a\r\nb", "a\nb"},
        {"lone CR stays", "a\rb", "a\rb"},
        {"CR CR LF", "a\r\r\nb", "a\r\nb"},
        {"CR just before the closing quote", "ab\r", "ab\r"},
        {"pairs back to back", "\r\n\r\n", "\n\n"},
        {"LF CR", "\n\r", "\n\r"},
        {"only CRs", "\r\r\r", "\r\r\r"},
    };
    std::vector<ExtractCase> cases;
    for (const Case& row : rows) {
        // Each row's value in Message1 and Copyright6, and CR LF line ends
        // between the entries, which are not part of any value.
        std::string text = Source({row.value, "m2", "c1", "c2", "c3", "c4", "c5", row.value});
        std::string crlf;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const bool lineEnd = text[i] == '\n' && i > 0 && text[i - 1] == '"';
            crlf += lineEnd ? std::string("\r\n") : std::string(1, text[i]);
        }
        cases.push_back({row.name, crlf, {row.expected, "m2", "c1", "c2", "c3", "c4", "c5", row.expected}, kSuccess});
    }
    CheckExtraction(cases);
}

TEST(ExtractEntries, ReportsTheFirstFaultInKeyOrder) {
    const std::string eightValues = Source(kPlainValues);
    CheckExtraction({
        {"empty text", "", {}, Missing(0)},
        {"keys of another case", "message1 MESSAGE2 copyright1", {}, Missing(0)},
        {"each key missing: the first in key order is named",
         Source({"m1", "m2", "c1", nullptr, "c3", nullptr, "c5", "c6"}),
         {},
         Missing(3)},
        {"missing key beats a missing quote",
         "Message1 \"a\" Message2 Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright5 \"5\" Copyright6 \"6\"",
         {},
         Missing(5)},
        {"a key cut short at the end of the text is missing",
         Source({"m1", "m2", "c1", "c2", "c3", "c4", "c5", nullptr}) + "Copyright",
         {},
         Missing(7)},
        {"Message1 with no quote before Message2",
         "Message1 Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6\"",
         {},
         NoQuote(0)},
        {"every Message2 before Message1",
         "Message2 \"b\" Message1 \"a\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6\"",
         {},
         NoQuote(0)},
        {"Message1 with quotes but no Message2 after them ends the text",
         "Message2 Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" Copyright4 \"4\" "
         "Copyright5 \"5\" Copyright6 \"6\" Message1 \"a\"",
         {},
         NoQuote(0)},
        {"Message2 inside the Message1 value",
         "Message1 \"see Message2\" Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" "
         "Copyright3 \"3\" Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6\"",
         {},
         NoClosingQuote(0)},
        {"Message1's fault comes before a later key's",
         "Message1 Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6",
         {},
         NoQuote(0)},
        {"no quote after a later key",
         "Message1 \"a\" Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6",
         {},
         NoQuote(7)},
        {"no closing quote",
         "Message1 \"a\" Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6",
         {},
         NoClosingQuote(7)},
        {"opening quote is the last byte",
         "Message1 \"a\" Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"",
         {},
         NoClosingQuote(7)},
        {"Message1 without a closing quote before Message2",
         "Message1 \"a Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6\"",
         {},
         NoClosingQuote(0)},
        {"the first quote fault in key order wins",
         "Message1 \"a\" Message2 \"b\" Copyright1 \"1\" Copyright2 Copyright3 Copyright4 "
         "Copyright5 Copyright6 \"6",
         {},
         NoClosingQuote(3)},
        {"quotes before Message1 are not its quotes", kQuotesBeforeMessage1, {}, NoClosingQuote(0)},
    });
}

TEST(ExtractEntries, PlacesEachFaultAtItsKeyOrItsOpeningQuote) {
    // The rule that CheckExtraction applies, pinned by hand on a few texts.
    const std::string lines = "Message1 \"a\"\nMessage2 \"b\"\nCopyright1 \"1\"\nCopyright2 \"2\"\n";
    struct Case {
        const char* name;
        std::string text;
        ScanOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"Message1's quote after a closed value", kQuotesBeforeMessage1, {ScanFault::MatchingQuoteMissing, 0, 26}},
        {"no quote after an indented key",
         lines + "  Copyright3\nCopyright4\nCopyright5\nCopyright6\n",
         {ScanFault::NoQuoteAfterKey, 4, 58}},
        {"the last value open",
         lines + "Copyright3 \"3\"\nCopyright4 \"4\"\nCopyright5 \"5\"\nCopyright6 \"6\n",
         {ScanFault::MatchingQuoteMissing, 7, 112}},
        {"a missing key has no place", lines, {ScanFault::KeyMissing, 4, ScanOutcome::kNoOffset}},
        {"success has no place", Source(kPlainValues), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryValues values;
        const ScanOutcome outcome = ExtractEntries(c.text, values);
        EXPECT_EQ(outcome, c.outcome) << Describe(outcome);
    }
}

// A key split at every byte, a quote ending a chunk, CR | LF and "Message2"
// straddling a boundary inside the Message1 value: each text is shifted by 0
// to 9 bytes and fed in chunks of 1 to 9, so every split lands everywhere.
TEST(EntryScanner, GivesTheSameAnswerWhereverTheChunksSplitTheText) {
    const std::vector<ExtractCase> cases = {
        {"plain", Source(kPlainValues), kPlainResult, kSuccess},
        {"CR LF in values",
         Source({"a\r\nb", "\r\n", "\r", "c2\r\r\n", "c3", "c4", "c5", "c6"}),
         {"a\nb", "\n", "\r", "c2\r\n", "c3", "c4", "c5", "c6"},
         kSuccess},
        {"adjacent quotes", Source({"", "", "", "", "", "", "", ""}), {"", "", "", "", "", "", "", ""}, kSuccess},
        {"Message2 inside the Message1 value",
         "Message1 \"xMessage2x\" Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" "
         "Copyright3 \"3\" Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6\"",
         {},
         NoClosingQuote(0)},
        {"a near miss split before the real key",
         "Messag Message1 \"a\" Message2 \"b\" Copyrigh Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" "
         "Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6\"\n",
         {"a", "b", "1", "2", "3", "4", "5", "6"},
         kSuccess},
    };
    std::vector<ExtractCase> shifted;
    for (const ExtractCase& c : cases) {
        for (std::size_t shift = 0; shift <= 9; ++shift) {
            ExtractCase moved = c;
            moved.name += ", shifted " + std::to_string(shift);
            moved.text = std::string(shift, ' ') + c.text;
            shifted.push_back(moved);
        }
    }
    CheckExtraction(shifted);
}

TEST(EntryScanner, HoldsAValueThatSeveralKeysShareOnce) {
    // Seven keys before one opening quote all take the same value.
    const std::string big(3 * kLargestPieceBytes, 'v');
    const std::string text =
        "Message1 \"m1\" Message2 Copyright1 Copyright2 Copyright3 Copyright4 "
        "Copyright5 Copyright6 \"" +
        big + "\"";
    EntryScanner scanner;
    scanner.Feed(text);
    ScannedValues values;
    ASSERT_TRUE(scanner.Finish(values).Succeeded());
    EXPECT_EQ(values.distinct.size(), 2u);
    EXPECT_EQ(values[0].ToString(), "m1");
    for (std::size_t key = 1; key < kEntryCount; ++key) {
        SCOPED_TRACE(EntryKeys[key]);
        EXPECT_EQ(&values[key], &values[1]);
    }
    EXPECT_EQ(values[1].ToString(), big);
    // Held in pieces of at most kLargestPieceBytes, so that growing it never copied it.
    const std::vector<std::string_view> pieces = values[1].Pieces();
    EXPECT_GE(pieces.size(), 3u);
    for (const std::string_view piece : pieces) EXPECT_LE(piece.size(), kLargestPieceBytes);
}

TEST(EntryScanner, SettlesOnceNothingThatFollowsCanChangeTheOutcome) {
    struct Case {
        const char* name;
        std::string text;
        bool settled;
    };
    const std::string eightValues = Source(kPlainValues);
    const std::vector<Case> cases = {
        {"every value closed and Message2 after Message1", eightValues, true},
        {"a key still missing", Source({"m1", "m2", "c1", "c2", "c3", "c4", "c5", nullptr}), false},
        {"Message1 still waits for a Message2",
         "Message2 " + eightValues.substr(eightValues.find("Copyright1")) + "Message1 \"m1\"", false},
        {"more text after the decisive bytes", eightValues + "Copyright6 \"x", true},
        {"Message1's fault is known",
         "Message1 Message2 Copyright1 Copyright2 Copyright3 Copyright4 "
         "Copyright5 Copyright6",
         true},
        {"the last value still open", eightValues.substr(0, eightValues.size() - 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryScanner scanner;
        scanner.Feed(c.text);
        EXPECT_EQ(scanner.Settled(), c.settled);
    }
}

}  // namespace
}  // namespace strtbl
