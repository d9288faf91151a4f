// The kernels of a build without machine vectors (s390x, STRTBL_PORTABLE): the portable ones.
#pragma once

#include <vector>

#include "scan/vectors_portable.h"

namespace strtbl {

template <class KeyList>
std::vector<NamedKeyKernel<KeyList>> AvailableKeyKernels() {
    return {{"portable", &FindWantedKeyEnd<PortableVectors, KeyList>}};
}

inline std::vector<NamedCrLfDropper> AvailableCrLfDroppers() { return {{"portable", &DropCrBeforeLfPortable}}; }

}  // namespace strtbl
