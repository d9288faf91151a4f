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

// The temporary table, its one owner from before it exists until it replaces
// the output: on every other way out, an early return or an exception
// included, it is discarded. While it may exist, an interrupted program
// removes it too.
class TemporaryTable {
public:
    explicit TemporaryTable(const platform::OutputFileSystem& fileSystem) : fileSystem_(fileSystem) {}
    ~TemporaryTable() {
        if (created_ && !replaced_) fileSystem_.Discard(file_);
        if (armed_) fileSystem_.DisarmInterruptCleanup();
    }
    TemporaryTable(const TemporaryTable&) = delete;
    TemporaryTable& operator=(const TemporaryTable&) = delete;

    // A new file beside the output: in the same directory, so that the final
    // rename never crosses a file system. A name left by an interrupted run
    // is stepped over.
    bool Create(const std::string& outputPath) {
        const std::string prefix = outputPath + ".tmp-" + fileSystem_.RunTag() + "-";
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = prefix + std::to_string(attempt);
            // Armed before the file can exist, so that no moment is left uncovered.
            fileSystem_.ArmInterruptCleanup(candidate);
            armed_ = true;
            switch (fileSystem_.CreateNew(candidate, file_)) {
                case platform::CreateResult::Created:
                    file_.temporaryPath = std::move(candidate);
                    created_ = true;
                    return true;
                case platform::CreateResult::AlreadyExists: continue;
                case platform::CreateResult::Failed: return false;
            }
        }
        return false;
    }

    platform::PendingFile& File() { return file_; }

    bool Replace(const std::string& outputPath) {
        replaced_ = fileSystem_.Replace(file_, outputPath);
        return replaced_;
    }

private:
    const platform::OutputFileSystem& fileSystem_;
    platform::PendingFile file_;
    bool armed_ = false;
    bool created_ = false;
    bool replaced_ = false;
};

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
    try {
        TemporaryTable table(fileSystem);
        if (!table.Create(outputPath)) return WriteResult::NotOpened;
        bool written = false;
        try {
            written = WriteRecords(table.File(), records, fileSystem);
        } catch (const std::exception&) {  // no memory to gather records
            written = false;
        }
        // Closed even after a failed write: the descriptor must not leak.
        const bool closed = fileSystem.Close(table.File());
        if (!written || !closed) return WriteResult::NotWritten;
        return table.Replace(outputPath) ? WriteResult::Written : WriteResult::NotOpened;
    } catch (const std::exception&) {  // no memory for the temporary name
        return WriteResult::NotWritten;
    }
}

}  // namespace strtbl
