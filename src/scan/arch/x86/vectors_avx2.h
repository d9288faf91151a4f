// The key kernel's vector set in AVX2, for the sources compiled with -mavx2 alone.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace strtbl {

struct Avx2Vectors {
    static constexpr std::size_t kWidth = 32;
    using Vector = __m256i;

    static Vector Load(const unsigned char* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
    static Vector Splat(unsigned char value) { return _mm256_set1_epi8(static_cast<char>(value)); }
    static Vector Equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
    static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    static Vector BothEqual(Vector a, Vector x, Vector b, Vector y) { return And(Equal(a, x), Equal(b, y)); }
    // As in SSE2: signed compares after moving the run's low byte to -128.
    struct Run {
        Vector low, count;
    };
    static Run MakeRun(unsigned char low, unsigned char count) {
        return {Splat(static_cast<unsigned char>(low + 128)), Splat(static_cast<unsigned char>(count - 128))};
    }
    static Vector InRun(Vector x, const Run& run) { return _mm256_cmpgt_epi8(run.count, _mm256_sub_epi8(x, run.low)); }
    static Vector InAsciiRun(Vector x, const Run& run) { return InRun(x, run); }
    static std::uint32_t Mask(Vector v) { return static_cast<std::uint32_t>(_mm256_movemask_epi8(v)); }
};

}  // namespace strtbl
