// Loading the source file whole, and reading CR LF pairs as LF.
#include "scan/source_text.h"

#include <cstring>

#include "platform/platform.h"

namespace strtbl {

void TranslateLineEnds(std::string& bytes) {
    char* const begin = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t read = 0;
    std::size_t written = 0;
    while (read < size) {
        // Copy up to the next CR in one piece; most text has few of them.
        const void* cr = std::memchr(begin + read, '\r', size - read);
        const std::size_t runEnd =
            cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - begin) : size;
        if (written != read) std::memmove(begin + written, begin + read, runEnd - read);
        written += runEnd - read;
        read = runEnd;
        if (read == size) break;
        // begin[read] is a CR: keep it unless an LF follows.
        if (read + 1 < size && begin[read + 1] == '\n') {
            begin[written++] = '\n';
            read += 2;
        } else {
            begin[written++] = '\r';
            read += 1;
        }
    }
    bytes.resize(written);
}

LoadResult LoadSourceText(const std::string& path, SourceText& source) {
    switch (platform::ReadWholeFile(path, kMaxSourceBytes, source.bytes)) {
        case platform::ReadResult::Read: break;
        case platform::ReadResult::NotOpened: return LoadResult::NotOpened;
        case platform::ReadResult::NotRead: return LoadResult::NotRead;
    }
    return LoadResult::Loaded;
}

}  // namespace strtbl
