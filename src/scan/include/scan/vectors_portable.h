// The key kernel's vector set in plain C++: 16 bytes as an array, for every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace strtbl {

// The same operations as the machine vectors, byte by byte; compilers turn
// the loops into whatever vector code the target has, and s390x and
// STRTBL_PORTABLE builds search with it.
struct PortableVectors {
    static constexpr std::size_t kWidth = 16;
    struct Vector {
        unsigned char byte[kWidth];
    };

    static Vector Load(const unsigned char* at) {
        Vector v;
        std::memcpy(v.byte, at, kWidth);
        return v;
    }
    static Vector Splat(unsigned char value) {
        Vector v;
        std::memset(v.byte, value, kWidth);
        return v;
    }
    static Vector Equal(const Vector& a, const Vector& b) {
        Vector v;
        for (std::size_t i = 0; i < kWidth; ++i) v.byte[i] = a.byte[i] == b.byte[i] ? 0xff : 0;
        return v;
    }
    static Vector And(const Vector& a, const Vector& b) {
        Vector v;
        for (std::size_t i = 0; i < kWidth; ++i) v.byte[i] = static_cast<unsigned char>(a.byte[i] & b.byte[i]);
        return v;
    }
    static Vector Or(const Vector& a, const Vector& b) {
        Vector v;
        for (std::size_t i = 0; i < kWidth; ++i) v.byte[i] = static_cast<unsigned char>(a.byte[i] | b.byte[i]);
        return v;
    }
    static Vector RunLow(unsigned char low) { return Splat(low); }
    static Vector RunCount(unsigned char count) { return Splat(count); }
    // 0xff where x - low, as an unsigned byte, is below count.
    static Vector InRun(const Vector& x, const Vector& low, const Vector& count) {
        Vector v;
        for (std::size_t i = 0; i < kWidth; ++i) {
            v.byte[i] = static_cast<unsigned char>(x.byte[i] - low.byte[i]) < count.byte[i] ? 0xff : 0;
        }
        return v;
    }
    static std::uint32_t Mask(const Vector& v) {
        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < kWidth; ++i) mask |= static_cast<std::uint32_t>(v.byte[i] & 1u) << i;
        return mask;
    }
};

}  // namespace strtbl
