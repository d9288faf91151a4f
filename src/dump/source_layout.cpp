// Ordering the entries so that each key's first occurrence is its own entry, then verifying.
#include "dump/source_layout.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "input/read_in_chunks.h"
#include "strtbl/table.h"

namespace strtbl {
namespace {

constexpr std::string_view kMessage2 = EntryKeys[kMessage2Key];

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

// One `Key "value"` line per entry in `order`. With `shareEqualValues`, a
// key whose value equals the next entry's is written bare: a key without
// quotes of its own takes the next quoted value, so a value shared by several
// keys stands once. Message1 must close its own quotes before Message2, so it
// never shares with a Message2 that follows it.
std::string LayOut(const EntryValues& values, const std::array<std::size_t, kEntryCount>& order,
                   bool shareEqualValues) {
    std::string text;
    std::size_t message1End = 0;
    for (std::size_t position = 0; position < kEntryCount; ++position) {
        const std::size_t index = order[position];
        text += EntryKeys[index];
        const bool bare = shareEqualValues && position + 1 < kEntryCount &&
                          values[index] == values[order[position + 1]] &&
                          !(index == kMessage1Key && order[position + 1] == kMessage2Key);
        if (bare) {
            text += "\n";
        } else {
            text += " \"";
            text += values[index];
            text += "\"\n";
        }
        if (index == kMessage1Key) message1End = text.size();
    }
    // "Message1" needs some "Message2" after it; when every one came before
    // (its entry had to move up), a bare line carries one. It holds no quote
    // and is no key's first occurrence, so no value changes.
    if (text.find(kMessage2, message1End) == std::string::npos) {
        text += kMessage2;
        text += '\n';
    }
    return text;
}

bool SameBytes(const ValueBytes& held, std::string_view expected) {
    if (held.Size() != expected.size()) return false;
    std::size_t at = 0;
    for (const std::string_view piece : held.Pieces()) {
        if (expected.compare(at, piece.size(), piece) != 0) return false;
        at += piece.size();
    }
    return true;
}

// Converts `text` as strtbl does, chunk by chunk, and compares each value
// where it is held, so that no second copy of the values is made.
bool ConvertsInto(std::string_view text, const EntryValues& values) {
    if (text.size() > static_cast<std::uint64_t>(kMaxSourceBytes)) return false;  // strtbl refuses it
    EntryScanner scanner;
    for (std::size_t at = 0; at < text.size() && !scanner.Settled(); at += kSourceChunkBytes) {
        scanner.Feed(text.substr(at, kSourceChunkBytes));
    }
    ScannedValues converted;
    if (!scanner.Finish(converted).Succeeded()) return false;
    for (std::size_t key = 0; key < kEntryCount; ++key) {
        if (!SameBytes(converted[key], values[key])) return false;
    }
    return true;
}

}  // namespace

bool ParseStringTable(std::string_view table, EntryValues& values) {
    strtbl_value parsed[STRTBL_ENTRY_COUNT];
    if (strtbl_parse(table.data(), table.size(), parsed) != 0) return false;
    for (std::size_t key = 0; key < kEntryCount; ++key) values[key].assign(parsed[key].bytes, parsed[key].length);
    return true;
}

LayoutResult MakeSourceForTable(const EntryValues& values, std::string& source) {
    for (const std::string& value : values) {
        if (value.find('"') != std::string::npos) return LayoutResult::QuoteInValue;
    }
    for (const std::string& value : values) {
        if (value.find("\r\n") != std::string::npos) return LayoutResult::CrLfInValue;
    }
    if (values[kMessage1Key].find(kMessage2) != std::string::npos) return LayoutResult::Message2InMessage1;

    std::array<std::size_t, kEntryCount> order{};
    if (!OrderEntries(values, order)) return LayoutResult::KeysInEachOther;

    // A table whose values are shared can be several times its source:
    // written out once per key, it would be more than strtbl reads. The size
    // is known before anything is laid out: each line's key, blank, quotes
    // and LF, and perhaps the bare "Message2" line.
    std::uint64_t plainSize = kMessage2.size() + 1;
    for (std::size_t key = 0; key < kEntryCount; ++key) plainSize += EntryKeys[key].size() + 4 + values[key].size();
    std::string text = LayOut(values, order, plainSize > static_cast<std::uint64_t>(kMaxSourceBytes));
    // Never give out a source that converts differently.
    if (!ConvertsInto(text, values)) return LayoutResult::NotReproduced;
    source = std::move(text);
    return LayoutResult::Made;
}

}  // namespace strtbl
