// Writing the string table through a temporary file, so a failed run never leaves a torn table.
#include "output/string_table.h"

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

bool WriteRecords(platform::PendingFile& file, const EntryValues& values,
                  const platform::OutputFileSystem& fileSystem) {
    std::string gathered;
    const auto flush = [&] {
        const bool written = gathered.empty() || fileSystem.Write(file, gathered.data(), gathered.size());
        gathered.clear();
        return written;
    };
    for (const std::string& value : values) {
        // Values come from a source of at most 2^31 - 1 bytes, so the count fits.
        const auto length = EncodeRecordLength(static_cast<std::uint32_t>(value.size()));
        gathered.append(length.data(), length.size());
        if (gathered.size() + value.size() <= kGatherLimit) {
            gathered += value;
        } else if (!flush() || !fileSystem.Write(file, value.data(), value.size())) {
            return false;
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

WriteResult WriteStringTable(const std::string& outputPath, const EntryValues& values,
                             const platform::OutputFileSystem& fileSystem) {
    platform::PendingFile file;
    if (!CreateBeside(outputPath, file, fileSystem)) return WriteResult::NotOpened;

    const bool written = WriteRecords(file, values, fileSystem);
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
