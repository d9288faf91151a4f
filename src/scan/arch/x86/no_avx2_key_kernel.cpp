// No AVX2 key kernel, for Windows builds: MinGW-w64's GCC spills 32-byte AVX2 vectors with aligned
// moves to a stack that Windows does not align to 32 bytes. SSE2 and portable key kernels serve there.
#include "scan/entry_keys.h"
#include "scan/kernels.h"

namespace strtbl {

template <class KeyList>
KeyKernel<KeyList> Avx2KeyKernel() {
    return nullptr;
}

template KeyKernel<EntryKeyList> Avx2KeyKernel<EntryKeyList>();

}  // namespace strtbl
