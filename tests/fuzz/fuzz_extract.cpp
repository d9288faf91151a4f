// Differential fuzz target: the product's line-end handling and extraction against the plain model.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "reference_extract.h"
#include "scan/entries.h"
#include "scan/source_text.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();  // a finding: the product and the model disagree
}

std::string_view ExpectedMessage(const reference::Outcome& outcome) {
    switch (outcome.fault) {
        case reference::Fault::None: return {};
        case reference::Fault::KeyMissing: return strtbl::EntryKeys[outcome.keyIndex].missingMessage;
        case reference::Fault::NoQuoteAfterKey:
            return strtbl::EntryKeys[outcome.keyIndex].noQuoteMessage;
        case reference::Fault::MatchingQuoteMissing: return strtbl::kMatchingQuoteMissingMessage;
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);

    // The product searches the raw bytes and translates line ends inside
    // values; the model translates the whole text first, as it is read.
    std::string translated(raw);
    strtbl::TranslateLineEnds(translated);
    const std::string expectedText = reference::TranslateLineEnds(raw);
    Require(translated == expectedText);

    const strtbl::SourceText source{std::string(raw)};
    const auto positions = strtbl::LocateEntryKeys(source);
    for (std::size_t i = 0; i < strtbl::kEntryCount; ++i) {
        std::int64_t cursor = 0;
        const bool found = reference::FindForward(cursor, reference::kKeys[i], raw);
        Require(positions[i] == (found ? cursor : -1));
    }

    strtbl::EntryValues values;
    std::string_view message;
    const bool succeeded = strtbl::ExtractEntries(source, values, message);
    const reference::Outcome expected = reference::Extract(expectedText);

    Require(succeeded == (expected.fault == reference::Fault::None));
    if (succeeded) {
        for (std::size_t i = 0; i < strtbl::kEntryCount; ++i) Require(values[i] == expected.values[i]);
    } else {
        Require(message == ExpectedMessage(expected));
    }
    return 0;
}
