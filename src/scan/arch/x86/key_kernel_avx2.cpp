// The AVX2 key kernel of an x86 build, for the eight keys.
// The only source of the product compiled with -mavx2; nothing here runs unless the CPU has AVX2.
#include "avx2_kernel.h"
#include "scan/entry_keys.h"

namespace strtbl {

template KeyKernel<EntryKeyList> Avx2KeyKernel<EntryKeyList>();

}  // namespace strtbl
