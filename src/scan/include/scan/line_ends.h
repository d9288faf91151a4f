// Dropping the CR of each CR LF pair: the signature every build's kernel has, and the plain one.
#pragma once

#include <cstddef>

namespace strtbl {

// Copies in[0 .. count) to out, leaving out each CR whose next byte is an LF;
// in[count] is read as the last byte's follower and must exist. Returns the
// bytes written, at most `count`; nothing past out[count - 1] is written.
using CrLfDropper = std::size_t (*)(const char* in, std::size_t count, char* out);

// Every byte is stored; the count moves past it unless it is a CR with an LF
// after it. No branch on the text's bytes.
inline std::size_t DropCrBeforeLfPortable(const char* in, std::size_t count, char* out) {
    std::size_t written = 0;
    for (std::size_t read = 0; read < count; ++read) {
        const char byte = in[read];
        out[written] = byte;
        written += static_cast<std::size_t>(!(byte == '\r' && in[read + 1] == '\n'));
    }
    return written;
}

}  // namespace strtbl
