// The presence pass and the value passes over a source text.
#include "scan/entries.h"

namespace strtbl {

// Message texts are Shift_JIS bytes, spelled as escapes so that the source
// file's own encoding cannot change them.
// " が見つかりません \n": ... was not found
#define STRTBL_NOT_FOUND " \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1 \n"
// " の後に \" が見つかりません \n": no double quote was found after ...
#define STRTBL_NO_QUOTE_AFTER \
    " \x82\xcc\x8c\xe3\x82\xc9 \" \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1 \n"
#define STRTBL_ENTRY_KEY(key) EntryKey{key, key STRTBL_NOT_FOUND, key STRTBL_NO_QUOTE_AFTER}

const std::array<EntryKey, kEntryCount> EntryKeys = {
    STRTBL_ENTRY_KEY("Message1"),   STRTBL_ENTRY_KEY("Message2"),
    STRTBL_ENTRY_KEY("Copyright1"), STRTBL_ENTRY_KEY("Copyright2"),
    STRTBL_ENTRY_KEY("Copyright3"), STRTBL_ENTRY_KEY("Copyright4"),
    STRTBL_ENTRY_KEY("Copyright5"), STRTBL_ENTRY_KEY("Copyright6"),
};

#undef STRTBL_ENTRY_KEY
#undef STRTBL_NO_QUOTE_AFTER
#undef STRTBL_NOT_FOUND

// "対になる \" が見つかりません \n": the matching double quote was not found
const std::string_view kMatchingQuoteMissingMessage =
    "\x91\xce\x82\xc9\x82\xc8\x82\xe9 \" \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9"
    "\x82\xf1 \n";

namespace {

constexpr std::string_view kQuote = "\"";
constexpr std::string_view kMessage2 = "Message2";

// The bytes strictly between the quote at `cursor` and the next quote.
// Leaves the cursor on the closing quote; false when there is none.
bool TakeQuotedValue(std::int32_t& cursor, const SourceText& text, std::string& value) {
    const std::int32_t valueStart = cursor + 1;
    cursor = valueStart;
    if (!FindForward(cursor, kQuote, text)) return false;
    value.assign(text.bytes, static_cast<std::size_t>(valueStart),
                 static_cast<std::size_t>(cursor - valueStart));
    return true;
}

}  // namespace

bool FindForward(std::int32_t& cursor, std::string_view key, const SourceText& text) {
    const std::string_view bytes = text.bytes;
    // 64-bit sums: cursor + key length may pass the 32-bit range.
    if (cursor < 0 || static_cast<std::int64_t>(cursor) + static_cast<std::int64_t>(key.size()) >
                          static_cast<std::int64_t>(bytes.size())) {
        return false;
    }
    const std::size_t found = bytes.find(key, static_cast<std::size_t>(cursor));
    if (found == std::string_view::npos) return false;
    cursor = static_cast<std::int32_t>(found);
    return true;
}

bool QuoteBeforeMessage2(std::int32_t& cursor, const SourceText& text) {
    const std::int32_t start = cursor;
    if (!FindForward(cursor, kMessage2, text)) {
        cursor = start;
        return false;
    }
    const std::int32_t message2 = cursor;
    cursor = start;
    if (!FindForward(cursor, kQuote, text)) {
        cursor = start;
        return false;
    }
    const std::int32_t quote = cursor;
    cursor = start;
    return quote < message2;
}

bool ExtractEntries(const SourceText& text, EntryValues& values, std::string_view& failureMessage) {
    // Presence pass: every key must occur before any value is looked at.
    for (const EntryKey& entry : EntryKeys) {
        std::int32_t cursor = 0;
        if (!FindForward(cursor, entry.key, text)) {
            failureMessage = entry.missingMessage;
            return false;
        }
    }

    for (std::size_t index = 0; index < kEntryCount; ++index) {
        const EntryKey& entry = EntryKeys[index];
        std::int32_t cursor = 0;
        FindForward(cursor, entry.key, text);  // found by the presence pass

        if (index == 0) {
            // Only "Message1" is held to a bound: both of its quotes must
            // come before the next "Message2".
            if (!QuoteBeforeMessage2(cursor, text)) {
                failureMessage = entry.noQuoteMessage;
                return false;
            }
            FindForward(cursor, kQuote, text);  // the quote QuoteBeforeMessage2 saw
            std::int32_t valueStart = cursor + 1;
            if (!QuoteBeforeMessage2(valueStart, text)) {
                failureMessage = kMatchingQuoteMissingMessage;
                return false;
            }
        } else if (!FindForward(cursor, kQuote, text)) {
            failureMessage = entry.noQuoteMessage;
            return false;
        }
        if (!TakeQuotedValue(cursor, text, values[index])) {
            failureMessage = kMatchingQuoteMissingMessage;
            return false;
        }
    }
    return true;
}

}  // namespace strtbl
