// Lines and columns of places in a text: columns as a terminal or an editor shows them, or in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "outcome/outcome.h"
#include "outcome/readable.h"

namespace strtbl {

// How a column is counted.
//   Display: as a fixed-width terminal or editor shows the line. A
//     character of East Asian Width Wide or Fullwidth counts 2 (in Shift_JIS
//     every double-byte character, in UTF-8 as WideCharacter says); a tab
//     moves to the column after the next multiple of 8 (a tab at column 1
//     ends at column 9); every other character counts 1, combining marks and
//     zero-width characters included; a byte that starts no character in
//     the encoding counts 1.
//   Byte: one column a byte, a tab and each byte of a character included.
enum class ColumnUnit { Display, Byte };

// True when the code point `c` is Wide or Fullwidth in Unicode's East Asian
// Width: 2 columns on a terminal.
bool WideCharacter(char32_t c);

// The places of offsets into one text, asked in rising order: the line
// (from 1, after each LF before the offset; an LF at the offset is on its
// line) and the column (from 1, counted in `unit` over the characters of
// `encoding` from the line's start). An offset inside a character has that
// character's column. An offset past the text's end is counted on from the
// last line, one column a byte. Each line is read once however many offsets
// lie on it.
class TextPlacer {
public:
    TextPlacer(std::string_view text, TextEncoding encoding, ColumnUnit unit)
        : text_(text), encoding_(encoding), unit_(unit) {}
    // The place of `offset`, no smaller than the offset asked before.
    TextPlace PlaceOf(std::uint64_t offset);

private:
    std::string_view text_;
    TextEncoding encoding_;
    ColumnUnit unit_;
    std::uint64_t line_ = 1;
    std::size_t lineStart_ = 0;
    // How far the line's characters have been counted: a character's start,
    // and the display column there.
    std::size_t counted_ = 0;
    std::uint64_t column_ = 1;
};

}  // namespace strtbl
