// The kernels of an x86 build: AVX2 where the build has it and the CPU runs it, then SSE2, then portable.
#pragma once

#include <cpuid.h>

#include <cstdint>
#include <vector>

#include "scan/vectors_portable.h"
#include "vectors_sse2.h"

namespace strtbl {

// The AVX2 key kernel, from the one source compiled with -mavx2
// (src/scan/arch/x86/key_kernel_avx2.cpp); nullptr where the build leaves it
// out. The SSSE3 CR LF dropper, from the one source compiled with -mssse3
// (src/scan/arch/x86/crlf_ssse3.cpp), in every x86 build.
template <class KeyList>
KeyKernel<KeyList> Avx2KeyKernel();
CrLfDropper Ssse3CrLfDropper();

// What the CPU and the system say, as CPUID and XGETBV report it.
struct X86Features {
    bool ssse3 = false;
    bool avx2 = false;
    // The system saves the 256-bit registers across a switch of threads
    // (XCR0 has the SSE and AVX state): without that, AVX2 code corrupts them.
    bool systemSavesAvx = false;
};

// Which kernels this build takes on a CPU with `cpu`, decided here alone.
struct X86KernelChoice {
    bool avx2Keys = false;
    bool ssse3Dropper = false;
};

constexpr X86KernelChoice ChooseX86Kernels(const X86Features& cpu, bool buildHasAvx2) {
    return {buildHasAvx2 && cpu.avx2 && cpu.systemSavesAvx, cpu.ssse3};
}

inline X86Features HostX86Features() {
    X86Features features;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return features;
    features.ssse3 = (ecx >> 9 & 1u) != 0;
    const bool osxsave = (ecx >> 27 & 1u) != 0;
    const bool avx = (ecx >> 28 & 1u) != 0;
    if (osxsave && avx) {
        unsigned low = 0, high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        features.systemSavesAvx = (low & 0x6u) == 0x6u;
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) features.avx2 = (ebx >> 5 & 1u) != 0;
    return features;
}

template <class KeyList>
std::vector<NamedKeyKernel<KeyList>> AvailableKeyKernels() {
    std::vector<NamedKeyKernel<KeyList>> kernels;
    const KeyKernel<KeyList> avx2 = Avx2KeyKernel<KeyList>();
    if (ChooseX86Kernels(HostX86Features(), avx2 != nullptr).avx2Keys) kernels.push_back({"AVX2", avx2});
    kernels.push_back({"SSE2", &FindWantedKeyEnd<Sse2Vectors, KeyList>});
    kernels.push_back({"portable", &FindWantedKeyEnd<PortableVectors, KeyList>});
    return kernels;
}

inline std::vector<NamedCrLfDropper> AvailableCrLfDroppers() {
    std::vector<NamedCrLfDropper> droppers;
    if (ChooseX86Kernels(HostX86Features(), false).ssse3Dropper) droppers.push_back({"SSSE3", Ssse3CrLfDropper()});
    droppers.push_back({"portable", &DropCrBeforeLfPortable});
    return droppers;
}

}  // namespace strtbl
