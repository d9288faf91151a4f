// The key kernel's vector set in SSE2, the baseline of every x86 build, 32-bit ones included.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace strtbl {

struct Sse2Vectors {
    static constexpr std::size_t kWidth = 16;
    using Vector = __m128i;

    static Vector Load(const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
    static Vector Splat(unsigned char value) { return _mm_set1_epi8(static_cast<char>(value)); }
    static Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
    static Vector BothEqual(Vector a, Vector x, Vector b, Vector y) { return And(Equal(a, x), Equal(b, y)); }
    // SSE2 compares signed bytes: x - (low + 128) below count - 128, as
    // signed bytes, is x - low below count as unsigned ones.
    struct Run {
        Vector low, count;
    };
    static Run MakeRun(unsigned char low, unsigned char count) {
        return {Splat(static_cast<unsigned char>(low + 128)), Splat(static_cast<unsigned char>(count - 128))};
    }
    static Vector InRun(Vector x, const Run& run) { return _mm_cmplt_epi8(_mm_sub_epi8(x, run.low), run.count); }
    static Vector InAsciiRun(Vector x, const Run& run) { return InRun(x, run); }
    static std::uint32_t Mask(Vector v) { return static_cast<std::uint32_t>(_mm_movemask_epi8(v)); }
};

}  // namespace strtbl
