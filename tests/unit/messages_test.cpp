// The fixed Shift_JIS texts for each way extraction fails.
#include <gtest/gtest.h>

#include <string>

#include "fixed_texts.h"
#include "strtbl/table.h"
#include "texts/help.h"
#include "texts/messages.h"
#include "texts/utf8_text.h"

namespace strtbl {
namespace {

// Checks the fixed code page 932 texts from the outcome down to the bytes that are printed. TextOf
// and Render turn an Outcome or a Message into text, which the cases compare with the message
// constants or with bytes spelled out here. Utf8FromShiftJis then takes the same bytes on to
// UTF-8, for single messages and for the list that AllFixedTexts gives. Key names are taken from
// EntryKeys, and one test ties that list to the table library's own, so the other tests can build
// their expectations on it. The tests share no state and may run in any order.
TEST(TextOf, NamesTheKeyInItsShiftJisText) {
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        const std::string key(EntryKeys[index]);
        SCOPED_TRACE(key);
        // " が見つかりません \n" and " の後に \" が見つかりません \n" in code page 932
        EXPECT_EQ(TextOf(OutcomeOf(ScanOutcome{ScanFault::KeyMissing, index})),
                  key + " \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1 \n");
        // The same index with the other fault: the key opens this text too. The literal is cut
        // between the two bytes of one character, which changes nothing, as adjacent literals are
        // joined.
        EXPECT_EQ(TextOf(OutcomeOf(ScanOutcome{ScanFault::NoQuoteAfterKey, index})),
                  key +
                      " \x82\xcc\x8c\xe3\x82\xc9 \" \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82"
                      "\xdc\x82\xb9\x82\xf1 \n");
    }
    // A default-built Outcome gives no bytes at all, not even the blank and line ending that close
    // the other texts.
    EXPECT_TRUE(TextOf(Outcome{}).empty());
}

// Every outcome of either program, rendered as it is printed and shown.
TEST(Render, GivesEachOutcomeItsTextWithTheFileInThePlaceholder) {
    Outcome lostOutput{OutcomeKind::NotWritten, "ignored"};
    // The flag must win over the path: the text names "(standard output)", and the word "ignored"
    // may not appear in it.
    lostOutput.namesStandardOutput = true;
    struct Case {
        const char* name;
        Outcome outcome;
        // The constant as it is stored, with its placeholder still in it; the argument below is
        // what must stand in that place, and is empty for a text that has none.
        std::string_view text;
        std::string argument;
    };
    // The path a%s.txt looks like a placeholder itself and must come out as it was given, so an
    // inserted path may not be searched or formatted again. The number after an empty path is the
    // key index: 5 picks kKeyMissingMessages[5].
    const Case cases[] = {
        {"not opened", Outcome{OutcomeKind::NotOpened, "a%s.txt"}, kNotOpenedMessage, "a%s.txt"},
        {"not read", Outcome{OutcomeKind::NotRead, "big.txt"}, kNotReadMessage, "big.txt"},
        {"not written", Outcome{OutcomeKind::NotWritten, "out/t.DAT"}, kNotWrittenMessage, "out/t.DAT"},
        {"no memory", Outcome{OutcomeKind::NoMemory, "big.DAT"}, kNoMemoryMessage, "big.DAT"},
        {"standard output lost", lostOutput, kNotWrittenMessage, "(standard output)"},
        {"key missing", Outcome{OutcomeKind::KeyMissing, "", 5}, kKeyMissingMessages[5], ""},
        {"no quote after a key", Outcome{OutcomeKind::NoQuoteAfterKey, "", 1}, kNoQuoteAfterKeyMessages[1], ""},
        {"matching quote missing", Outcome{OutcomeKind::MatchingQuoteMissing, "", 0, 7}, kMatchingQuoteMissingMessage,
         ""},
        {"malformed table", Outcome{OutcomeKind::MalformedTable, "t.DAT"}, kMalformedTableMessage, "t.DAT"},
        {"quote in a value", OutcomeOf(LayoutResult::QuoteInValue), kQuoteInValueMessage, ""},
        {"CR LF in a value", OutcomeOf(LayoutResult::CrLfInValue), kCrLfInValueMessage, ""},
        {"keys in each other", OutcomeOf(LayoutResult::KeysInEachOther), kKeysInEachOtherMessage, ""},
        {"Message2 in Message1", OutcomeOf(LayoutResult::Message2InMessage1), kMessage2InMessage1Message, ""},
        {"not reproducible", OutcomeOf(LayoutResult::NotReproduced), kNotReproducibleMessage, ""},
        {"output is the table", Outcome{OutcomeKind::OutputIsTable, "t.DAT"}, kOutputIsTableMessage, "t.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderedMessage rendered = Render(c.outcome);
        // Found by the first percent sign of the constant and taken as two bytes long. In "argc:%d
        // \n" the sign stands at 5, so bytes 0 to 4 come before the argument and the rest goes on
        // at 7.
        const std::size_t placeholder = c.text.find('%');
        const std::string expected =
            placeholder == std::string_view::npos
                ? std::string(c.text)
                : std::string(c.text.substr(0, placeholder)) + c.argument + std::string(c.text.substr(placeholder + 2));
        EXPECT_EQ(rendered.bytes, expected);
        EXPECT_EQ(rendered.Argument(), placeholder == std::string_view::npos ? "" : c.argument);
    }
    EXPECT_TRUE(Render(Outcome{}).bytes.empty());
}

// Compares with bytes written out here, not with the constant that Render works from: a constant
// changed by mistake would still pass the test above, but not this one.
TEST(Render, SaysNoMemoryInShiftJisAndItsUtf8Form) {
    const RenderedMessage rendered = Render(Outcome{OutcomeKind::NoMemory, "big.DAT"});
    // "メモリが足りません big.DAT \n" in code page 932
    EXPECT_EQ(rendered.bytes, "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1 big.DAT \n");
    EXPECT_EQ(rendered.Argument(), "big.DAT");
    std::string utf8;
    // Fatal on failure, since the comparison that follows means nothing once the conversion has
    // refused the bytes.
    ASSERT_TRUE(Utf8FromShiftJis(rendered.bytes, utf8));
    EXPECT_EQ(utf8,
              "\xe3\x83\xa1\xe3\x83\xa2\xe3\x83\xaa\xe3\x81\x8c\xe8\xb6\xb3\xe3\x82\x8a\xe3\x81\xbe\xe3\x81\x9b"
              "\xe3\x82\x93 big.DAT \n");
}

// strtbl-dump's own words for an -o it refuses, where strtbl says only that it could not open.
TEST(Render, SaysWhyStrtblDumpRefusesAnOutputInShiftJisAndItsUtf8Form) {
    struct Case {
        Outcome outcome;
        std::string shiftJis;
        std::string utf8;
    };
    // The UTF-8 text stands here as characters rather than escapes, so the comparison holds only
    // while this source is saved and compiled as UTF-8.
    const Case cases[] = {
        {Outcome{OutcomeKind::OutputIsTable, "t.DAT"},
         "\x8f\x6f\x97\xcd\x90\xe6\x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82\xde\x83\x65\x81\x5b\x83\x75\x83\x8b\x82\xbb"
         "\x82\xcc\x82\xe0\x82\xcc\x82\xc5\x82\xb7 t.DAT \n",
         "出力先が読み込むテーブルそのものです t.DAT \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const RenderedMessage rendered = Render(c.outcome);
        EXPECT_EQ(rendered.bytes, c.shiftJis);
        std::string utf8;
        ASSERT_TRUE(Utf8FromShiftJis(rendered.bytes, utf8));
        EXPECT_EQ(utf8, c.utf8);
    }
}

// Checks the two numbers that cut the rendered bytes into three parts. For "argc:3 \n"
// argumentStart is 5 and argumentSize is 1, so the part after the argument begins at 6.
TEST(Render, SplitsAMessageAtItsPlaceholder) {
    struct Case {
        const char* name;
        Message message;
        const char* before;
        const char* argument;
        const char* after;
    };
    // An argument given to a text without a placeholder is dropped: argumentSize is then 0 and
    // argumentStart is the length of the whole text.
    const Case cases[] = {
        {"a path in the placeholder",
         {kNotOpenedMessage, "a%s.txt"},
         "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd ",
         "a%s.txt",
         " \n"},
        {"a count", {kArgumentCountLine, "3"}, "argc:", "3", " \n"},
        {"no placeholder: all of it before",
         {kMatchingQuoteMissingMessage, "ignored"},
         "\x91\xce\x82\xc9\x82\xc8\x82\xe9 \" \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1 \n",
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderedMessage rendered = Render(c.message);
        EXPECT_EQ(rendered.bytes.substr(0, rendered.argumentStart), c.before);
        EXPECT_EQ(rendered.Argument(), c.argument);
        // substr accepts a start equal to the length but throws beyond it; the case without a
        // placeholder sits exactly on that limit.
        EXPECT_EQ(rendered.bytes.substr(rendered.argumentStart + rendered.argumentSize), c.after);
    }
}

TEST(EntryKeys, AreTheTableLibrarysKeys) {
    // Compared place by place, so the order must agree as well as the spelling: an index has to
    // mean the same key on both sides.
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        EXPECT_EQ(EntryKeys[index], strtbl_entry_key(static_cast<int>(index)));
    }
}

TEST(HelpText, NamesTheKeysTheVariableAndTheCheckerWithNoLineEndingInABlank) {
    // "Message1, Message2, Copyright1 - Copyright6": the first two, then the copyright range.
    const std::string keys = std::string(EntryKeys[0]) + ", " + std::string(EntryKeys[1]) + ", " +
                             std::string(EntryKeys[2]) + " - " + std::string(EntryKeys[kEntryCount - 1]);
    for (const Language language : {Language::English, Language::Japanese}) {
        // Only the converter's help has to list the keys; the checks in the inner loop hold for
        // the help of all three programs.
        EXPECT_NE(HelpText(Program::Convert, language).find(keys), std::string_view::npos);
        for (const Program program : {Program::Convert, Program::Dump, Program::Check}) {
            const std::string_view help = HelpText(program, language);
            SCOPED_TRACE(std::string(help));
            EXPECT_NE(help.find("STRTBL_MESSAGE_CHARSET"), std::string_view::npos);
            EXPECT_NE(help.find("strtbl-check"), std::string_view::npos);
            EXPECT_NE(help.find("man strtbl"), std::string_view::npos);
            // Help lines may not end in a blank, unlike the fixed messages, whose texts do end in
            // a blank and a line feed.
            EXPECT_EQ(help.find(" \n"), std::string_view::npos);
            EXPECT_EQ(help.back(), '\n');
        }
    }
}

TEST(Utf8FromShiftJis, DecodesEveryFixedTextWithTheBuiltInTable) {
    for (const std::string_view text : AllFixedTexts()) {
        SCOPED_TRACE(std::string(text));
        std::string utf8;
        // Only success is asked for here; the POSIX tests compare the decoded characters with
        // iconv's.
        EXPECT_TRUE(Utf8FromShiftJis(text, utf8)) << "a character the table lacks";
    }
}

TEST(Utf8FromShiftJis, KeepsAsciiAndRefusesWhatTheTableLacks) {
    struct Case {
        const char* name;
        std::string shiftJis;
        bool decoded;
        std::string utf8;
    };
    // Both refusals are told by the return value: a complete character that the table does not
    // hold, and a lead byte with nothing after it, even though the "a" before it could be decoded.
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
        // After a refusal the content of utf8 is left unchecked, so callers should not count on it
        // being empty or partly filled.
        if (c.decoded) {
            EXPECT_EQ(utf8, c.utf8);
        }
    }
}

}  // namespace
}  // namespace strtbl
