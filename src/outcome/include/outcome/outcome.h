// What a conversion or a dump ended with, as a value: its kind, the key and the place at fault, the file named.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dump/source_layout.h"
#include "input/read_in_chunks.h"
#include "scan/entries.h"

namespace strtbl {

// Every way a run of either program, or a task of the page, can end. The
// texts for each are made above (texts/messages.h); front ends switch on it.
enum class OutcomeKind {
    Done,
    // A file could not be opened, read or written: `path` names it.
    NotOpened,
    NotRead,
    NotWritten,
    // No memory to hold the file that `path` names, or what is made of it.
    // strtbl-dump and strtbl-check say so; strtbl's fixed messages tell it
    // as NotRead or NotWritten, as they always have.
    NoMemory,
    // The source gives no table: `keyIndex` and, where there is one, `offset`.
    KeyMissing,
    NoQuoteAfterKey,
    MatchingQuoteMissing,
    // The bytes are no string table: `path` names it.
    MalformedTable,
    // The table's values give no source text that converts back into them.
    QuoteInValue,
    CrLfInValue,
    KeysInEachOther,
    FirstValueHoldsItsBound,  // Message1's value holds the Message2 that must end it
    NotReproducible,
    // strtbl-dump's -o refused before anything was written, `path` naming it:
    // it is the table being read, by its own name or another.
    OutputIsTable,
};
constexpr std::size_t kOutcomeKindCount = static_cast<std::size_t>(OutcomeKind::OutputIsTable) + 1;

// Each kind's name, in the order above: what the page's script keys its own
// words by, so that it holds no copy of the numbers.
std::string_view NameOf(OutcomeKind kind);

// A place in a text: line and column, both from 1. PlaceCounter counts the
// column in bytes; TextPlacer (outcome/columns.h) in the unit asked of it.
struct TextPlace {
    std::uint64_t line = 1;
    std::uint64_t column = 1;
    bool operator==(const TextPlace& other) const { return line == other.line && column == other.column; }
};

struct Outcome {
    static constexpr std::uint64_t kNoOffset = ScanOutcome::kNoOffset;
    Outcome() = default;
    explicit Outcome(OutcomeKind kind_, std::string path_ = {}, std::size_t keyIndex_ = 0,
                     std::uint64_t offset_ = kNoOffset)
        : kind(kind_), path(std::move(path_)), keyIndex(keyIndex_), offset(offset_) {}

    OutcomeKind kind = OutcomeKind::Done;
    // The file the outcome names, as the user gave it; empty where it names none.
    std::string path;
    // The file at fault is standard output, which the texts name in words of their own.
    bool namesStandardOutput = false;
    // The key at fault (see ScanOutcome); 0 where no key is.
    std::size_t keyIndex = 0;
    // Where the fault lies in the source, as a byte offset; kNoOffset for none.
    std::uint64_t offset = kNoOffset;
    // The offset's line and column, for the front ends that show them: it
    // takes a second look at the source (PlaceCounter), which a failing run
    // of strtbl, whose messages name no place, does not pay for.
    std::optional<TextPlace> place;

    bool Succeeded() const { return kind == OutcomeKind::Done; }
};

Outcome OutcomeOf(const ScanOutcome& scan);
Outcome OutcomeOf(LayoutResult layout);
// The outcome of reading the file at `path`, naming it: Done when it was loaded.
Outcome OutcomeOf(LoadResult loaded, const std::string& path);

// What an exception that ended a run's work on the file at `path` means,
// naming it: std::bad_alloc is NoMemory; any other (std::length_error, a
// size beyond what this build's strings hold) NotRead.
Outcome FailureOf(const std::exception& error, const std::string& path);

// The line and column of one byte offset, counted as the text streams past
// again in chunks of any size.
class PlaceCounter {
public:
    explicit PlaceCounter(std::uint64_t offset) : offset_(offset) {}
    // Takes the next chunk; false once the offset is reached: the rest is not needed.
    bool Feed(std::string_view chunk);
    // The offset's place; an offset past the text's end is counted from its last line.
    TextPlace Place() const { return {line_, offset_ - lineStart_ + 1}; }

private:
    std::uint64_t offset_;
    std::uint64_t seen_ = 0;  // bytes fed so far
    std::uint64_t line_ = 1;  // the line of the next byte
    std::uint64_t lineStart_ = 0;  // the offset where that line starts
};

}  // namespace strtbl
