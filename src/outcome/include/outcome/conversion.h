// A conversion as typed outcomes: the source's chunks in, an outcome and the table's pieces out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "outcome/outcome.h"
#include "output/string_table.h"
#include "scan/entries.h"

namespace strtbl {

// The scan of one source, fed in chunks of any size. Pure: no file is touched.
// Allocation failure escapes as std::bad_alloc, from Feed and Finish alike.
class Conversion {
public:
    // `announcedBytes`, where the size is known before the first chunk (a
    // file the page was given), refuses a source larger than strtbl reads
    // before any byte of it is taken.
    explicit Conversion(std::uint64_t announcedBytes = 0);

    // Takes the next chunk; true once the outcome is settled and the rest of
    // the source cannot change it.
    bool Feed(std::string_view chunk);
    // The scanner, for a reader that reads straight into a value's own room
    // (ScanSourceFile).
    EntryScanner& Scanner() { return scanner_; }
    // After the last chunk: the outcome, and on success the values.
    Outcome Finish();
    const ScannedValues& Values() const { return values_; }
    ScannedValues TakeValues() { return std::move(values_); }

private:
    EntryScanner scanner_;
    ScannedValues values_;
    std::uint64_t fedBytes_ = 0;
    bool tooLarge_ = false;
};

// Each key's value as the writer takes it: the pieces it is held in, in the
// records' order. A value several keys share is one set of pieces.
RecordPieces PiecesOf(const ScannedValues& values);
RecordPieces PiecesOf(const EntryValues& values);

// strtbl's run: converts the source file at `sourcePath` into its string
// table file beside it. The outcome names the file at fault as the user
// gave it: the source, or the table's path made from it.
Outcome ConvertFile(const std::string& sourcePath);

}  // namespace strtbl
