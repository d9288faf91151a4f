// Differential fuzz target: the streaming extraction, under many chunk splits, against the plain model.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plain_extract.h"
#include "scan/entries.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();  // a finding: the product and the model disagree
}

// The model's outcome in the product's terms, its place mapped back from the
// translated text to the raw bytes.
strtbl::ScanOutcome Expected(const reference::Outcome& outcome, const std::vector<std::int64_t>& rawOffsets) {
    const std::uint64_t offset = outcome.offset < 0
                                     ? strtbl::ScanOutcome::kNoOffset
                                     : static_cast<std::uint64_t>(rawOffsets[static_cast<std::size_t>(outcome.offset)]);
    switch (outcome.fault) {
        case reference::Fault::None: return {};
        case reference::Fault::KeyMissing: return {strtbl::ScanFault::KeyMissing, outcome.keyIndex};
        case reference::Fault::NoQuoteAfterKey: return {strtbl::ScanFault::NoQuoteAfterKey, outcome.keyIndex, offset};
        case reference::Fault::MatchingQuoteMissing:
            return {strtbl::ScanFault::MatchingQuoteMissing, outcome.keyIndex, offset};
    }
    return {};
}

// Chunk sizes drawn from the text's own hash, so that the fuzzer steers the
// splits by changing the text: mostly tiny chunks, sometimes long ones.
std::vector<std::size_t> RandomSplit(std::string_view text) {
    std::uint64_t state = 1469598103934665603ull;
    for (const char byte : text) state = (state ^ static_cast<unsigned char>(byte)) * 1099511628211ull;
    std::vector<std::size_t> sizes;
    for (std::size_t covered = 0; covered < text.size();) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const std::size_t size = (state % 4 == 0) ? 1 + (state >> 8) % 300 : 1 + (state >> 8) % 12;
        sizes.push_back(size);
        covered += size;
    }
    return sizes;
}

void CheckSplit(std::string_view text, const std::vector<std::size_t>& sizes, const strtbl::ScanOutcome& expected,
                const reference::Outcome& model) {
    // Each chunk in an allocation of exactly its size: a read before or past
    // it is outside the allocation, which AddressSanitizer reports.
    strtbl::EntryScanner scanner;
    std::size_t offset = 0;
    for (const std::size_t size : sizes) {
        const std::size_t taken = std::min(size, text.size() - offset);
        const std::unique_ptr<char[]> chunk(new char[taken]);
        if (taken > 0) std::memcpy(chunk.get(), text.data() + offset, taken);
        scanner.Feed(std::string_view(chunk.get(), taken));
        offset += taken;
    }
    strtbl::ScannedValues values;
    const strtbl::ScanOutcome outcome = scanner.Finish(values);
    Require(outcome == expected);
    if (outcome.Succeeded()) {
        for (std::size_t i = 0; i < strtbl::kEntryCount; ++i) Require(values[i].ToString() == model.values[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);

    // The model translates the whole text first, as it is read; the product
    // searches the raw bytes and translates line ends inside values.
    std::vector<std::int64_t> rawOffsets;
    const reference::Outcome model = reference::Extract(reference::TranslateLineEnds(raw, &rawOffsets));
    const strtbl::ScanOutcome expected = Expected(model, rawOffsets);

    CheckSplit(raw, {raw.size()}, expected, model);
    CheckSplit(raw, std::vector<std::size_t>(raw.size(), 1), expected, model);
    CheckSplit(raw, RandomSplit(raw), expected, model);
    return 0;
}
