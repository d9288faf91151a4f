// A plain, position-by-position model of loading and extraction, kept apart from the product
// so that any faster search the product uses is checked against the simplest reading.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "strtbl/table.h"

namespace reference {

enum class Fault { None, KeyMissing, NoQuoteAfterKey, MatchingQuoteMissing };

struct Outcome {
    Fault fault = Fault::None;
    std::size_t keyIndex = 0;  // the key at fault; for MatchingQuoteMissing the key whose value is open
    std::int64_t offset = -1;  // the key without a quote, or the unclosed value's opening quote; -1 for none
    std::array<std::string, STRTBL_ENTRY_COUNT> values;
};

// The keys come from the one list; only the search is the model's own.
#define REFERENCE_KEY_(name, key) key,
constexpr std::string_view kKeys[STRTBL_ENTRY_COUNT] = {STRTBL_ENTRY_KEYS(REFERENCE_KEY_)};
#undef REFERENCE_KEY_

// Each CR directly followed by LF is dropped; every other byte is kept.
// `rawOffsets`, when given, gets the offset in `bytes` of each byte kept.
inline std::string TranslateLineEnds(std::string_view bytes, std::vector<std::int64_t>* rawOffsets = nullptr) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += bytes[i];
        if (rawOffsets != nullptr) rawOffsets->push_back(static_cast<std::int64_t>(i));
    }
    return out;
}

// Compares at every position from the cursor; an occurrence may end on the
// last byte (p + k <= n).
inline bool FindForward(std::int64_t& cursor, std::string_view key, std::string_view text) {
    const std::int64_t n = static_cast<std::int64_t>(text.size());
    const std::int64_t k = static_cast<std::int64_t>(key.size());
    if (cursor + k > n) return false;
    for (std::int64_t p = cursor; p + k <= n; ++p) {
        cursor = p;
        if (std::memcmp(text.data() + p, key.data(), static_cast<std::size_t>(k)) == 0) return true;
    }
    return false;
}

inline bool QuoteBeforeMessage2(std::int64_t& cursor, std::string_view text) {
    const std::int64_t start = cursor;
    if (!FindForward(cursor, "Message2", text)) {
        cursor = start;
        return false;
    }
    const std::int64_t m = cursor - start;
    cursor = start;
    if (!FindForward(cursor, "\"", text)) {
        cursor = start;
        return false;
    }
    const std::int64_t q = cursor - start;
    cursor = start;
    return q < m;
}

inline Outcome Extract(std::string_view text) {
    Outcome outcome;
    for (std::size_t i = 0; i < STRTBL_ENTRY_COUNT; ++i) {
        std::int64_t cursor = 0;
        if (!FindForward(cursor, kKeys[i], text)) {
            outcome.fault = Fault::KeyMissing;
            outcome.keyIndex = i;
            return outcome;
        }
    }
    // "Message1": both quotes before the next "Message2".
    {
        std::int64_t cursor = 0;
        FindForward(cursor, kKeys[0], text);
        const std::int64_t keyStart = cursor;
        if (!QuoteBeforeMessage2(cursor, text)) {
            outcome.fault = Fault::NoQuoteAfterKey;
            outcome.keyIndex = 0;
            outcome.offset = keyStart;
            return outcome;
        }
        FindForward(cursor, "\"", text);
        const std::int64_t valueStart = cursor + 1;
        cursor = valueStart;
        if (!QuoteBeforeMessage2(cursor, text)) {
            outcome.fault = Fault::MatchingQuoteMissing;
            outcome.keyIndex = 0;
            outcome.offset = valueStart - 1;
            return outcome;
        }
        FindForward(cursor, "\"", text);
        outcome.values[0] = std::string(
            text.substr(static_cast<std::size_t>(valueStart), static_cast<std::size_t>(cursor - valueStart)));
    }
    for (std::size_t i = 1; i < STRTBL_ENTRY_COUNT; ++i) {
        std::int64_t cursor = 0;
        FindForward(cursor, kKeys[i], text);
        const std::int64_t keyStart = cursor;
        if (!FindForward(cursor, "\"", text)) {
            outcome.fault = Fault::NoQuoteAfterKey;
            outcome.keyIndex = i;
            outcome.offset = keyStart;
            return outcome;
        }
        const std::int64_t valueStart = cursor + 1;
        cursor = valueStart;
        if (!FindForward(cursor, "\"", text)) {
            outcome.fault = Fault::MatchingQuoteMissing;
            outcome.keyIndex = i;
            outcome.offset = valueStart - 1;
            return outcome;
        }
        std::string value;
        for (std::int64_t p = valueStart; p < cursor; ++p) value += text[static_cast<std::size_t>(p)];
        outcome.values[i] = value;
    }
    return outcome;
}

}  // namespace reference
