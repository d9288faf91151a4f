// The key kernel's vector set in WebAssembly SIMD (128-bit), for the browser build.
#pragma once

#include <wasm_simd128.h>

#include <cstddef>
#include <cstdint>

namespace strtbl {

struct WasmVectors {
    static constexpr std::size_t kWidth = 16;
    using Vector = v128_t;

    static Vector Load(const unsigned char* at) { return wasm_v128_load(at); }
    static Vector Splat(unsigned char value) { return wasm_u8x16_splat(value); }
    static Vector Equal(Vector a, Vector b) { return wasm_i8x16_eq(a, b); }
    static Vector And(Vector a, Vector b) { return wasm_v128_and(a, b); }
    static Vector Or(Vector a, Vector b) { return wasm_v128_or(a, b); }
    static Vector BothEqual(Vector a, Vector x, Vector b, Vector y) { return And(Equal(a, x), Equal(b, y)); }
    // Unsigned compares exist here: x - low below count, as unsigned bytes.
    struct Run {
        Vector low, count;
    };
    static Run MakeRun(unsigned char low, unsigned char count) { return {Splat(low), Splat(count)}; }
    static Vector InRun(Vector x, const Run& run) { return wasm_u8x16_lt(wasm_i8x16_sub(x, run.low), run.count); }
    static Vector InAsciiRun(Vector x, const Run& run) { return InRun(x, run); }
    static std::uint32_t Mask(Vector v) { return static_cast<std::uint32_t>(wasm_i8x16_bitmask(v)); }
};

}  // namespace strtbl
