// The source text: the source file's bytes in memory, with CR LF read as LF.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace strtbl {

// The largest source the signed 32-bit offsets can address.
constexpr std::int64_t kMaxSourceBytes = std::numeric_limits<std::int32_t>::max();

// The source file's bytes, exactly as read. There is no terminator that
// counts: every access is by an offset below `Length()`, and bytes are never
// read as characters.
//
// The source is read as text, each CR LF pair standing for one LF, but the
// pairs are only translated inside the values taken from it: no key and no
// quote holds a CR or an LF, so the raw bytes give the same entries in the same
// order as the translated ones, and the large text needs no second pass.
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

// Reads the whole file at `path`. `source` is replaced on success.
LoadResult LoadSourceText(const std::string& path, SourceText& source);

}  // namespace strtbl
