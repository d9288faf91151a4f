// Turning a string table back into a source text that converts into the same table.
#pragma once

#include <string>
#include <string_view>

#include "scan/entries.h"

namespace strtbl {

// Parses a whole string table file into its values: exactly eight records,
// each length within what remains, nothing after the eighth. False for
// anything else.
bool ParseStringTable(std::string_view table, EntryValues& values);

enum class LayoutResult {
    Made,
    QuoteInValue,  // a value holds a double quote: no source can carry it
    CrLfInValue,  // a value holds CR LF, which a source reads as LF
    KeysInEachOther,  // key names in values depend on each other in a cycle
    Message2InMessage1,  // "Message1" must close its value before any "Message2"
    NotReproduced,  // the laid-out text did not convert back exactly, or is too large
};

// Lays out one `Key "value"` line per entry, LF line ends, value bytes raw.
// Keys stay in table order where that works; an entry whose value holds
// another key's name moves after that key's own entry, so that every key's
// first occurrence is its own. Where that text would be larger than strtbl
// reads, keys that share a value with the next entry are written bare, so
// that the value stands once. The text is converted back with the product's
// own extraction before it is given out: `source` is set only for `Made`.
LayoutResult MakeSourceForTable(const EntryValues& values, std::string& source);

}  // namespace strtbl
