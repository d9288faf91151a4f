// Naming the string table after its source: pure byte functions over a set of path rules.
#pragma once

#include <string>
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
PathRules PosixPathRules();
// '\' and '/' separate, '\' joins; `isLeadByte` comes from the code page.
PathRules WindowsPathRules(bool (*isLeadByte)(unsigned char byte));

// Lead bytes of Shift_JIS (code page 932): 0x81-0x9F and 0xE0-0xFC.
bool IsShiftJisLeadByte(unsigned char byte);

// The bytes before the last separator: empty when there is none, and when the
// last separator is the first byte (a file at the root).
std::string DirectoryPart(std::string_view path, const PathRules& rules);
// The bytes after the last separator; the whole path when it has none.
std::string FileNamePart(std::string_view path, const PathRules& rules);
// The name up to its last '.', or the whole name when the only '.' is its
// first byte (".hidden") or it has none.
std::string StemPart(std::string_view fileName, const PathRules& rules);

// The source's directory, the joining separator, the stem, then ".DAT".
// A path without a separator stays relative ("a.txt" gives "a.DAT"); a
// separator at the first byte is kept once ("/a.txt" gives "/a.DAT").
std::string MakeOutputPath(std::string_view sourcePath, const PathRules& rules);

}  // namespace strtbl
