// The vector kernels of this build: the key kernel for any key list, and the CR LF dropper.
#pragma once

#include <vector>

#include "scan/key_kernel.h"
#include "scan/line_ends.h"

namespace strtbl {

template <class KeyList>
using KeyKernel = FoundKey (*)(const unsigned char* data, std::size_t size, std::size_t from, std::size_t to,
                               const WantedKeys<KeyList>& wanted);

template <class KeyList>
struct NamedKeyKernel {
    const char* name;
    KeyKernel<KeyList> find;
};

struct NamedCrLfDropper {
    const char* name;
    CrLfDropper drop;
};

}  // namespace strtbl

// The build's architecture (scan/arch/*/kernels_arch.h, chosen by CMake):
// AvailableKeyKernels<KeyList>() and AvailableCrLfDroppers(), every kernel
// this build has that runs on this machine, the fastest first. Tests run
// each of them; the programs take the first.
#include "kernels_arch.h"

namespace strtbl {

template <class KeyList>
KeyKernel<KeyList> BestKeyKernel() {
    static const KeyKernel<KeyList> best = AvailableKeyKernels<KeyList>().front().find;
    return best;
}

inline CrLfDropper BestCrLfDropper() {
    static const CrLfDropper best = AvailableCrLfDroppers().front().drop;
    return best;
}

}  // namespace strtbl
