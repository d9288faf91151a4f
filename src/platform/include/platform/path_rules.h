// How a platform spells paths: a plain type that the platform layer and the path rules share.
#pragma once

#include <string_view>

namespace strtbl {

// How one platform spells paths. All work is on bytes: no encoding is decoded.
struct PathRules {
    std::string_view separators;  // every byte that ends a directory name
    char joiningSeparator;        // put between the directory and the file name
    // True for the first byte of a double-byte character, whose second byte
    // may look like a separator (0x5C in Shift_JIS) but never is one.
    // Null for single-byte code pages.
    bool (*isLeadByte)(unsigned char byte);
};

// '/' alone separates; a backslash is an ordinary byte of a file name.
inline PathRules PosixPathRules() { return PathRules{"/", '/', nullptr}; }

// '\' and '/' separate, '\' joins; `isLeadByte` comes from the code page.
inline PathRules WindowsPathRules(bool (*isLeadByte)(unsigned char byte)) {
    return PathRules{"\\/", '\\', isLeadByte};
}

}  // namespace strtbl
