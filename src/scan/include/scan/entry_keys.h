// The eight keys as the scanner, the messages and the dump name them: the table library's list.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "strtbl/table.h"

namespace strtbl {

constexpr std::size_t kEntryCount = STRTBL_ENTRY_COUNT;

// The keys in the order of the extraction and of the table's records, as a
// key list for the key finder.
struct EntryKeyList {
#define STRTBL_KEY_VIEW_(name, key) key,
    static constexpr std::array<std::string_view, kEntryCount> keys = {STRTBL_ENTRY_KEYS(STRTBL_KEY_VIEW_)};
#undef STRTBL_KEY_VIEW_
};

inline constexpr const std::array<std::string_view, kEntryCount>& EntryKeys = EntryKeyList::keys;

// The indices the extraction treats apart: Message1 is held to a bound that
// the next Message2 sets.
constexpr std::size_t kMessage1Key = STRTBL_MESSAGE1;
constexpr std::size_t kMessage2Key = STRTBL_MESSAGE2;

}  // namespace strtbl
