// The AVX2 key kernel, for a source compiled with -mavx2 that instantiates it for its key lists.
#pragma once

#include "scan/kernels.h"
#include "scan/key_finder.h"
#include "vectors_avx2.h"

namespace strtbl {

// Everything this instantiates is of Avx2Vectors, a type no other source
// uses, so no AVX2 code can stand in for a function that other sources call.
template <class KeyList>
KeyKernel<KeyList> Avx2KeyKernel() {
    return &FindWantedKeyEnd<Avx2Vectors, KeyList>;
}

}  // namespace strtbl
