// The CR LF dropper of every aarch64 build, in NEON: 16 bytes a step, packed with a table lookup.
#include <arm_neon.h>

#include <cstddef>

#include "scan/kernels.h"
#include "scan/pack_table.h"

namespace strtbl {

namespace {

// 16 bytes a step: a block without a CR LF pair is stored whole; one with
// pairs is packed in two halves, each an 8-lane lookup into the whole block.
std::size_t DropCrBeforeLfNeon(const char* in, std::size_t count, char* out) {
    const uint8x16_t cr = vdupq_n_u8('\r');
    const uint8x16_t lf = vdupq_n_u8('\n');
    const uint8x8_t upperHalf = vdup_n_u8(8);
    const auto* from = reinterpret_cast<const unsigned char*>(in);
    auto* to = reinterpret_cast<unsigned char*>(out);
    std::size_t read = 0;
    std::size_t written = 0;
    for (; read + 16 <= count; read += 16) {
        const uint8x16_t bytes = vld1q_u8(from + read);
        const uint8x16_t followers = vld1q_u8(from + read + 1);
        const uint8x16_t pairs = vandq_u8(vceqq_u8(bytes, cr), vceqq_u8(followers, lf));
        const unsigned dropped = NeonVectors::Mask(pairs);
        if (dropped == 0) {
            vst1q_u8(to + written, bytes);
            written += 16;
            continue;
        }
        // Each store stays below out + read + 16: written never passes read.
        const unsigned low = dropped & 0xffu;
        const unsigned high = dropped >> 8;
        const uint8x8_t lowLanes = vld1_u8(kPack.shuffle[low].data());
        const uint8x8_t highLanes = vadd_u8(vld1_u8(kPack.shuffle[high].data()), upperHalf);
        vst1_u8(to + written, vqtbl1_u8(bytes, lowLanes));
        written += kPack.kept[low];
        vst1_u8(to + written, vqtbl1_u8(bytes, highLanes));
        written += kPack.kept[high];
    }
    // No flag sets this source apart: the last bytes can go through the plain dropper.
    return written + DropCrBeforeLfPortable(in + read, count - read, out + written);
}

}  // namespace

CrLfDropper NeonCrLfDropper() { return &DropCrBeforeLfNeon; }

}  // namespace strtbl
