// The key kernel's vector set in NEON (128-bit), the baseline of every aarch64 CPU.
#pragma once

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

#include "scan/vectors_portable.h"

namespace strtbl {

// Lane i is byte i of the 64-bit word that holds it, as on every aarch64 Linux.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the NEON set reads lanes as a little-endian machine");

struct NeonVectors {
    static constexpr std::size_t kWidth = 16;
    using Vector = uint8x16_t;

    static Vector Load(const unsigned char* at) { return vld1q_u8(at); }
    static Vector Splat(unsigned char value) { return vdupq_n_u8(value); }
    static Vector Equal(Vector a, Vector b) { return vceqq_u8(a, b); }
    static Vector And(Vector a, Vector b) { return vandq_u8(a, b); }
    static Vector Or(Vector a, Vector b) { return vorrq_u8(a, b); }
    static Vector BothEqual(Vector a, Vector x, Vector b, Vector y) { return And(Equal(a, x), Equal(b, y)); }
    // Unsigned compares exist here: x - low below count, as unsigned bytes.
    struct Run {
        Vector low, count;
    };
    static Run MakeRun(unsigned char low, unsigned char count) { return {Splat(low), Splat(count)}; }
    static Vector InRun(Vector x, const Run& run) { return vcltq_u8(vsubq_u8(x, run.low), run.count); }
    static Vector InAsciiRun(Vector x, const Run& run) { return InRun(x, run); }
    // NEON has no movemask. Each half of the vector is moved to a 64-bit
    // register and its top bits gathered by the portable set's multiply: two
    // moves and a few integer steps on any core, and fast under qemu, which
    // emulates a reduction across lanes one lane at a time.
    static std::uint32_t Mask(Vector v) {
        const uint64x2_t words = vreinterpretq_u64_u8(v);
        const std::uint32_t low = PortableVectors::TopBits(vgetq_lane_u64(words, 0));
        const std::uint32_t high = PortableVectors::TopBits(vgetq_lane_u64(words, 1));
        return low | high << 8;
    }
};

}  // namespace strtbl
