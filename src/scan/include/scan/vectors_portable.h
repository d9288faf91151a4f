// The key kernel's vector set in plain C++: 16 bytes as two 64-bit words, for every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace strtbl {

// The same operations as the machine vectors, eight bytes per word
// operation: s390x and STRTBL_PORTABLE builds search with it. A comparison
// result holds 0x80 in each byte that passed and 0x00 elsewhere; only that
// top bit counts, so Splat(0xff) passes everywhere. Lane i is byte i of the
// loaded bytes on every machine: each word is read least significant byte
// first (one load, byte-reversed where the machine is big-endian).
struct PortableVectors {
    static constexpr std::size_t kWidth = 16;
    struct Vector {
        std::uint64_t word[2];
    };

    static constexpr std::uint64_t kOnes = 0x0101010101010101u;
    static constexpr std::uint64_t kHigh = 0x8080808080808080u;
    static constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fu;

    static constexpr bool kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
    static std::uint64_t LoadWord(const unsigned char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        return kBigEndian ? __builtin_bswap64(word) : word;
    }
    // 0x80 in each byte of `x` that is zero, exactly: no carry crosses a byte.
    static std::uint64_t ZeroBytes(std::uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); }
    // a - b in each byte, modulo 256, without borrows between bytes.
    static std::uint64_t SubtractBytes(std::uint64_t a, std::uint64_t b) {
        return ((a | kHigh) - (b & kLow7)) ^ ((a ^ ~b) & kHigh);
    }
    // 0x80 in each byte where a < b as unsigned bytes: the borrow out of a - b.
    static std::uint64_t BelowBytes(std::uint64_t a, std::uint64_t b) {
        return ((~a & b) | (~(a ^ b) & SubtractBytes(a, b))) & kHigh;
    }
    // The top bit of each byte, byte i to bit i: a multiply gathers the eight
    // bits into the top byte, where no carry reaches them.
    static std::uint32_t TopBits(std::uint64_t x) {
        return static_cast<std::uint32_t>((((x & kHigh) >> 7) * 0x0102040810204080u) >> 56);
    }

    static Vector Load(const unsigned char* at) { return {{LoadWord(at), LoadWord(at + 8)}}; }
    static Vector Splat(unsigned char value) { return {{kOnes * value, kOnes * value}}; }
    static Vector Equal(const Vector& a, const Vector& b) {
        return {{ZeroBytes(a.word[0] ^ b.word[0]), ZeroBytes(a.word[1] ^ b.word[1])}};
    }
    static Vector And(const Vector& a, const Vector& b) { return {{a.word[0] & b.word[0], a.word[1] & b.word[1]}}; }
    static Vector Or(const Vector& a, const Vector& b) { return {{a.word[0] | b.word[0], a.word[1] | b.word[1]}}; }
    // Where a equals x and b equals y: one zero test of both differences.
    static Vector BothEqual(const Vector& a, const Vector& x, const Vector& b, const Vector& y) {
        return {{ZeroBytes((a.word[0] ^ x.word[0]) | (b.word[0] ^ y.word[0])),
                 ZeroBytes((a.word[1] ^ x.word[1]) | (b.word[1] ^ y.word[1]))}};
    }
    // A run of bytes [low, low + count). One that ends at 0x80 or below (the
    // digits and letters keys end in) is tested by InAsciiRun with two
    // additions: the seven low bits plus 0x80 - low carry into the top bit
    // exactly where the byte is at least low, and likewise for the run's end.
    // InRun serves any run.
    struct Run {
        std::uint64_t fromLow, fromEnd;  // for a run that ends at 0x80 or below: 0x80 - low, 0x80 - (low + count)
        std::uint64_t low, count;
    };
    static Run MakeRun(unsigned char low, unsigned char count) {
        const bool ascii = low + count <= 0x80;
        return {ascii ? kOnes * (0x80u - low) : 0, ascii ? kOnes * (0x80u - low - count) : 0, kOnes * low,
                kOnes * count};
    }
    static std::uint64_t InAsciiRunWord(std::uint64_t x, const Run& run) {
        const std::uint64_t low7 = x & kLow7;
        return (low7 + run.fromLow) & ~(low7 + run.fromEnd) & ~x & kHigh;
    }
    // 0x80 where x - low, as an unsigned byte, is below count.
    static Vector InRun(const Vector& x, const Run& run) {
        return {{BelowBytes(SubtractBytes(x.word[0], run.low), run.count),
                 BelowBytes(SubtractBytes(x.word[1], run.low), run.count)}};
    }
    static Vector InAsciiRun(const Vector& x, const Run& run) {
        return {{InAsciiRunWord(x.word[0], run), InAsciiRunWord(x.word[1], run)}};
    }
    static std::uint32_t Mask(const Vector& v) { return TopBits(v.word[0]) | TopBits(v.word[1]) << 8; }
};

}  // namespace strtbl
