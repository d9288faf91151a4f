// The CR LF droppers' table of lanes to keep, for every 8-bit mask of lanes to drop.
#pragma once

#include <array>

namespace strtbl {

// For each 8-bit mask of lanes to drop, the indices of the others packed to
// the front, and how many there are. The rest of each row is 0x80: out of a
// 16-lane table even after 8 is added for an upper half, so a byte shuffle
// or table lookup fills it with zeros.
struct PackTable {
    std::array<std::array<unsigned char, 8>, 256> shuffle{};
    std::array<unsigned char, 256> kept{};
};

constexpr PackTable MakePackTable() {
    PackTable table;
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned char kept = 0;
        for (unsigned char i = 0; i < 8; ++i) {
            if ((mask >> i & 1u) == 0) table.shuffle[mask][kept++] = i;
        }
        for (unsigned char i = kept; i < 8; ++i) table.shuffle[mask][i] = 0x80;
        table.kept[mask] = kept;
    }
    return table;
}

// Built while compiling: no code of it runs, in a source compiled with any
// instruction set.
inline constexpr PackTable kPack = MakePackTable();

}  // namespace strtbl
