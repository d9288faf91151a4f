// Reading string tables back, and laying out sources that convert into the same table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "dump/source_layout.h"
#include "dump/table_framing.h"
#include "outcome/dump.h"
#include "output/string_table.h"
#include "scan/entries.h"
#include "table_cases.h"

namespace strtbl {
namespace {

using table_cases::Table;

const EntryValues kPlain = {"m1", "m2", "c1", "", "c3", "c4", "c5", "line\nfeed"};

TEST(ParseStringTable, AcceptsExactlyEightRecordsAndNothingMore) {
    // The same tables as strtbl_parse is given: the dump reads what the library reads.
    for (const table_cases::TableCase& c : table_cases::TableCases()) {
        SCOPED_TRACE(c.name);
        EntryValues values;
        EXPECT_EQ(ParseStringTable(c.table, values), c.valid);
    }
    EntryValues values;
    ASSERT_TRUE(ParseStringTable(Table(kPlain), values));
    EXPECT_EQ(values, kPlain);
}

// Fed whole, a byte at a time or in chunks of 3, the framing takes what the
// library takes, and nothing else.
TEST(TableFraming, TakesWhatTheLibraryTakesInChunksOfAnySize) {
    for (const table_cases::TableCase& c : table_cases::TableCases()) {
        for (const std::size_t chunk : {c.table.size() + 1, std::size_t{1}, std::size_t{3}}) {
            SCOPED_TRACE(std::string(c.name) + ", chunks of " + std::to_string(chunk));
            TableFraming framing;
            bool framed = true;
            for (std::size_t at = 0; framed && at < c.table.size(); at += chunk) {
                framed = framing.Feed(std::string_view(c.table).substr(at, chunk));
            }
            EXPECT_EQ(framed && framing.Complete(), c.valid);
            if (framed) {
                EXPECT_EQ(framing.Bytes(), c.table);
            }
        }
    }
}

// The outline tells a table from its length fields alone, reading them
// where they stand: it agrees with the library on every table case.
TEST(TableOutline, ToldFromTheLengthFieldsAloneAsTheLibraryTellsIt) {
    // Beside the shared cases, lengths that need every byte of their field.
    std::vector<table_cases::TableCase> cases = table_cases::TableCases();
    std::string wide;
    for (const std::uint32_t length : {0u, 300u, 70000u, 0u, 1u, 0u, 0u, 2u}) {
        const auto field = EncodeRecordLength(length);
        wide.append(field.data(), field.size());
        wide.append(length, 'v');
    }
    cases.push_back({"lengths of three bytes", wide, true});
    cases.push_back({"the same, one byte short", wide.substr(0, wide.size() - 1), false});
    for (const table_cases::TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        TableOutline outline;
        while (!outline.AllLengthsRead() && outline.NextField() + 4 <= c.table.size()) {
            outline.TakeLength(reinterpret_cast<const unsigned char*>(c.table.data() + outline.NextField()));
        }
        EXPECT_EQ(outline.FillsExactly(c.table.size()), c.valid);
    }
}

// Zeros are eight empty records and then bytes no table has: refused at the
// first chunk past the 32 bytes, which is not held.
TEST(TableFraming, RefusesABytePastTheLengthsAtOnceAndHoldsNoneOfIt) {
    TableFraming framing;
    EXPECT_TRUE(framing.Feed(std::string(20, '\0')));
    EXPECT_TRUE(framing.Feed(std::string(12, '\0')));
    EXPECT_TRUE(framing.Complete());
    EXPECT_FALSE(framing.Feed(std::string(1 << 20, '\0')));
    EXPECT_EQ(framing.Bytes().size(), 32u);
    EXPECT_FALSE(framing.Complete()) << "the 32 bytes held are no table: more came after them";
    EXPECT_FALSE(framing.Feed("")) << "refused for good";

    TableFraming zeros;  // one chunk that holds the lengths and more
    EXPECT_FALSE(zeros.Feed(std::string(1 << 20, '\0')));
    EXPECT_FALSE(zeros.Complete());
}

// A 32-bit build's strings hold about a gigabyte (2^30 - 1 bytes), a 64-bit
// build's more than any table: a length that puts the table's end past that
// is refused as soon as it is read, before its bytes come, and for good.
TEST(TableFraming, RefusesATableThisBuildCannotHoldOnceALengthSaysSo) {
    const bool addresses32 = sizeof(void*) == 4;
    struct Case {
        const char* name;
        std::string firstLength;
        bool tooLarge;
    };
    const Case cases[] = {
        {"a first value of 4 GiB", std::string("\xff\xff\xff\xff", 4), addresses32},
        {"a first value of 1 GiB", std::string("\x40\0\0\0", 4), addresses32},
        {"a first value of 512 MiB", std::string("\x20\0\0\0", 4), false},
        {"an empty first value", std::string(4, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableFraming framing;
        EXPECT_EQ(framing.Feed(c.firstLength), !c.tooLarge);
        EXPECT_EQ(framing.TooLarge(), c.tooLarge);
        EXPECT_EQ(framing.Feed("v"), !c.tooLarge);
        EXPECT_EQ(framing.Bytes(), c.tooLarge ? c.firstLength : c.firstLength + "v");
        EXPECT_FALSE(framing.Complete());
    }
}

TEST(MakeSourceForTable, LaysOutEntriesInTableOrderWhereItWorks) {
    std::string source;
    ASSERT_EQ(MakeSourceForTable(kPlain, source), LayoutResult::Made);
    EXPECT_EQ(source,
              "Message1 \"m1\"\nMessage2 \"m2\"\nCopyright1 \"c1\"\nCopyright2 \"\"\n"
              "Copyright3 \"c3\"\nCopyright4 \"c4\"\nCopyright5 \"c5\"\nCopyright6 \"line\nfeed\"\n");
}

TEST(MakeSourceForTable, MovesAnEntryAfterTheKeysItsValueNames) {
    EntryValues values = kPlain;
    values[2] = "see Copyright6";  // Copyright6's own entry must come first
    std::string source;
    ASSERT_EQ(MakeSourceForTable(values, source), LayoutResult::Made);
    EXPECT_LT(source.find("Copyright6 \""), source.find("Copyright1 \""));
    EXPECT_EQ(source.rfind("Message1 \"m1\"\nMessage2 \"m2\"\n", 0), 0u) << "the rest keeps table order";
}

TEST(MakeSourceForTable, RefusesWhatNoSourceCanReproduce) {
    struct Case {
        const char* name;
        std::size_t index;
        std::string value;
        std::size_t other;
        std::string otherValue;
        LayoutResult expected;
    };
    const std::vector<Case> cases = {
        {"double quote", 4, "say \"hi\"", 4, "say \"hi\"", LayoutResult::QuoteInValue},
        {"CR LF", 1, "a\r\nb", 1, "a\r\nb", LayoutResult::CrLfInValue},
        {"Message2 inside Message1", 0, "see Message2", 0, "see Message2", LayoutResult::Message2InMessage1},
        {"two keys naming each other", 2, "Copyright2", 3, "Copyright1", LayoutResult::KeysInEachOther},
        {"a key naming itself is fine", 5, "Copyright4 here", 5, "Copyright4 here", LayoutResult::Made},
        {"a lone CR is fine", 6, "a\rb\r", 6, "a\rb\r", LayoutResult::Made},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryValues values = kPlain;
        values[c.index] = c.value;
        values[c.other] = c.otherValue;
        std::string source = "unchanged";
        EXPECT_EQ(MakeSourceForTable(values, source), c.expected);
        if (c.expected != LayoutResult::Made) {
            EXPECT_EQ(source, "unchanged");
        }
    }
}

TEST(MakeSourceForTable, AddsAMessage2AfterMessage1WhenEveryOneHadToComeFirst) {
    // Message1 names Copyright1, whose value names Message2: both move up, and
    // Message1 then needs a "Message2" after its value.
    EntryValues values = kPlain;
    values[0] = "see Copyright1";
    values[2] = "see Message2";
    std::string source;
    ASSERT_EQ(MakeSourceForTable(values, source), LayoutResult::Made);
    EXPECT_LT(source.find("Message2 \""), source.find("Message1 \""));
    EXPECT_EQ(source.substr(source.size() - 9), "Message2\n");
    EntryValues converted;
    ASSERT_TRUE(ExtractEntries(source, converted).Succeeded());
    EXPECT_EQ(converted, values);
}

// Values built from pieces that matter: key names, near misses, quotes,
// line ends, Shift_JIS bytes with a 0x5C trail byte.
EntryValues RandomValues(std::mt19937& random) {
    static const std::vector<std::string> pieces = {
        "a",        " ",         "\n",         "\r",         "\x95\x5c", "Message", "Message1",
        "Message2", "Copyright", "Copyright3", "Copyright6", "\"",       "\r\n",    "x1",
    };
    EntryValues values;
    for (std::string& value : values) {
        const int length = static_cast<int>(random() % 5);
        for (int piece = 0; piece < length; ++piece) {
            // Quotes and CR LF rarely, so that most tables can be reproduced.
            std::size_t pick = random() % pieces.size();
            if ((pieces[pick] == "\"" || pieces[pick] == "\r\n") && random() % 8 != 0) pick = 0;
            value += pieces[pick];
        }
    }
    return values;
}

// An independent reading of the cycle rule: some key reaches itself through
// the key names in values.
bool KeysNameEachOtherInACycle(const EntryValues& values) {
    bool reaches[kEntryCount][kEntryCount] = {};
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        for (std::size_t j = 0; j < kEntryCount; ++j) {
            reaches[i][j] = i != j && values[i].find(EntryKeys[j]) != std::string::npos;
        }
    }
    for (std::size_t k = 0; k < kEntryCount; ++k) {
        for (std::size_t i = 0; i < kEntryCount; ++i) {
            for (std::size_t j = 0; j < kEntryCount; ++j) reaches[i][j] |= reaches[i][k] && reaches[k][j];
        }
    }
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        if (reaches[i][i]) return true;
    }
    return false;
}

TEST(MakeSourceForTable, RoundTripsGeneratedTablesOrRefusesForAReason) {
    std::mt19937 random(2026);
    int made = 0;
    int madeWithKeyNames = 0;
    for (int round = 0; round < 600; ++round) {
        SCOPED_TRACE(round);
        const EntryValues values = RandomValues(random);
        std::string source;
        const LayoutResult result = MakeSourceForTable(values, source);
        bool anyQuote = false, anyCrLf = false, anyKeyName = false;
        for (const std::string& value : values) {
            anyQuote |= value.find('"') != std::string::npos;
            anyCrLf |= value.find("\r\n") != std::string::npos;
            for (const std::string_view key : EntryKeys) anyKeyName |= value.find(key) != std::string::npos;
        }
        switch (result) {
            case LayoutResult::Made: {
                EntryValues converted;
                ASSERT_TRUE(ExtractEntries(source, converted).Succeeded());
                ASSERT_EQ(converted, values);
                EntryValues readBack;
                ASSERT_TRUE(ParseStringTable(Table(values), readBack));
                ASSERT_EQ(readBack, values);
                ++made;
                madeWithKeyNames += anyKeyName;
                break;
            }
            case LayoutResult::QuoteInValue: ASSERT_TRUE(anyQuote); break;
            case LayoutResult::CrLfInValue: ASSERT_TRUE(anyCrLf && !anyQuote); break;
            case LayoutResult::Message2InMessage1: ASSERT_NE(values[0].find("Message2"), std::string::npos); break;
            case LayoutResult::KeysInEachOther: ASSERT_TRUE(KeysNameEachOtherInACycle(values)); break;
            case LayoutResult::NotReproduced: FAIL() << "laid out a source that converts differently";
        }
    }
    // The property means little unless many tables, key names and all, came back.
    EXPECT_GE(made, 200);
    EXPECT_GE(madeWithKeyNames, 100);
}

std::string Contents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// -o is refused before anything is written where it names the table itself;
// every other file takes the source, the translator's own source included.
TEST(DumpFile, RefusesAnOutputThatIsTheTableItReads) {
    namespace fs = std::filesystem;
    const fs::path directory = fs::path(::testing::TempDir()) / "strtbl-dump-refusals";
    const std::string table = Table(kPlain);
    const std::string translators = "// my notes\nMessage1 \"m1\"\n";
    struct Case {
        const char* name;
        const char* output;
        bool existing;  // the output file holds the translator's text before the run
        OutcomeKind expected;
    };
    const Case cases[] = {
        {"the table itself", "t.DAT", false, OutcomeKind::OutputIsTable},
        {"a source of that name not yet there", "t.txt", false, OutcomeKind::Done},
        {"the translator's own source, which -o replaces as any file", "t.txt", true, OutcomeKind::Done},
        {"an existing file of another stem", "u.txt", true, OutcomeKind::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(directory);
        ASSERT_TRUE(fs::create_directories(directory));
        std::ofstream(directory / "t.DAT", std::ios::binary) << table;
        if (c.existing) std::ofstream(directory / c.output, std::ios::binary) << translators;
        DumpRequest request;
        request.tablePath = (directory / "t.DAT").string();
        request.outputPath = (directory / c.output).string();
        const Outcome outcome = DumpFile(request, platform::Console());
        EXPECT_EQ(NameOf(outcome.kind), NameOf(c.expected));
        EXPECT_EQ(Contents(directory / "t.DAT"), table);
        if (c.expected == OutcomeKind::Done) {
            EXPECT_EQ(Contents(directory / c.output).substr(0, 14), "Message1 \"m1\"\n");
        } else {
            EXPECT_EQ(outcome.path, *request.outputPath);
            if (c.existing) {
                EXPECT_EQ(Contents(directory / c.output), translators);
            }
        }
    }
    fs::remove_all(directory);
}

}  // namespace
}  // namespace strtbl
