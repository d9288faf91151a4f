// Naming the string table after its source: pure byte functions over a set of path rules.
#pragma once

#include <string>
#include <string_view>

#include "platform/path_rules.h"

namespace strtbl {

// The name up to its last '.', or the whole name when the only '.' is its
// first byte (".hidden") or it has none.
std::string StemPart(std::string_view fileName);

// The source's directory, the joining separator, the stem, then ".DAT".
// A path without a separator stays relative ("a.txt" gives "a.DAT"); a
// separator at the first byte is kept once ("/a.txt" gives "/a.DAT").
std::string MakeOutputPath(std::string_view sourcePath, const PathRules& rules);

// The name of the source text strtbl-dump gives for the table `tableName`
// (a name, no folder): the same stem, ".txt".
std::string SourceNameFor(std::string_view tableName);

// True for a name whose extension is the tables' own, ".DAT", in any case of
// its letters: a file that is meant to be a table, and is refused as one if
// it is not.
bool NamesATable(std::string_view fileName);

}  // namespace strtbl
