// The presence pass and the value passes over a source text.
#include "scan/entries.h"

#include <algorithm>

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
constexpr std::int32_t kNotFound = -1;

// Every key ends in a digit from one narrow range (keys "...1" to "...6"). A
// byte outside it cannot end an occurrence, so most of the text is ruled out
// by a comparison the compiler turns into vector code.
struct LastByteRange {
    unsigned char lowest;
    unsigned char span;  // highest - lowest
};

LastByteRange KeyLastBytes() {
    unsigned char lowest = 0xff;
    unsigned char highest = 0;
    for (const EntryKey& entry : EntryKeys) {
        const auto last = static_cast<unsigned char>(entry.key.back());
        lowest = std::min(lowest, last);
        highest = std::max(highest, last);
    }
    return {lowest, static_cast<unsigned char>(highest - lowest)};
}

// Records every key that ends at `end` and has not been seen before.
void RecordKeysEndingAt(std::string_view bytes, std::size_t end,
                        std::array<std::int32_t, kEntryCount>& positions, std::size_t& unseen) {
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        const std::string_view key = EntryKeys[index].key;
        if (positions[index] != kNotFound || end + 1 < key.size()) continue;
        const std::size_t start = end + 1 - key.size();
        if (bytes.compare(start, key.size(), key) == 0) {
            positions[index] = static_cast<std::int32_t>(start);
            --unseen;
        }
    }
}

// The bytes strictly between the quote at `cursor` and the next quote, with
// CR LF read as LF. Leaves the cursor on the closing quote; false when there
// is none.
bool TakeQuotedValue(std::int32_t& cursor, const SourceText& text, std::string& value) {
    const std::int32_t valueStart = cursor + 1;
    cursor = valueStart;
    if (!FindForward(cursor, kQuote, text)) return false;
    value.assign(text.bytes, static_cast<std::size_t>(valueStart),
                 static_cast<std::size_t>(cursor - valueStart));
    // The value ends just before a quote, so a CR at its end is never half
    // of a pair: translating the value alone equals slicing the translated text.
    TranslateLineEnds(value);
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

std::array<std::int32_t, kEntryCount> LocateEntryKeys(const SourceText& text) {
    std::array<std::int32_t, kEntryCount> positions;
    positions.fill(kNotFound);
    std::size_t unseen = kEntryCount;

    const std::string_view bytes = text.bytes;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    static const LastByteRange lastBytes = KeyLastBytes();
    // Copied into the lambda: through a char pointer the compiler could not
    // prove that the range stays put, and would not vectorise.
    const auto mayEndKey = [lowest = lastBytes.lowest, span = lastBytes.span](unsigned char byte) {
        return static_cast<unsigned char>(byte - lowest) <= span;  // wraps below `lowest`
    };
    constexpr std::size_t kBlock = 64;

    std::size_t blockStart = 0;
    for (; blockStart + kBlock <= bytes.size() && unseen > 0; blockStart += kBlock) {
        // No early exit and a byte-wide accumulator, so that this loop vectorises.
        unsigned char anyCandidate = 0;
        for (std::size_t i = 0; i < kBlock; ++i) anyCandidate |= mayEndKey(data[blockStart + i]);
        if (anyCandidate == 0) continue;
        for (std::size_t i = blockStart; i < blockStart + kBlock; ++i) {
            if (mayEndKey(data[i])) RecordKeysEndingAt(bytes, i, positions, unseen);
        }
    }
    for (std::size_t i = blockStart; i < bytes.size() && unseen > 0; ++i) {
        if (mayEndKey(data[i])) RecordKeysEndingAt(bytes, i, positions, unseen);
    }
    return positions;
}

bool QuoteBeforeMessage2(std::int32_t& cursor, const SourceText& text,
                         std::int32_t firstMessage2) {
    const std::int32_t start = cursor;
    std::int32_t quote = start;
    if (!FindForward(quote, kQuote, text)) return false;
    // A "Message2" that starts before the quote ends before it too: the key
    // holds no quote. Only the stretch up to the quote needs a search.
    const std::string_view beforeQuote =
        std::string_view(text.bytes).substr(static_cast<std::size_t>(start),
                                            static_cast<std::size_t>(quote - start));
    if (beforeQuote.find(kMessage2) != std::string_view::npos) return false;
    // Otherwise the quote comes first when any "Message2" follows at all.
    if (firstMessage2 >= start) return true;
    std::int32_t after = quote;
    return FindForward(after, kMessage2, text);
}

bool QuoteBeforeMessage2(std::int32_t& cursor, const SourceText& text) {
    return QuoteBeforeMessage2(cursor, text, kNotFound);
}

bool ExtractEntries(const SourceText& text, EntryValues& values, std::string_view& failureMessage) {
    // Presence pass: every key must occur before any value is looked at.
    const std::array<std::int32_t, kEntryCount> positions = LocateEntryKeys(text);
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        if (positions[index] == kNotFound) {
            failureMessage = EntryKeys[index].missingMessage;
            return false;
        }
    }

    const std::int32_t firstMessage2 = positions[1];
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        const EntryKey& entry = EntryKeys[index];
        std::int32_t cursor = positions[index];
        if (index == 0) {
            // Only "Message1" is held to a bound: both of its quotes must
            // come before the next "Message2".
            if (!QuoteBeforeMessage2(cursor, text, firstMessage2)) {
                failureMessage = entry.noQuoteMessage;
                return false;
            }
            FindForward(cursor, kQuote, text);  // the quote QuoteBeforeMessage2 saw
            std::int32_t valueStart = cursor + 1;
            if (!QuoteBeforeMessage2(valueStart, text, firstMessage2)) {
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
