// Writing the string table through a temporary file, so a failed run never leaves a torn table.
#include "output/string_table.h"

#include <cstdint>
#include <exception>
#include <string>

#include "strtbl/table.h"

namespace strtbl {

std::array<char, 4> EncodeRecordLength(std::uint32_t length) {
    unsigned char bytes[4];
    strtbl_encode_length(length, bytes);
    return {static_cast<char>(bytes[0]), static_cast<char>(bytes[1]), static_cast<char>(bytes[2]),
            static_cast<char>(bytes[3])};
}

bool TableParts(const RecordPieces& records, RecordLengths& lengths, std::vector<std::string_view>& parts) {
    parts.clear();
    for (std::size_t record = 0; record < records.size(); ++record) {
        // Summed in 64 bits: a 32-bit size_t would wrap before the test.
        std::uint64_t size = 0;
        for (const std::string_view piece : records[record]) size += piece.size();
        if (size > UINT32_MAX) return false;  // no length field holds it
        lengths[record] = EncodeRecordLength(static_cast<std::uint32_t>(size));
        parts.emplace_back(lengths[record].data(), lengths[record].size());
        for (const std::string_view piece : records[record]) {
            if (!piece.empty()) parts.push_back(piece);
        }
    }
    return true;
}

namespace {

// A temporary name of fixed length in the output's directory, whatever the
// output's own name is: an output name as long as the file system allows
// still leaves room for it. The run's tag, hashed to a fixed width (FNV-1a),
// keeps concurrent runs apart; the attempt steps over a name already taken.
std::string TemporaryName(const std::string& outputPath, const std::string& runTag, unsigned attempt) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char byte : runTag) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x100000001b3u;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::size_t last = outputPath.find_last_of(platform::HostPathRules().separators);
    std::string name = last == std::string::npos ? std::string() : outputPath.substr(0, last + 1);
    name += ".strtbl-";
    for (int shift = 60; shift >= 0; shift -= 4) name += kDigits[(hash >> shift) & 0xf];
    name += '-';
    name += kDigits[attempt / 10 % 10];
    name += kDigits[attempt % 10];
    return name;
}

// Small records are gathered so that a typical table leaves in one write;
// a large value goes straight from its own buffer.
constexpr std::size_t kGatherLimit = std::size_t{64} * 1024;

bool WriteRecords(platform::PendingFile& file, const RecordPieces& records,
                  const platform::OutputFileSystem& fileSystem) {
    RecordLengths lengths;
    std::vector<std::string_view> parts;
    if (!TableParts(records, lengths, parts)) return false;
    std::string gathered;
    gathered.reserve(kGatherLimit);
    const auto flush = [&] {
        const bool written =
            gathered.empty() || fileSystem.Write(fileSystem.context, file, gathered.data(), gathered.size());
        gathered.clear();
        return written;
    };
    for (const std::string_view part : parts) {
        if (gathered.size() + part.size() <= kGatherLimit) {
            gathered += part;
        } else if (!flush() || !fileSystem.Write(fileSystem.context, file, part.data(), part.size())) {
            return false;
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
        if (created_ && !replaced_) fileSystem_.Discard(fileSystem_.context, file_);
        if (armed_) fileSystem_.DisarmInterruptCleanup(fileSystem_.context);
    }
    TemporaryTable(const TemporaryTable&) = delete;
    TemporaryTable& operator=(const TemporaryTable&) = delete;

    // A new file beside the output: in the same directory, so that the final
    // rename never crosses a file system. A name left by an interrupted run
    // is stepped over.
    bool Create(const std::string& outputPath) {
        const std::string runTag = fileSystem_.RunTag(fileSystem_.context);
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = TemporaryName(outputPath, runTag, attempt);
            // Armed before the file can exist, so that no moment is left uncovered.
            fileSystem_.ArmInterruptCleanup(fileSystem_.context, candidate);
            armed_ = true;
            switch (fileSystem_.CreateNew(fileSystem_.context, candidate, file_)) {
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

    platform::ReplaceResult Replace(const std::string& outputPath) {
        const platform::ReplaceResult result = fileSystem_.Replace(fileSystem_.context, file_, outputPath);
        replaced_ = result == platform::ReplaceResult::Replaced;
        return result;
    }

private:
    const platform::OutputFileSystem& fileSystem_;
    platform::PendingFile file_;
    bool armed_ = false;
    bool created_ = false;
    bool replaced_ = false;
};

// A FIFO or a device at the output is written as it stands: replacing it
// would put a file in the place of a device node (/dev/null, say) and leave
// a reader waiting on the FIFO with nothing.
template <typename Fill>
WriteResult WriteInPlace(const std::string& outputPath, const platform::OutputFileSystem& fileSystem,
                         const Fill& fill) {
    platform::PendingFile file;
    if (!fileSystem.OpenInPlace(fileSystem.context, outputPath, file)) return WriteResult::NotOpened;
    bool written = false;
    try {
        written = fill(file);
    } catch (const std::exception&) {  // no memory to gather records
    }
    // Closed even after a failed write: the descriptor must not leak.
    const bool closed = fileSystem.Close(fileSystem.context, file);
    return written && closed ? WriteResult::Written : WriteResult::NotWritten;
}

// The temporary file's whole life, for any contents that `fill` writes.
template <typename Fill>
WriteResult ReplaceWithNewFile(const std::string& outputPath, const platform::OutputFileSystem& fileSystem,
                               const Fill& fill) {
    try {
        switch (fileSystem.Examine(fileSystem.context, outputPath)) {
            case platform::OutputTarget::Replaceable: break;
            case platform::OutputTarget::Device: return WriteInPlace(outputPath, fileSystem, fill);
            case platform::OutputTarget::Refused: return WriteResult::NotOpened;
        }
        // A file the user may not write is never replaced, as opening it for
        // writing would fail; checked before any file is made.
        if (!fileSystem.MayReplace(fileSystem.context, outputPath)) return WriteResult::NotOpened;
        TemporaryTable table(fileSystem);
        if (!table.Create(outputPath)) return WriteResult::NotOpened;
        // The table's owner and permissions (the replaced file's, or a new
        // file's), set before any byte is in it: until then it is open to no
        // one else.
        fileSystem.KeepIdentity(fileSystem.context, outputPath, table.File());
        // An exception from `fill` (no memory to gather records) leaves
        // through the table's owner, which discards the file.
        const bool written = fill(table.File());
        // Closed even after a failed write: the descriptor must not leak.
        const bool closed = fileSystem.Close(fileSystem.context, table.File());
        if (!written || !closed) return WriteResult::NotWritten;
        switch (table.Replace(outputPath)) {
            case platform::ReplaceResult::Replaced: return WriteResult::Written;
            case platform::ReplaceResult::Refused: return WriteResult::NotOpened;
            // The table was written; another program kept it from its place.
            case platform::ReplaceResult::StillInUse: return WriteResult::NotWritten;
        }
        return WriteResult::NotWritten;  // not reached: every result is handled
    } catch (const std::exception&) {  // no memory for the temporary name or the records
        return WriteResult::NotWritten;
    }
}

}  // namespace

WriteResult WriteStringTable(const std::string& outputPath, const RecordPieces& records,
                             const platform::OutputFileSystem& fileSystem) {
    return ReplaceWithNewFile(outputPath, fileSystem,
                              [&](platform::PendingFile& file) { return WriteRecords(file, records, fileSystem); });
}

WriteResult WriteWholeFile(const std::string& outputPath, std::string_view bytes,
                           const platform::OutputFileSystem& fileSystem) {
    return ReplaceWithNewFile(outputPath, fileSystem, [&](platform::PendingFile& file) {
        return bytes.empty() || fileSystem.Write(fileSystem.context, file, bytes.data(), bytes.size());
    });
}

}  // namespace strtbl
