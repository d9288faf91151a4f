// The order of a conversion: output path, read and scan in one pass, write.
#include "outcome/conversion.h"

#include <exception>

#include "input/read_in_chunks.h"
#include "output/output_path.h"
#include "platform/platform.h"
#include "scan/scan_source_file.h"

namespace strtbl {

Conversion::Conversion(std::uint64_t announcedBytes)
    : tooLarge_(announcedBytes > static_cast<std::uint64_t>(kMaxSourceBytes)) {}

bool Conversion::Feed(std::string_view chunk) {
    fedBytes_ += chunk.size();
    tooLarge_ = tooLarge_ || fedBytes_ > static_cast<std::uint64_t>(kMaxSourceBytes);
    if (tooLarge_) return true;
    scanner_.Feed(chunk);
    return scanner_.Settled();
}

Outcome Conversion::Finish() {
    if (tooLarge_) return Outcome{OutcomeKind::NotRead};
    return OutcomeOf(scanner_.Finish(values_));
}

RecordPieces PiecesOf(const EntryValues& values) {
    RecordPieces records;
    for (std::size_t key = 0; key < kEntryCount; ++key) records[key].push_back(values[key]);
    return records;
}

RecordPieces PiecesOf(const ScannedValues& values) {
    RecordPieces records;
    for (std::size_t key = 0; key < kEntryCount; ++key) records[key] = values[key].Pieces();
    return records;
}

namespace {

Outcome Failed(OutcomeKind kind, const std::string& path) { return Outcome{kind, path}; }

Outcome ConvertFileOrThrow(const std::string& sourcePath) {
    // Derived before anything is opened; it cannot fail.
    const std::string outputPath = MakeOutputPath(sourcePath, platform::HostPathRules());

    RecordPieces records;
    {
        Conversion conversion;
        switch (ScanSourceFile(sourcePath, conversion.Scanner())) {
            case LoadResult::Loaded: break;
            case LoadResult::NotOpened: return Failed(OutcomeKind::NotOpened, sourcePath);
            // strtbl's fixed messages have no word for memory: a source it
            // could not hold has always been one it could not read.
            case LoadResult::NotRead:
            case LoadResult::NoMemory: return Failed(OutcomeKind::NotRead, sourcePath);
        }
        Outcome outcome = conversion.Finish();
        if (!outcome.Succeeded()) return outcome;

        // The table would take the source's place: the source must survive.
        if (platform::IsSameFile(sourcePath, outputPath)) return Failed(OutcomeKind::NotOpened, outputPath);
        try {
            records = PiecesOf(conversion.Values());
        } catch (const std::exception&) {  // no memory even for the list of pieces
            return Failed(OutcomeKind::NotWritten, outputPath);
        }
        // The pieces point into the values: they must outlive the write.
        switch (WriteStringTable(outputPath, records)) {
            case WriteResult::Written: return Outcome{};
            case WriteResult::NotOpened: return Failed(OutcomeKind::NotOpened, outputPath);
            case WriteResult::NotWritten: return Failed(OutcomeKind::NotWritten, outputPath);
        }
    }
    return Failed(OutcomeKind::NotWritten, outputPath);  // not reached: every result is handled
}

}  // namespace

Outcome ConvertFile(const std::string& sourcePath) {
    try {
        return ConvertFileOrThrow(sourcePath);
    } catch (const std::exception&) {  // no memory for a copy of a path
        return Failed(OutcomeKind::NotRead, sourcePath);
    }
}

}  // namespace strtbl
