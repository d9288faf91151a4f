// A key list unlike the product's, to show that the key finder serves any list.
#pragma once

#include <array>
#include <string_view>

namespace strtbl {

// Keys of other lengths, stems of their own and shared, a one-byte key, and
// one key that ends inside another ("tle" inside "Title").
struct OtherKeyList {
    static constexpr std::array<std::string_view, 7> keys = {
        "Title", "Subtitle", "Credit7", "Credit8", "Q", "Volume", "tle",
    };
};

// Keys of two stems that alternate in the list, with finals that both
// families share: a key's family must come from its stem, not its place.
struct InterleavedKeyList {
    static constexpr std::array<std::string_view, 6> keys = {
        "Name1", "Tag1", "Name2", "Tag3", "Name3", "Tag2",
    };
};

// Keys whose finals are bytes of 0x80 and above, in runs below, across and
// above 0x80, and a one-byte key of 0xff: the runs that are not all below
// 0x80, which vector sets test apart.
struct HighByteKeyList {
    static constexpr std::array<std::string_view, 6> keys = {
        "Caf\xe9", "Caf\xea", "Na\x7f", "Na\x80", "Na\x81", "\xff",
    };
};

}  // namespace strtbl
