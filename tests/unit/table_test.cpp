// The C table library: parsing, sizing, encoding, and the round trip between them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "strtbl/table.h"
#include "table_cases.h"

namespace strtbl {
namespace {

using table_cases::kEight;
using table_cases::Record;
using table_cases::Table;

TEST(StrtblEntryKey, NamesTheEightKeysInRecordOrderAndNothingElse) {
    const char* const expected[] = {"Message1",   "Message2",   "Copyright1", "Copyright2",
                                    "Copyright3", "Copyright4", "Copyright5", "Copyright6"};
    for (int index = 0; index < STRTBL_ENTRY_COUNT; ++index) EXPECT_STREQ(strtbl_entry_key(index), expected[index]);
    EXPECT_EQ(strtbl_entry_key(-1), nullptr);
    EXPECT_EQ(strtbl_entry_key(8), nullptr);
}

TEST(StrtblEntryIndices, NameEachRecordByItsKey) {
    struct Case {
        int index;
        const char* key;
    };
    const Case cases[] = {
        {STRTBL_MESSAGE1, "Message1"},     {STRTBL_MESSAGE2, "Message2"},     {STRTBL_COPYRIGHT1, "Copyright1"},
        {STRTBL_COPYRIGHT2, "Copyright2"}, {STRTBL_COPYRIGHT3, "Copyright3"}, {STRTBL_COPYRIGHT4, "Copyright4"},
        {STRTBL_COPYRIGHT5, "Copyright5"}, {STRTBL_COPYRIGHT6, "Copyright6"},
    };
    for (const Case& c : cases) EXPECT_STREQ(strtbl_entry_key(c.index), c.key);
}

TEST(StrtblVersion, IsTheProgramsVersion) {
    EXPECT_STREQ(STRTBL_VERSION_STRING, STRTBL_VERSION);
    EXPECT_EQ(std::to_string(STRTBL_VERSION_MAJOR) + "." + std::to_string(STRTBL_VERSION_MINOR) + "." +
                  std::to_string(STRTBL_VERSION_PATCH),
              STRTBL_VERSION);
}

TEST(StrtblParse, RefusesMissingBuffers) {
    const std::string good = Table(kEight);
    strtbl_value values[STRTBL_ENTRY_COUNT];
    EXPECT_EQ(strtbl_parse(good.data(), good.size(), nullptr), -1);
    EXPECT_EQ(strtbl_parse(nullptr, good.size(), values), -1);
    EXPECT_EQ(strtbl_parse(nullptr, 0, values), -1);  // no table is empty
}

TEST(StrtblParse, AcceptsExactlyEightRecordsAndNothingElse) {
    for (const table_cases::TableCase& c : table_cases::TableCases()) {
        SCOPED_TRACE(c.name);
        strtbl_value values[STRTBL_ENTRY_COUNT];
        std::memset(values, 0x5a, sizeof values);
        ASSERT_EQ(strtbl_parse(c.table.data(), c.table.size(), values), c.valid ? 0 : -1);
        if (!c.valid) continue;
        for (int index = 0; index < STRTBL_ENTRY_COUNT; ++index) {
            // Values point into the table itself.
            EXPECT_GE(values[index].bytes, c.table.data());
            EXPECT_LE(values[index].bytes + values[index].length, c.table.data() + c.table.size());
        }
    }
}

TEST(StrtblParse, GivesTheValuesInRecordOrder) {
    const std::string table = Table(kEight);
    strtbl_value values[STRTBL_ENTRY_COUNT];
    ASSERT_EQ(strtbl_parse(table.data(), table.size(), values), 0);
    for (int index = 0; index < STRTBL_ENTRY_COUNT; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(std::string(values[index].bytes, values[index].length), kEight[static_cast<std::size_t>(index)]);
    }
}

TEST(StrtblEncode, WritesTheTableOrNothingWhenItDoesNotFit) {
    strtbl_value values[STRTBL_ENTRY_COUNT];
    for (int index = 0; index < STRTBL_ENTRY_COUNT; ++index) {
        const std::string& value = kEight[static_cast<std::size_t>(index)];
        values[index] = {value.data(), static_cast<std::uint32_t>(value.size())};
    }
    const std::string expected = Table(kEight);
    ASSERT_EQ(strtbl_encoded_size(values), expected.size());
    std::vector<char> out(expected.size() + 8, '?');
    EXPECT_EQ(strtbl_encode(values, out.data(), expected.size() - 1), 0u);
    EXPECT_EQ(out[0], '?') << "nothing written when the capacity is too small";
    ASSERT_EQ(strtbl_encode(values, out.data(), out.size()), expected.size());
    EXPECT_EQ(std::string(out.data(), expected.size()), expected);
    EXPECT_EQ(out[expected.size()], '?') << "nothing past the table";
}

TEST(StrtblEncodedSize, IsZeroWhenTheTableCannotBeCounted) {
    // Sizing reads no value's bytes: one byte stands for values of the largest length.
    static const char kByte = 'x';
    strtbl_value values[STRTBL_ENTRY_COUNT];
    for (strtbl_value& value : values) value = {&kByte, 0xffffffffu};
    const unsigned long long exact = 8ull * (4ull + 0xffffffffull);
    const std::size_t expected = exact > static_cast<std::size_t>(-1) ? 0 : static_cast<std::size_t>(exact);
    EXPECT_EQ(strtbl_encoded_size(values), expected);
}

// The eight values of kEight, pointing into it.
void ValuesOfEight(strtbl_value (&values)[STRTBL_ENTRY_COUNT]) {
    for (int index = 0; index < STRTBL_ENTRY_COUNT; ++index) {
        const std::string& value = kEight[static_cast<std::size_t>(index)];
        values[index] = {value.data(), static_cast<std::uint32_t>(value.size())};
    }
}

TEST(StrtblNullArguments, GiveTheErrorResultAndWriteNothing) {
    // kEight's table: 8 length fields and 1 + 0 + 3 + 1 + 0 + 6 + 1 + 9 value bytes.
    constexpr std::size_t kEightTableBytes = 8 * 4 + 21;
    strtbl_value good[STRTBL_ENTRY_COUNT];
    ValuesOfEight(good);
    strtbl_value nullWithLength[STRTBL_ENTRY_COUNT];
    ValuesOfEight(nullWithLength);
    nullWithLength[STRTBL_COPYRIGHT2] = {nullptr, 1};
    strtbl_value largestNull[STRTBL_ENTRY_COUNT];
    ValuesOfEight(largestNull);
    largestNull[STRTBL_COPYRIGHT6] = {nullptr, 0xffffffffu};
    // An empty value with no bytes at all is an empty value (kEight's second one is empty).
    strtbl_value emptyNull[STRTBL_ENTRY_COUNT];
    ValuesOfEight(emptyNull);
    emptyNull[STRTBL_MESSAGE2] = {nullptr, 0};

    const std::size_t room = 64;
    std::vector<char> out(room, '?');
    struct Case {
        const char* name;
        std::function<std::size_t()> call;
        std::size_t result;
    };
    const Case cases[] = {
        {"the size of NULL values", [&] { return strtbl_encoded_size(nullptr); }, 0},
        {"the size with NULL bytes of length 1", [&] { return strtbl_encoded_size(nullWithLength); }, 0},
        {"the size with NULL bytes of the largest length", [&] { return strtbl_encoded_size(largestNull); }, 0},
        {"the size with NULL bytes of length 0", [&] { return strtbl_encoded_size(emptyNull); }, kEightTableBytes},
        {"encoding NULL values", [&] { return strtbl_encode(nullptr, out.data(), room); }, 0},
        {"encoding NULL values into nothing", [&] { return strtbl_encode(nullptr, nullptr, 0); }, 0},
        {"encoding into a NULL buffer", [&] { return strtbl_encode(good, nullptr, room); }, 0},
        {"encoding into a NULL buffer of no room", [&] { return strtbl_encode(good, nullptr, 0); }, 0},
        {"encoding NULL bytes of length 1", [&] { return strtbl_encode(nullWithLength, out.data(), room); }, 0},
        {"encoding NULL bytes of the largest length", [&] { return strtbl_encode(largestNull, out.data(), room); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(std::string(out.data(), room), std::string(room, '?')) << "nothing written";
    }
    strtbl_encode_length(7, nullptr);  // nowhere to write: it returns, where a write would crash the test
    // NULL bytes of length 0 encode as the empty value they are.
    ASSERT_EQ(strtbl_encode(emptyNull, out.data(), room), kEightTableBytes);
    EXPECT_EQ(std::string(out.data(), kEightTableBytes), Table(kEight));
}

TEST(StrtblParse, RoundTripsGeneratedTables) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::string table;
        for (int index = 0; index < STRTBL_ENTRY_COUNT; ++index) {
            std::string value(random() % 300, '\0');
            for (char& byte : value) byte = static_cast<char>(random());
            table += Record(value);
        }
        strtbl_value values[STRTBL_ENTRY_COUNT];
        ASSERT_EQ(strtbl_parse(table.data(), table.size(), values), 0);
        std::string again(strtbl_encoded_size(values), '\0');
        ASSERT_EQ(strtbl_encode(values, again.data(), again.size()), table.size());
        EXPECT_EQ(again, table);
        // One byte more or less is never a table.
        EXPECT_EQ(strtbl_parse(table.data(), table.size() - 1, values), -1);
        table += '\0';
        EXPECT_EQ(strtbl_parse(table.data(), table.size(), values), -1);
    }
}

}  // namespace
}  // namespace strtbl
