// The kernels of an x86 build: AVX2 where the build has it and the CPU runs it, then SSE2, then portable.
#pragma once

#include <vector>

#include "vectors_sse2.h"
#include "scan/vectors_portable.h"

namespace strtbl {

// The AVX2 kernels, from the one source compiled with -mavx2
// (src/scan/arch/x86/vectors_avx2.cpp); nullptr where the build leaves them out.
template <class KeyList>
KeyKernel<KeyList> Avx2KeyKernel();
CrLfDropper Avx2CrLfDropper();

inline bool CpuRunsAvx2() { return __builtin_cpu_supports("avx2") != 0; }

template <class KeyList>
std::vector<NamedKeyKernel<KeyList>> AvailableKeyKernels() {
    std::vector<NamedKeyKernel<KeyList>> kernels;
    const KeyKernel<KeyList> avx2 = Avx2KeyKernel<KeyList>();
    if (avx2 != nullptr && CpuRunsAvx2()) kernels.push_back({"AVX2", avx2});
    kernels.push_back({"SSE2", &FindWantedKeyEnd<Sse2Vectors, KeyList>});
    kernels.push_back({"portable", &FindWantedKeyEnd<PortableVectors, KeyList>});
    return kernels;
}

inline std::vector<NamedCrLfDropper> AvailableCrLfDroppers() {
    std::vector<NamedCrLfDropper> droppers;
    const CrLfDropper avx2 = Avx2CrLfDropper();
    if (avx2 != nullptr && CpuRunsAvx2()) droppers.push_back({"AVX2", avx2});
    droppers.push_back({"portable", &DropCrBeforeLfPortable});
    return droppers;
}

}  // namespace strtbl
