// Dropping the CR of each CR LF pair: the signature every build's kernel has, and the plain one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/vectors_portable.h"

namespace strtbl {

// Copies in[0 .. count) to out, leaving out each CR whose next byte is an LF;
// in[count] is read as the last byte's follower and must exist. Returns the
// bytes written, at most `count`; nothing past out[count - 1] is written.
using CrLfDropper = std::size_t (*)(const char* in, std::size_t count, char* out);

// Eight bytes without a CR are copied as one word. Otherwise every byte is
// stored, and the count moves past it unless it is a CR with an LF after it:
// no branch on the text's bytes there.
inline std::size_t DropCrBeforeLfPortable(const char* in, std::size_t count, char* out) {
    constexpr std::uint64_t kCarriageReturns = PortableVectors::kOnes * '\r';
    std::size_t written = 0;
    std::size_t read = 0;
    const auto one = [&](std::size_t at) {
        const char byte = in[at];
        out[written] = byte;
        written += static_cast<std::size_t>(!(byte == '\r' && in[at + 1] == '\n'));
    };
    while (read + 8 <= count) {
        std::uint64_t word;
        std::memcpy(&word, in + read, 8);
        if (PortableVectors::ZeroBytes(word ^ kCarriageReturns) == 0) {
            std::memcpy(out + written, &word, 8);
            written += 8;
            read += 8;
            continue;
        }
        for (const std::size_t end = read + 8; read < end; ++read) one(read);
    }
    for (; read < count; ++read) one(read);
    return written;
}

}  // namespace strtbl
