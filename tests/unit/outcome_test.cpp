// Outcomes as values: the conversion's kinds and places, line and column counted again, and the kinds' names.
#include <gtest/gtest.h>

#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dump/table_framing.h"
#include "input/read_in_chunks.h"
#include "outcome/conversion.h"
#include "outcome/dump.h"
#include "outcome/outcome.h"

namespace strtbl {
namespace {

const std::string kLines = "Message1 \"a\"\nMessage2 \"b\"\nCopyright1 \"1\"\nCopyright2 \"2\"\n";

// The conversion fed in chunks of `chunkBytes`, then the fault's place counted
// in chunks of `placeChunkBytes`, as a front end that shows it does.
Outcome Convert(std::string_view text, std::size_t chunkBytes, std::size_t placeChunkBytes) {
    Conversion conversion;
    for (std::size_t at = 0; at < text.size(); at += chunkBytes) {
        // True means that the outcome is settled and further input would change nothing; Finish
        // below hands it over.
        if (conversion.Feed(text.substr(at, chunkBytes))) break;
    }
    Outcome outcome = conversion.Finish();
    // Success and a missing key point at no byte of the text, so their place stays empty.
    if (outcome.offset == Outcome::kNoOffset) return outcome;
    // Counting starts again at the first byte, in chunks of another size, as the place may not
    // depend on where either pass was cut.
    PlaceCounter counter(outcome.offset);
    for (std::size_t at = 0; at < text.size(); at += placeChunkBytes) {
        // The sense is opposite to Conversion::Feed: here false says that the counter needs no
        // more bytes.
        if (!counter.Feed(text.substr(at, placeChunkBytes))) break;
    }
    outcome.place = counter.Place();
    return outcome;
}

TEST(Conversion, PlacesEachFaultAtItsLineAndColumn) {
    struct Case {
        const char* name;
        std::string text;
        OutcomeKind kind;
        std::size_t key;
        std::optional<TextPlace> place;
    };
    const std::vector<Case> cases = {
        // The quotes of Copyright1 stand before Message1: they are not its quotes.
        {"quotes before Message1",
         "Copyright1 \"1\"\nMessage1 = \"a\nMessage2 \"b\"\nCopyright2 \"2\"\nCopyright3 \"3\"\n"
         "Copyright4 \"4\"\nCopyright5 \"5\"\nCopyright6 \"6\"\n",
         OutcomeKind::MatchingQuoteMissing, 0, TextPlace{2, 12}},
        {"the same in CR LF lines: a CR is a byte of its line",
         "Copyright1 \"1\"\r\nMessage1 = \"a\r\nMessage2 \"b\"\r\nCopyright2 \"2\"\r\nCopyright3 \"3\"\r\n"
         "Copyright4 \"4\"\r\nCopyright5 \"5\"\r\nCopyright6 \"6\"\r\n",
         OutcomeKind::MatchingQuoteMissing, 0, TextPlace{2, 12}},
        {"no quote after an indented key", kLines + "  Copyright3\nCopyright4\nCopyright5\nCopyright6\n",
         OutcomeKind::NoQuoteAfterKey, 4, TextPlace{5, 3}},
        {"the last value open", kLines + "Copyright3 \"3\"\nCopyright4 \"4\"\nCopyright5 \"5\"\nCopyright6 \"6\n",
         OutcomeKind::MatchingQuoteMissing, 7, TextPlace{8, 12}},
        {"a fault at the first byte",
         "Message1 Message2 \"b\" Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" Copyright4 \"4\" "
         "Copyright5 \"5\" Copyright6 \"6\"",
         OutcomeKind::NoQuoteAfterKey, 0, TextPlace{1, 1}},
        {"a missing key has no place", kLines, OutcomeKind::KeyMissing, 4, std::nullopt},
        {"success has no place", kLines + "Copyright3 \"3\"\nCopyright4 \"4\"\nCopyright5 \"5\"\nCopyright6 \"6\"\n",
         OutcomeKind::Done, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        // One-byte chunks cut each key apart, chunks of five cut at shifting places, and the full
        // size feeds the text in one call. With the three sizes of the second pass each case runs
        // nine times.
        for (const std::size_t chunkBytes : {std::size_t{1}, std::size_t{5}, c.text.size()}) {
            for (const std::size_t placeChunkBytes : {std::size_t{1}, std::size_t{7}, c.text.size()}) {
                SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunkBytes) + " and " +
                             std::to_string(placeChunkBytes));
                const Outcome outcome = Convert(c.text, chunkBytes, placeChunkBytes);
                EXPECT_EQ(outcome.kind, c.kind) << NameOf(outcome.kind);
                EXPECT_EQ(outcome.keyIndex, c.key);
                // Fatal on a mismatch, because the lines below would otherwise read an empty
                // optional.
                ASSERT_EQ(outcome.place.has_value(), c.place.has_value());
                if (c.place) {
                    EXPECT_EQ(outcome.place->line, c.place->line);
                    EXPECT_EQ(outcome.place->column, c.place->column);
                }
            }
        }
    }
}

TEST(Conversion, RefusesASourceLargerThanStrtblReads) {
    const auto limit = static_cast<std::uint64_t>(kMaxSourceBytes);
    // The size is announced before any byte arrives: one byte over the limit settles the outcome,
    // however short the text that is then fed.
    Conversion announced(limit + 1);
    EXPECT_TRUE(announced.Feed("Message1 \"a\""));  // settled at once: nothing is scanned
    EXPECT_EQ(announced.Finish().kind, OutcomeKind::NotRead);

    // The limit itself is still allowed. The text is scanned as usual, and the kind is KeyMissing
    // only because it holds nothing but the first key.
    Conversion atTheLimit(limit);
    EXPECT_FALSE(atTheLimit.Feed("Message1 \"a\""));
    EXPECT_EQ(atTheLimit.Finish().kind, OutcomeKind::KeyMissing);
}

TEST(PlaceCounter, CountsOnlyTheBytesBeforeTheOffset) {
    struct Case {
        const char* name;
        std::string text;
        std::uint64_t offset;
        TextPlace place;
    };
    // The last case has three bytes and the offset 5. Its last line starts at byte 2, so the
    // column is 5 - 2 + 1 = 4, as if that line went on.
    const Case cases[] = {
        {"the first byte", "abc", 0, {1, 1}},
        {"an LF at the offset is on its line", "ab\ncd", 2, {1, 3}},
        {"just after an LF", "ab\ncd", 3, {2, 1}},
        {"empty lines", "\n\n\nx", 3, {4, 1}},
        {"past the end: counted from the last line", "a\nb", 5, {2, 4}},
    };
    for (const Case& c : cases) {
        for (const std::size_t chunkBytes : {std::size_t{1}, c.text.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunkBytes));
            PlaceCounter counter(c.offset);
            for (std::size_t at = 0; at < c.text.size(); at += chunkBytes) {
                if (!counter.Feed(std::string_view(c.text).substr(at, chunkBytes))) break;
            }
            EXPECT_EQ(counter.Place().line, c.place.line);
            EXPECT_EQ(counter.Place().column, c.place.column);
        }
    }
}

TEST(OutcomeOf, NamesTheFileOfEachWayAReadEnds) {
    struct Case {
        LoadResult loaded;
        OutcomeKind kind;
        const char* path;
    };
    // A file that loaded has nothing to report, so its outcome drops the path although one was
    // passed in.
    const Case cases[] = {
        {LoadResult::Loaded, OutcomeKind::Done, ""},
        {LoadResult::NotOpened, OutcomeKind::NotOpened, "t.DAT"},
        {LoadResult::NotRead, OutcomeKind::NotRead, "t.DAT"},
        {LoadResult::NoMemory, OutcomeKind::NoMemory, "t.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NameOf(c.kind));
        const Outcome outcome = OutcomeOf(c.loaded, "t.DAT");
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.path, c.path);
    }
}

TEST(ReadTable, TellsATableFromNoTableAndFromOneThisBuildCannotHold) {
    // An empty record is just its four-byte length, so eight of them are 32 zero bytes, and
    // cutting four bytes off leaves seven.
    const std::string eightEmpty(32, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        OutcomeKind kind;
    };
    // The explicit count of 4 in the last case keeps the zero bytes, at which a plain C string
    // would end.
    const Case cases[] = {
        {"eight empty records", eightEmpty, OutcomeKind::Done},
        {"seven empty records", eightEmpty.substr(4), OutcomeKind::MalformedTable},
        {"a byte after the eighth record", eightEmpty + "x", OutcomeKind::MalformedTable},
        // Past what a 32-bit build's strings hold (2^30 - 1 bytes); a 64-bit build holds it,
        // and it is cut short.
        {"a first value of 1 GiB", std::string("\x40\0\0\0", 4),
         sizeof(void*) == 4 ? OutcomeKind::NotRead : OutcomeKind::MalformedTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableFraming framing;
        framing.Feed(c.bytes);
        EntryValues values;
        // The streamed name is worked out only when the check fails, so a passing case calls
        // ReadTable once.
        EXPECT_EQ(ReadTable(framing, values).kind, c.kind) << NameOf(ReadTable(framing, values).kind);
    }
}

TEST(FailureOf, TellsNoMemoryFromASizeNoStringHolds) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        OutcomeKind kind;
    };
    // bad_array_new_length derives from bad_alloc and so falls under NoMemory; length_error and
    // runtime_error do not, and give NotRead.
    const Case cases[] = {
        {"no memory", std::make_exception_ptr(std::bad_alloc()), OutcomeKind::NoMemory},
        {"no memory for an array", std::make_exception_ptr(std::bad_array_new_length()), OutcomeKind::NoMemory},
        {"more than a string holds", std::make_exception_ptr(std::length_error("basic_string::append")),
         OutcomeKind::NotRead},
        {"anything else", std::make_exception_ptr(std::runtime_error("other")), OutcomeKind::NotRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Thrown and caught as a std::exception, so FailureOf has to tell the kinds apart by the
        // type of the object behind the reference.
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& error) {
            const Outcome outcome = FailureOf(error, "big.DAT");
            EXPECT_EQ(outcome.kind, c.kind) << NameOf(outcome.kind);
            EXPECT_EQ(outcome.path, "big.DAT");
        }
    }
}

TEST(NameOf, GivesEveryKindAName) {
    // A set drops repeats: two kinds that share a name, or fall back to a common one, leave it
    // smaller than kOutcomeKindCount. The cast below relies on the kinds being numbered from 0
    // without gaps.
    std::set<std::string_view> names;
    for (std::size_t kind = 0; kind < kOutcomeKindCount; ++kind) names.insert(NameOf(static_cast<OutcomeKind>(kind)));
    EXPECT_EQ(names.size(), kOutcomeKindCount);
    EXPECT_EQ(NameOf(OutcomeKind::Done), "Done");
    EXPECT_EQ(NameOf(OutcomeKind::NoMemory), "NoMemory");
    EXPECT_EQ(NameOf(OutcomeKind::MatchingQuoteMissing), "MatchingQuoteMissing");
    EXPECT_EQ(NameOf(OutcomeKind::NotReproducible), "NotReproducible");
}

}  // namespace
}  // namespace strtbl
