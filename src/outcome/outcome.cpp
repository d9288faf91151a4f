// Outcomes from what the floors below report, and the places of offsets.
#include "outcome/outcome.h"

#include <new>

#include "platform/platform.h"

namespace strtbl {

// The kind's number is the index into the table, so the names must stand in the enum's order. A
// kind added or moved there needs the same change here: a name too many does not compile, but one
// too few leaves an empty name at the end.
std::string_view NameOf(OutcomeKind kind) {
    static constexpr std::array<std::string_view, kOutcomeKindCount> kNames = {"Done",
                                                                               "NotOpened",
                                                                               "NotRead",
                                                                               "NotWritten",
                                                                               "NoMemory",
                                                                               "KeyMissing",
                                                                               "NoQuoteAfterKey",
                                                                               "MatchingQuoteMissing",
                                                                               "MalformedTable",
                                                                               "QuoteInValue",
                                                                               "CrLfInValue",
                                                                               "KeysInEachOther",
                                                                               "FirstValueHoldsItsBound",
                                                                               "NotReproducible",
                                                                               "OutputIsTable"};
    return kNames[static_cast<std::size_t>(kind)];
}

// Carries the scanner's fault over with its key and offset. It sets neither path nor place, as the
// scan result is all it is given.
Outcome OutcomeOf(const ScanOutcome& scan) {
    Outcome outcome;
    switch (scan.fault) {
        // Returns before the copies below, so a success keeps key 0 and kNoOffset whatever the
        // scan holds.
        case ScanFault::None: return outcome;
        case ScanFault::KeyMissing: outcome.kind = OutcomeKind::KeyMissing; break;
        case ScanFault::NoQuoteAfterKey: outcome.kind = OutcomeKind::NoQuoteAfterKey; break;
        case ScanFault::MatchingQuoteMissing: outcome.kind = OutcomeKind::MatchingQuoteMissing; break;
    }
    outcome.keyIndex = scan.keyIndex;
    outcome.offset = scan.offset;
    return outcome;
}

// A refusal here has no key, offset or path; DumpFileOrThrow adds the table's path through Named.
Outcome OutcomeOf(LayoutResult layout) {
    Outcome outcome;
    switch (layout) {
        case LayoutResult::Made: break;
        case LayoutResult::QuoteInValue: outcome.kind = OutcomeKind::QuoteInValue; break;
        case LayoutResult::CrLfInValue: outcome.kind = OutcomeKind::CrLfInValue; break;
        case LayoutResult::KeysInEachOther: outcome.kind = OutcomeKind::KeysInEachOther; break;
        case LayoutResult::Message2InMessage1: outcome.kind = OutcomeKind::FirstValueHoldsItsBound; break;
        case LayoutResult::NotReproduced: outcome.kind = OutcomeKind::NotReproducible; break;
    }
    return outcome;
}

// NoMemory stays a kind of its own here, while ConvertFileOrThrow folds it into NotRead.
Outcome OutcomeOf(LoadResult loaded, const std::string& path) {
    switch (loaded) {
        case LoadResult::Loaded: break;
        case LoadResult::NotOpened: return Outcome{OutcomeKind::NotOpened, path};
        case LoadResult::NotRead: return Outcome{OutcomeKind::NotRead, path};
        case LoadResult::NoMemory: return Outcome{OutcomeKind::NoMemory, path};
    }
    return Outcome{};
}

Outcome FailureOf(const std::exception& error, const std::string& path) {
    // The cast of a pointer gives null for another type instead of throwing, and it also matches
    // classes derived from std::bad_alloc.
    const bool noMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    return Outcome{noMemory ? OutcomeKind::NoMemory : OutcomeKind::NotRead, path};
}

bool PlaceCounter::Feed(std::string_view chunk) {
    if (seen_ >= offset_) return false;
    // Only the bytes before the offset count: an LF at the offset is on its line.
    const std::size_t wanted =
        offset_ - seen_ < chunk.size() ? static_cast<std::size_t>(offset_ - seen_) : chunk.size();
    const char* at = chunk.data();
    const char* const end = at + wanted;
    while ((at = platform::FindByte(at, static_cast<std::size_t>(end - at), '\n')) != nullptr) {
        ++line_;
        // seen_ is still the offset of the chunk's first byte: after "ab", an LF that opens the
        // next chunk gives 2 + 0 + 1 = 3.
        lineStart_ = seen_ + static_cast<std::uint64_t>(at - chunk.data()) + 1;
        // Steps past the LF just found, or the search would find it again without end.
        ++at;
    }
    // Added only after the loop, which needs the old value for its line starts.
    seen_ += wanted;
    return seen_ < offset_;
}

}  // namespace strtbl
