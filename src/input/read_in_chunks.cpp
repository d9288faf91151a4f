// Reading a file in chunks through the platform's input primitives, with the rules for what is read.
#include "input/read_in_chunks.h"

#include <exception>
#include <new>

namespace strtbl {

namespace {

// Closes the file however the read ends.
class OpenInput {
public:
    OpenInput(platform::InputFile& file, const platform::InputFileSystem& fileSystem)
        : file_(file), fileSystem_(fileSystem) {}
    ~OpenInput() { fileSystem_.Close(fileSystem_.context, file_); }
    OpenInput(const OpenInput&) = delete;
    OpenInput& operator=(const OpenInput&) = delete;

private:
    platform::InputFile& file_;
    const platform::InputFileSystem& fileSystem_;
};

// The chunk buffer, starting at a page boundary. A read into a buffer that
// starts a few bytes past one (where a plain allocation of a megabyte puts
// it: after the allocator's header) runs several times slower on some CPUs,
// whose kernel copy into such a destination is slow.
class ChunkBuffer {
public:
    explicit ChunkBuffer(std::size_t bytes)
        : alignment_(platform::PageBytes()),
          bytes_(static_cast<char*>(::operator new[](bytes, std::align_val_t{alignment_}, std::nothrow))) {}
    ~ChunkBuffer() {
        if (bytes_ != nullptr) ::operator delete[](bytes_, std::align_val_t{alignment_});
    }
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;

    explicit operator bool() const { return bytes_ != nullptr; }
    char* get() const { return bytes_; }

private:
    std::size_t alignment_;
    char* bytes_;
};

}  // namespace

LoadResult ReadInChunks(const std::string& path, std::int64_t maxBytes, std::size_t chunkBytes,
                        const std::function<bool(std::string_view)>& consume,
                        const platform::InputFileSystem& fileSystem, const std::function<ReadPlace()>& place) {
    platform::InputFile file;
    if (!fileSystem.Open(fileSystem.context, path, file)) return LoadResult::NotOpened;
    const OpenInput closer(file, fileSystem);
    switch (file.kind) {
        case platform::FileKind::Directory: return LoadResult::NotOpened;
        case platform::FileKind::Unknown: return LoadResult::NotRead;  // what it is could not be learned
        case platform::FileKind::Regular:
            if (file.size > maxBytes) return LoadResult::NotRead;  // refused before any of it is read
            break;
        case platform::FileKind::Stream: break;  // a pipe, a FIFO, a device: its size shows as it is read
    }

    const ChunkBuffer buffer(chunkBytes);
    if (!buffer) return LoadResult::NoMemory;
    std::int64_t total = 0;
    try {
        for (;;) {
            char* into = buffer.get();
            std::size_t room = chunkBytes;
            if (place) {
                const ReadPlace placed = place();
                if (placed.size > 0) {
                    into = placed.bytes;
                    room = placed.size < chunkBytes ? placed.size : chunkBytes;
                }
            }
            const std::int64_t got = fileSystem.Read(fileSystem.context, file, into, room);
            if (got < 0) return LoadResult::NotRead;
            if (got == 0) return LoadResult::Loaded;
            total += got;
            if (total > maxBytes) return LoadResult::NotRead;  // a pipe past the limit: stop now
            if (!consume(std::string_view(into, static_cast<std::size_t>(got)))) return LoadResult::Loaded;
        }
    } catch (const std::bad_alloc&) {
        return LoadResult::NoMemory;
    } catch (const std::exception&) {  // length_error: more than this build can hold at all
        return LoadResult::NotRead;
    }
}

}  // namespace strtbl
