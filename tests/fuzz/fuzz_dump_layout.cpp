// Round-trip fuzz target: any table strtbl-dump lays out must convert back into the same values,
// and every refusal must have its reason in the values.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dump/source_layout.h"
#include "output/string_table.h"
#include "scan/entries.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool AnyValueHolds(const strtbl::EntryValues& values, std::string_view text) {
    for (const std::string& value : values) {
        if (value.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view table(reinterpret_cast<const char*>(data), size);
    strtbl::EntryValues values;
    if (!strtbl::ParseStringTable(table, values)) return 0;

    std::string source;
    switch (strtbl::MakeSourceForTable(values, source)) {
        case strtbl::LayoutResult::Made: {
            strtbl::EntryValues converted;
            Require(strtbl::ExtractEntries(source, converted).Succeeded());
            Require(converted == values);
            break;
        }
        case strtbl::LayoutResult::QuoteInValue: Require(AnyValueHolds(values, "\"")); break;
        case strtbl::LayoutResult::CrLfInValue: Require(AnyValueHolds(values, "\r\n")); break;
        case strtbl::LayoutResult::Message2InMessage1: Require(values[0].find("Message2") != std::string::npos); break;
        case strtbl::LayoutResult::KeysInEachOther: break;  // the unit tests check the cycle rule
        case strtbl::LayoutResult::NotReproduced: Require(false); break;  // the ordering missed a case
    }
    return 0;
}
