// No AVX2 key kernel for the tests' other key lists, as for the product's on Windows.
#include "other_key_list.h"
#include "scan/kernels.h"

namespace strtbl {

template <class KeyList>
KeyKernel<KeyList> Avx2KeyKernel() {
    return nullptr;
}

template KeyKernel<OtherKeyList> Avx2KeyKernel<OtherKeyList>();
template KeyKernel<InterleavedKeyList> Avx2KeyKernel<InterleavedKeyList>();
template KeyKernel<HighByteKeyList> Avx2KeyKernel<HighByteKeyList>();

}  // namespace strtbl
