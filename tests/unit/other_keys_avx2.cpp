// The AVX2 key kernel for the tests' other key lists, compiled with -mavx2 as the product's is.
#include "avx2_kernel.h"
#include "other_key_list.h"

namespace strtbl {

template KeyKernel<OtherKeyList> Avx2KeyKernel<OtherKeyList>();
template KeyKernel<InterleavedKeyList> Avx2KeyKernel<InterleavedKeyList>();
template KeyKernel<HighByteKeyList> Avx2KeyKernel<HighByteKeyList>();

}  // namespace strtbl
