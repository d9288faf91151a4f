// Finding the eight entries of a source text and taking their quoted values.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan/source_text.h"

namespace strtbl {

constexpr std::size_t kEntryCount = 8;

struct EntryKey {
    std::string_view key;
    std::string_view missingMessage;  // the key does not occur at all
    std::string_view noQuoteMessage;  // no double quote follows the key
};

// The eight keys in the order of both passes and of the table's records.
extern const std::array<EntryKey, kEntryCount> EntryKeys;

// Shared by every key when the value's closing quote is missing.
extern const std::string_view kMatchingQuoteMissingMessage;

// One value per key, in `EntryKeys` order.
using EntryValues = std::array<std::string, kEntryCount>;

// True when `key` (non-empty) occurs at or after `cursor`; the cursor is then
// on the first byte of the first such occurrence. An occurrence may end on
// the text's last byte. On failure the cursor is unchanged.
bool FindForward(std::int32_t& cursor, std::string_view key, const SourceText& text);

// The first occurrence of each key of `EntryKeys`, or -1 where a key does not
// occur: the same answers as `FindForward` from offset 0 for each key, found
// in one pass over the text.
std::array<std::int32_t, kEntryCount> LocateEntryKeys(const SourceText& text);

// True when, from the cursor, the next double quote comes before the next
// "Message2"; false when either is absent. The cursor is unchanged.
bool QuoteBeforeMessage2(std::int32_t& cursor, const SourceText& text);
// The same, given the first "Message2" of the whole text (or -1 if unknown),
// which saves a search to the end of the text in the usual case.
bool QuoteBeforeMessage2(std::int32_t& cursor, const SourceText& text, std::int32_t firstMessage2);

// Fills `values` from the first occurrence of each key and the first pair of
// double quotes after it, with each CR LF pair of a value read as one LF. On failure sets `failureMessage` to the one message
// that explains it: a missing key before any quote problem, and the first
// such key in `EntryKeys` order.
bool ExtractEntries(const SourceText& text, EntryValues& values, std::string_view& failureMessage);

}  // namespace strtbl
