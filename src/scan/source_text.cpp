// Reading a file in chunks through the platform's input primitives.
#include "scan/source_text.h"

#include <exception>
#include <memory>
#include <new>

namespace strtbl {

namespace {

// Closes the file however the read ends.
class OpenInput {
public:
    OpenInput(platform::InputFile& file, const platform::InputFileSystem& fileSystem)
        : file_(file), fileSystem_(fileSystem) {}
    ~OpenInput() { fileSystem_.Close(file_); }
    OpenInput(const OpenInput&) = delete;
    OpenInput& operator=(const OpenInput&) = delete;

private:
    platform::InputFile& file_;
    const platform::InputFileSystem& fileSystem_;
};

}  // namespace

LoadResult ReadInChunks(const std::string& path, std::int64_t maxBytes, std::size_t chunkBytes,
                        const std::function<void(std::string_view)>& consume,
                        const platform::InputFileSystem& fileSystem) {
    platform::InputFile file;
    switch (fileSystem.Open(path, maxBytes, file)) {
        case platform::OpenResult::Opened: break;
        case platform::OpenResult::NotOpened: return LoadResult::NotOpened;
        case platform::OpenResult::NotRead: return LoadResult::NotRead;
    }
    const OpenInput closer(file, fileSystem);

    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[chunkBytes]);
    if (!buffer) return LoadResult::NotRead;
    std::int64_t total = 0;
    try {
        for (;;) {
            const std::int64_t got = fileSystem.Read(file, buffer.get(), chunkBytes);
            if (got < 0) return LoadResult::NotRead;
            if (got == 0) return LoadResult::Loaded;
            total += got;
            if (total > maxBytes) return LoadResult::NotRead;  // a pipe past the limit: stop now
            consume(std::string_view(buffer.get(), static_cast<std::size_t>(got)));
        }
    } catch (const std::exception&) {  // bad_alloc, length_error: the source could not be held
        return LoadResult::NotRead;
    }
}

LoadResult LoadSourceText(const std::string& path, EntryScanner& scanner, std::size_t chunkBytes,
                          const platform::InputFileSystem& fileSystem) {
    // Once the scanner is settled the rest is still read, so that a read error
    // or a pipe past the limit is reported as ever; it is just not scanned.
    return ReadInChunks(path, kMaxSourceBytes, chunkBytes,
                        [&scanner](std::string_view chunk) { scanner.Feed(chunk); }, fileSystem);
}

}  // namespace strtbl
