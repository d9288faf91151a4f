// The source text: the source file's bytes in memory, with CR LF read as LF.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace strtbl {

// The largest source the signed 32-bit offsets can address.
constexpr std::int64_t kMaxSourceBytes = std::numeric_limits<std::int32_t>::max();

// The loaded bytes. There is no terminator that counts: every access is by
// an offset below `Length()`, and bytes are never read as characters.
struct SourceText {
    std::string bytes;
    std::int32_t Length() const { return static_cast<std::int32_t>(bytes.size()); }
};

// Turns each CR LF pair into one LF, in place. A lone CR stays, so CR CR LF
// becomes CR LF: only the CR directly before an LF is dropped.
void TranslateLineEnds(std::string& bytes);

enum class LoadResult {
    Loaded,
    NotOpened,  // the file is missing, unreadable or not a file
    NotRead,    // a read error, a file over kMaxSourceBytes, or no memory
};

// Reads the whole file at `path` and translates its line ends. `source` is
// replaced on success.
LoadResult LoadSourceText(const std::string& path, SourceText& source);

}  // namespace strtbl
