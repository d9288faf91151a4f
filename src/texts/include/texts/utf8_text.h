// The UTF-8 form of the program's Shift_JIS texts, decoded with a table of the characters they use.
#pragma once

#include <string>
#include <string_view>

namespace strtbl {

// Decodes one of the program's fixed texts: ASCII bytes stay, and each
// double-byte character is looked up in a table of those the texts use, so
// that no conversion module is needed at run time. False, with `utf8` left
// incomplete, for a character outside that table or a cut-off character;
// the tests decode every text, so that a new character cannot go unnoticed.
bool Utf8FromShiftJis(std::string_view shiftJis, std::string& utf8);

}  // namespace strtbl
