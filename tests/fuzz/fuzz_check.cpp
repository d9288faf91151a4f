// Fuzz target: strtbl-check never crashes, places every finding where it says, and reports an error exactly when the plain model of strtbl fails.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "check/findings.h"
#include "plain_extract.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();  // a finding: the checker and the model disagree
}

// The line and column of `offset`, counted again byte by byte.
strtbl::TextPlace Recount(std::string_view text, std::uint64_t offset) {
    strtbl::TextPlace place;
    for (std::uint64_t at = 0; at < offset && at < text.size(); ++at) {
        if (text[at] == '\n') {
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
    }
    if (offset > text.size()) place.column += offset - text.size();
    return place;
}

// The findings' places: counted in bytes, they are those of Recount; as the
// line shows, on the same lines, and no byte before the place takes more
// than the 8 columns of a tab.
bool PlacedAt(const strtbl::CheckOptions& options, std::string_view text, std::uint64_t offset,
              const strtbl::TextPlace& place) {
    const strtbl::TextPlace bytes = Recount(text, offset);
    if (options.columns == strtbl::ColumnUnit::Byte) return place == bytes;
    return place.line == bytes.line && place.column >= 1 && place.column <= 8 * (bytes.column - 1) + 1;
}

void CheckWith(std::string_view text, const strtbl::CheckOptions& options) {
    std::vector<std::int64_t> rawOffsets;
    const reference::Outcome model = reference::Extract(reference::TranslateLineEnds(text, &rawOffsets));
    const std::vector<strtbl::Finding> findings = strtbl::CheckSource(text, options);
    std::size_t errors = 0;
    std::uint64_t previous = 0;
    // A UTF-16 file's missing key is told at its start, beside the note that says why.
    bool utf16 = false;
    for (const strtbl::Finding& finding : findings) utf16 = utf16 || finding.kind == strtbl::FindingKind::Utf16File;
    for (const strtbl::Finding& finding : findings) {
        Require(finding.offset <= text.size() && finding.offset >= previous);
        previous = finding.offset;
        Require(PlacedAt(options, text, finding.offset, finding.place));
        Require(finding.other.has_value() == finding.otherPlace.has_value());
        if (finding.other)
            Require(*finding.other <= text.size() && PlacedAt(options, text, *finding.other, *finding.otherPlace));
        if (finding.severity != strtbl::Severity::Error) continue;
        ++errors;
        Require(model.fault != reference::Fault::None);
        Require(finding.failure.keyIndex == model.keyIndex);
        switch (model.fault) {
            case reference::Fault::KeyMissing:
                Require(finding.failure.kind == strtbl::OutcomeKind::KeyMissing &&
                        finding.offset == (utf16 ? 0 : text.size()));
                break;
            case reference::Fault::NoQuoteAfterKey:
                Require(finding.failure.kind == strtbl::OutcomeKind::NoQuoteAfterKey);
                Require(finding.offset ==
                        static_cast<std::uint64_t>(rawOffsets[static_cast<std::size_t>(model.offset)]));
                break;
            case reference::Fault::MatchingQuoteMissing:
                Require(finding.failure.kind == strtbl::OutcomeKind::MatchingQuoteMissing);
                Require(finding.offset ==
                        static_cast<std::uint64_t>(rawOffsets[static_cast<std::size_t>(model.offset)]));
                break;
            case reference::Fault::None: break;
        }
    }
    Require(errors == (model.fault == reference::Fault::None ? 0u : 1u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckWith(text, {});
    strtbl::CheckOptions options;
    options.encoding = size % 2 == 0 ? strtbl::TextEncoding::ShiftJis : strtbl::TextEncoding::Utf8;
    CheckWith(text, options);
    options.columns = strtbl::ColumnUnit::Byte;
    CheckWith(text, options);
    return 0;
}
