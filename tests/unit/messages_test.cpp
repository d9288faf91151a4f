// The fixed Shift_JIS texts for each way extraction fails.
#include <gtest/gtest.h>

#include <string>

#include "run/messages.h"

namespace strtbl {
namespace {

TEST(ScanFaultMessage, NamesTheKeyInItsShiftJisText) {
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        const std::string key(EntryKeys[index]);
        SCOPED_TRACE(key);
        // " が見つかりません \n" and " の後に \" が見つかりません \n" in code page 932
        EXPECT_EQ(ScanFaultMessage({ScanFault::KeyMissing, index}),
                  key + " \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1 \n");
        EXPECT_EQ(ScanFaultMessage({ScanFault::NoQuoteAfterKey, index}),
                  key + " \x82\xcc\x8c\xe3\x82\xc9 \" \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82"
                        "\xdc\x82\xb9\x82\xf1 \n");
    }
    // "対になる \" が見つかりません \n"
    EXPECT_EQ(ScanFaultMessage({ScanFault::MatchingQuoteMissing, 0}),
              "\x91\xce\x82\xc9\x82\xc8\x82\xe9 \" \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9"
              "\x82\xf1 \n");
    EXPECT_TRUE(ScanFaultMessage({}).empty());
}

TEST(EntryKeys, AreTheEightKeysInRecordOrder) {
    const char* const expected[] = {"Message1",   "Message2",   "Copyright1", "Copyright2",
                                    "Copyright3", "Copyright4", "Copyright5", "Copyright6"};
    for (std::size_t index = 0; index < kEntryCount; ++index) EXPECT_EQ(EntryKeys[index], expected[index]);
}

}  // namespace
}  // namespace strtbl
