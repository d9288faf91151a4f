// Naming the string table after its source: pure byte functions over a set of path rules.
#pragma once

#include <string>
#include <string_view>

#include "platform/path_rules.h"

namespace strtbl {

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
