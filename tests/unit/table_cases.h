// Tables well formed and malformed, for every reader of tables: the C library and strtbl-dump.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "strtbl/table.h"

namespace strtbl::table_cases {

inline std::string Record(const std::string& value) {
    unsigned char length[4];
    strtbl_encode_length(static_cast<std::uint32_t>(value.size()), length);
    return std::string(reinterpret_cast<const char*>(length), 4) + value;
}

// The records of `values`, any sequence of strings, in order.
template <class Values>
std::string Table(const Values& values) {
    std::string table;
    for (const std::string& value : values) table += Record(value);
    return table;
}

// Eight values, empty ones and a line feed among them.
inline const std::vector<std::string> kEight = {"a", "", "ccc", "d", "", "ffffff", "g", "line\nfeed"};

struct TableCase {
    const char* name;
    std::string table;
    bool valid;
};

// Exactly eight records is a table; anything else is not.
inline std::vector<TableCase> TableCases() {
    const std::string good = Table(kEight);
    const std::string lastRecord = Record(kEight.back());
    return {
        {"eight records", good, true},
        {"eight empty records", std::string(32, '\0'), true},
        {"empty", "", false},
        {"seven records", good.substr(0, good.size() - lastRecord.size()), false},
        {"a length cut short", good.substr(0, good.size() - lastRecord.size() + 2), false},
        {"the last value one byte short", good.substr(0, good.size() - 1), false},
        {"a byte after the eighth record", good + "x", false},
        {"a ninth record", good + Record("more"), false},
        {"a length past the end", std::string("\x7f\xff\xff\xff", 4) + std::string(28, '\0'), false},
        {"the largest length", std::string("\xff\xff\xff\xff", 4), false},
        {"the largest length last", std::string(28, '\0') + "\xff\xff\xff\xff", false},
    };
}

}  // namespace strtbl::table_cases
