// The kernels of the browser build: WebAssembly SIMD, then portable.
#pragma once

#include <vector>

#include "scan/vectors_portable.h"
#include "vectors_wasm.h"

namespace strtbl {

template <class KeyList>
std::vector<NamedKeyKernel<KeyList>> AvailableKeyKernels() {
    return {{"wasm SIMD", &FindWantedKeyEnd<WasmVectors, KeyList>},
            {"portable", &FindWantedKeyEnd<PortableVectors, KeyList>}};
}

inline std::vector<NamedCrLfDropper> AvailableCrLfDroppers() { return {{"portable", &DropCrBeforeLfPortable}}; }

}  // namespace strtbl
