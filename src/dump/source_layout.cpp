// Ordering the entries so that each key's first occurrence is its own entry, then verifying.
#include "dump/source_layout.h"

#include <array>
#include <string_view>

namespace strtbl {
namespace {

constexpr std::string_view kMessage2 = "Message2";

// Entry order: table order, except that an entry whose value names another
// key comes after that key's entry. False when the names form a cycle.
bool OrderEntries(const EntryValues& values, std::array<std::size_t, kEntryCount>& order) {
    // mustFollow[i][j]: entry i names key j, so j's entry must come first.
    std::array<std::array<bool, kEntryCount>, kEntryCount> mustFollow{};
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        for (std::size_t j = 0; j < kEntryCount; ++j) {
            mustFollow[i][j] = i != j && values[i].find(EntryKeys[j]) != std::string::npos;
        }
    }
    std::array<bool, kEntryCount> placed{};
    for (std::size_t position = 0; position < kEntryCount; ++position) {
        // The first entry in table order whose named keys are all placed.
        std::size_t next = kEntryCount;
        for (std::size_t i = 0; i < kEntryCount && next == kEntryCount; ++i) {
            if (placed[i]) continue;
            bool ready = true;
            for (std::size_t j = 0; j < kEntryCount; ++j) ready = ready && (!mustFollow[i][j] || placed[j]);
            if (ready) next = i;
        }
        if (next == kEntryCount) return false;
        placed[next] = true;
        order[position] = next;
    }
    return true;
}

}  // namespace

LayoutResult MakeSourceForTable(const EntryValues& values, std::string& source) {
    for (const std::string& value : values) {
        if (value.find('"') != std::string::npos) return LayoutResult::QuoteInValue;
    }
    for (const std::string& value : values) {
        if (value.find("\r\n") != std::string::npos) return LayoutResult::CrLfInValue;
    }
    if (values[0].find(kMessage2) != std::string::npos) return LayoutResult::Message2InMessage1;

    std::array<std::size_t, kEntryCount> order{};
    if (!OrderEntries(values, order)) return LayoutResult::KeysInEachOther;

    std::string text;
    std::size_t message1End = 0;
    for (const std::size_t index : order) {
        text += EntryKeys[index];
        text += " \"";
        text += values[index];
        text += "\"\n";
        if (index == 0) message1End = text.size();
    }
    // "Message1" needs some "Message2" after it; when every one came before
    // (its entry had to move up), a bare line carries one. It holds no quote
    // and is no key's first occurrence, so no value changes.
    if (text.find(kMessage2, message1End) == std::string::npos) text += "Message2\n";

    // Never give out a source that converts differently.
    EntryValues converted;
    if (!ExtractEntries(text, converted).Succeeded() || converted != values) {
        return LayoutResult::NotReproduced;
    }
    source = std::move(text);
    return LayoutResult::Made;
}

}  // namespace strtbl
