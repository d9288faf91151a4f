// Writing the string table through a temporary file, so a failed run never leaves a torn table.
#include "output/string_table.h"

#include <exception>

namespace strtbl {

std::array<char, 4> EncodeRecordLength(std::uint32_t length) {
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16),
            static_cast<char>(length >> 8), static_cast<char>(length)};
}

bool ReadStringTable(std::string_view table, EntryValues& values) {
    std::size_t offset = 0;
    for (std::string& value : values) {
        if (table.size() - offset < 4) return false;
        const auto* length = reinterpret_cast<const unsigned char*>(table.data() + offset);
        const std::uint64_t count = (std::uint64_t{length[0]} << 24) | (std::uint64_t{length[1]} << 16) |
                                    (std::uint64_t{length[2]} << 8) | std::uint64_t{length[3]};
        offset += 4;
        if (count > table.size() - offset) return false;
        value.assign(table.data() + offset, static_cast<std::size_t>(count));
        offset += static_cast<std::size_t>(count);
    }
    return offset == table.size();
}

namespace {

// Small records are gathered so that a typical table leaves in one write;
// a large value goes straight from its own buffer.
constexpr std::size_t kGatherLimit = 64 * 1024;

bool WriteRecords(platform::PendingFile& file, const RecordPieces& records,
                  const platform::OutputFileSystem& fileSystem) {
    std::string gathered;
    gathered.reserve(kGatherLimit);
    const auto flush = [&] {
        const bool written = gathered.empty() || fileSystem.Write(file, gathered.data(), gathered.size());
        gathered.clear();
        return written;
    };
    for (const std::vector<std::string_view>& pieces : records) {
        std::size_t size = 0;
        for (const std::string_view piece : pieces) size += piece.size();
        const auto length = EncodeRecordLength(static_cast<std::uint32_t>(size));
        gathered.append(length.data(), length.size());
        for (const std::string_view piece : pieces) {
            if (gathered.size() + piece.size() <= kGatherLimit) {
                gathered += piece;
            } else if (!flush() || !fileSystem.Write(file, piece.data(), piece.size())) {
                return false;
            }
        }
    }
    return flush();
}

// A new file beside the output: in the same directory, so that the final
// rename never crosses a file system. A name left by an interrupted run is
// stepped over.
bool CreateBeside(const std::string& outputPath, platform::PendingFile& file,
                  const platform::OutputFileSystem& fileSystem) {
    const std::string prefix = outputPath + ".tmp-" + fileSystem.RunTag() + "-";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix + std::to_string(attempt);
        switch (fileSystem.CreateNew(candidate, file)) {
            case platform::CreateResult::Created:
                file.temporaryPath = std::move(candidate);
                return true;
            case platform::CreateResult::AlreadyExists: continue;
            case platform::CreateResult::Failed: return false;
        }
    }
    return false;
}

}  // namespace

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

WriteResult WriteStringTable(const std::string& outputPath, const RecordPieces& records,
                             const platform::OutputFileSystem& fileSystem) {
    platform::PendingFile file;
    bool created = false;
    try {
        created = CreateBeside(outputPath, file, fileSystem);
    } catch (const std::exception&) {  // no memory for the temporary name
        return WriteResult::NotWritten;
    }
    if (!created) return WriteResult::NotOpened;

    bool written = false;
    try {
        written = WriteRecords(file, records, fileSystem);
    } catch (const std::exception&) {  // no memory to gather records: the file is discarded below
        written = false;
    }
    // Close even after a failed write: the descriptor must not leak.
    const bool closed = fileSystem.Close(file);
    if (!written || !closed) {
        fileSystem.Discard(file);
        return WriteResult::NotWritten;
    }
    if (!fileSystem.Replace(file, outputPath)) {
        fileSystem.Discard(file);
        return WriteResult::NotOpened;
    }
    return WriteResult::Written;
}

}  // namespace strtbl
