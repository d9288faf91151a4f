// The fixed Shift_JIS texts for each way extraction fails.
#include <gtest/gtest.h>

#include <string>

#include "fixed_texts.h"
#include "texts/messages.h"
#include "texts/utf8_text.h"
#include "strtbl/table.h"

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

TEST(PartsOf, SplitsAMessageAtItsPlaceholder) {
    struct Case { const char* name; Message message; const char* before; const char* argument; const char* after; };
    const Case cases[] = {
        {"a path in the placeholder", {kNotOpenedMessage, "a%s.txt"},
         "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd ",
         "a%s.txt", " \n"},
        {"no placeholder: all of it before", {kMatchingQuoteMissingMessage, "ignored"},
         "\x91\xce\x82\xc9\x82\xc8\x82\xe9 \" \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1 \n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MessageParts parts = PartsOf(c.message);
        EXPECT_EQ(parts.before, c.before);
        EXPECT_EQ(parts.argument, c.argument);
        EXPECT_EQ(parts.after, c.after);
    }
}

TEST(EntryKeys, AreTheTableLibrarysKeys) {
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        EXPECT_EQ(EntryKeys[index], strtbl_entry_key(static_cast<int>(index)));
    }
}

TEST(HelpText, NamesTheKeysOfTheKeyList) {
    // "Message1, Message2, Copyright1 - Copyright6": the first two, then the copyright range.
    const std::string keys = std::string(EntryKeys[0]) + ", " + std::string(EntryKeys[1]) + ", " +
                             std::string(EntryKeys[2]) + " - " + std::string(EntryKeys[kEntryCount - 1]);
    EXPECT_NE(kHelpText.find(keys), std::string_view::npos);
}

TEST(Utf8FromShiftJis, DecodesEveryFixedTextWithTheBuiltInTable) {
    for (const std::string_view text : AllFixedTexts()) {
        SCOPED_TRACE(std::string(text));
        std::string utf8;
        EXPECT_TRUE(Utf8FromShiftJis(text, utf8)) << "a character the table lacks";
    }
}

TEST(Utf8FromShiftJis, KeepsAsciiAndRefusesWhatTheTableLacks) {
    struct Case { const char* name; std::string shiftJis; bool decoded; std::string utf8; };
    const Case cases[] = {
        {"ASCII", "argc:%d \n", true, "argc:%d \n"},
        // 引数が正しくありません
        {"a fixed text", std::string(kBadArgumentsMessage), true,
         "\xe5\xbc\x95\xe6\x95\xb0\xe3\x81\x8c\xe6\xad\xa3\xe3\x81\x97\xe3\x81\x8f\xe3\x81\x82"
         "\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93 \n"},
        {"a character no text uses (\x88\x9f, 亜)", "\x88\x9f", false, ""},
        {"a lead byte cut off", "a\x82", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string utf8;
        EXPECT_EQ(Utf8FromShiftJis(c.shiftJis, utf8), c.decoded);
        if (c.decoded) {
            EXPECT_EQ(utf8, c.utf8);
        }
    }
}

}  // namespace
}  // namespace strtbl
