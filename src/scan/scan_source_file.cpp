// Loading the source through the scanner as it is read.
#include "scan/scan_source_file.h"

namespace strtbl {

LoadResult ScanSourceFile(const std::string& path, EntryScanner& scanner, std::size_t chunkBytes,
                          const platform::InputFileSystem& fileSystem) {
    // Once the scanner is settled the rest is still read, so that a read error
    // or a pipe past the limit is reported as ever; it is just not scanned.
    // A large value's bytes are read into its own room, not copied there.
    return ReadInChunks(
        path, kMaxSourceBytes, chunkBytes,
        [&scanner](std::string_view chunk) {
            scanner.Feed(chunk);
            return true;
        },
        fileSystem,
        [&scanner] {
            const auto [bytes, size] = scanner.PlaceForRead();
            return ReadPlace{bytes, size};
        });
}

}  // namespace strtbl
