// Which kernels an x86 build takes, from the CPU's features: one decision, checked case by case.
#include <gtest/gtest.h>

#include <string>

#include "scan/entry_keys.h"
#include "scan/kernels.h"

namespace strtbl {
namespace {

TEST(X86Dispatch, TakesEachKernelOnlyWhereTheCpuTheSystemAndTheBuildAllAllowIt) {
    struct Case {
        const char* name;
        X86Features cpu;
        bool buildHasAvx2;
        bool avx2Keys;
        bool ssse3Dropper;
    };
    const Case cases[] = {
        {"SSE2 alone", {false, false, false}, true, false, false},
        {"SSSE3", {true, false, false}, true, false, true},
        {"AVX2 that the system saves", {true, true, true}, true, true, true},
        {"AVX2 without the system's support", {true, true, false}, true, false, true},
        {"the system's support without AVX2", {true, false, true}, true, false, true},
        {"AVX2 in a build without the AVX2 kernel (Windows)", {true, true, true}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const X86KernelChoice choice = ChooseX86Kernels(c.cpu, c.buildHasAvx2);
        EXPECT_EQ(choice.avx2Keys, c.avx2Keys);
        EXPECT_EQ(choice.ssse3Dropper, c.ssse3Dropper);
    }
}

TEST(X86Dispatch, ReadsTheFeaturesAsTheCompilerRunTimeDoes) {
    // GCC's own check of AVX2 includes the system's support of it.
    const X86Features host = HostX86Features();
    EXPECT_EQ(host.ssse3, __builtin_cpu_supports("ssse3") != 0);
    EXPECT_EQ(host.avx2 && host.systemSavesAvx, __builtin_cpu_supports("avx2") != 0);
    // The programs take the first kernel listed: the one the decision names.
    const bool avx2Listed = std::string(AvailableKeyKernels<EntryKeyList>().front().name) == "AVX2";
    EXPECT_EQ(avx2Listed, ChooseX86Kernels(host, Avx2KeyKernel<EntryKeyList>() != nullptr).avx2Keys);
    EXPECT_EQ(std::string(AvailableCrLfDroppers().front().name) == "SSSE3", host.ssse3);
}

}  // namespace
}  // namespace strtbl
