// The CR LF dropper of every x86 build, in SSSE3: 16 bytes a step, packed with a byte shuffle.
// The only source of the product compiled with -mssse3; nothing here runs unless the CPU has SSSE3.
// Its vectors are 16 bytes, which the stack of every x86 system, Windows included, keeps aligned.
#include <immintrin.h>

#include <cstddef>

#include "scan/line_ends.h"
#include "scan/pack_table.h"

namespace strtbl {

namespace {

// 16 bytes a step: a block without a CR LF pair is stored whole; one with
// pairs is packed in two halves with SSSE3's byte shuffle.
std::size_t DropCrBeforeLfSsse3(const char* in, std::size_t count, char* out) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i upperHalf = _mm_set1_epi8(8);
    std::size_t read = 0;
    std::size_t written = 0;
    for (; read + 16 <= count; read += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + read));
        const __m128i followers = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + read + 1));
        const auto dropped = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(followers, lf))));
        if (dropped == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), bytes);
            written += 16;
            continue;
        }
        // Each store stays below out + read + 16: written never passes read.
        const unsigned low = dropped & 0xffu;
        const unsigned high = dropped >> 8;
        const __m128i lowShuffle = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.shuffle[low].data()));
        const __m128i highShuffle =
            _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kPack.shuffle[high].data())), upperHalf);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + written), _mm_shuffle_epi8(bytes, lowShuffle));
        written += kPack.kept[low];
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + written), _mm_shuffle_epi8(bytes, highShuffle));
        written += kPack.kept[high];
    }
    // The last bytes one at a time, here rather than through the portable
    // dropper: an inline function compiled with -mssse3 in this source could
    // be the copy the linker keeps for every other caller.
    for (; read < count; ++read) {
        out[written] = in[read];
        written += static_cast<std::size_t>(!(in[read] == '\r' && in[read + 1] == '\n'));
    }
    return written;
}

}  // namespace

// Declared in kernels_arch.h, which this source leaves out: it holds inline
// functions that must not be compiled with -mssse3.
CrLfDropper Ssse3CrLfDropper();
CrLfDropper Ssse3CrLfDropper() { return &DropCrBeforeLfSsse3; }

}  // namespace strtbl
