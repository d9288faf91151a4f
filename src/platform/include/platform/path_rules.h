// How a platform spells paths: a plain type that the platform layer and the path rules share.
#pragma once

#include <string_view>

namespace strtbl {

// How one platform spells paths. All work is on bytes: no encoding is decoded.
struct PathRules {
    std::string_view separators;  // every byte that ends a directory name
    char joiningSeparator;  // put between the directory and the file name
};

// '/' alone separates; a backslash is an ordinary byte of a file name.
inline PathRules PosixPathRules() { return PathRules{"/", '/'}; }

// '\' and '/' separate, '\' joins. The Windows layer holds paths as UTF-8,
// in which no byte of a character is ever a separator.
inline PathRules WindowsPathRules() { return PathRules{"\\/", '\\'}; }

}  // namespace strtbl
