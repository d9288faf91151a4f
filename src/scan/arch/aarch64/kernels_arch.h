// The kernels of an aarch64 build: NEON, which every aarch64 CPU has, then portable.
#pragma once

#include <vector>

#include "scan/vectors_portable.h"
#include "vectors_neon.h"

namespace strtbl {

// The NEON CR LF dropper (src/scan/arch/aarch64/crlf_neon.cpp).
CrLfDropper NeonCrLfDropper();

template <class KeyList>
std::vector<NamedKeyKernel<KeyList>> AvailableKeyKernels() {
    return {{"NEON", &FindWantedKeyEnd<NeonVectors, KeyList>},
            {"portable", &FindWantedKeyEnd<PortableVectors, KeyList>}};
}

inline std::vector<NamedCrLfDropper> AvailableCrLfDroppers() {
    return {{"NEON", NeonCrLfDropper()}, {"portable", &DropCrBeforeLfPortable}};
}

}  // namespace strtbl
