// The order of one run: output path, load and extract in one pass, write.
#include "run/conversion.h"

#include <exception>

#include "output/output_path.h"
#include "output/string_table.h"
#include "platform/platform.h"
#include "scan/entries.h"
#include "scan/scan_source_file.h"

namespace strtbl {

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

std::optional<Message> ConvertFile(const std::string& sourcePath) {
    // Derived before anything is opened; it cannot fail.
    const std::string outputPath = MakeOutputPath(sourcePath, platform::HostPathRules());

    ScannedValues values;
    {
        EntryScanner scanner;
        switch (ScanSourceFile(sourcePath, scanner)) {
            case LoadResult::Loaded: break;
            case LoadResult::NotOpened: return Message{kNotOpenedMessage, sourcePath};
            case LoadResult::NotRead: return Message{kNotReadMessage, sourcePath};
        }
        const ScanOutcome outcome = scanner.Finish(values);
        if (!outcome.Succeeded()) return Message{ScanFaultMessage(outcome), {}};
    }  // the source file is closed and its chunk buffer released before the output is opened

    // The table would take the source's place: the source must survive.
    if (platform::IsSameFile(sourcePath, outputPath)) return Message{kNotOpenedMessage, outputPath};

    RecordPieces records;
    try {
        records = PiecesOf(values);
    } catch (const std::exception&) {  // no memory even for the list of pieces
        return Message{kNotWrittenMessage, outputPath};
    }
    switch (WriteStringTable(outputPath, records)) {
        case WriteResult::Written: return std::nullopt;
        case WriteResult::NotOpened: return Message{kNotOpenedMessage, outputPath};
        case WriteResult::NotWritten: return Message{kNotWrittenMessage, outputPath};
    }
    return Message{kNotWrittenMessage, outputPath};  // not reached: every result is handled
}

}  // namespace strtbl
