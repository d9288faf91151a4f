// Values as a person reads them: their encoding guessed, their characters decoded, other bytes as \xHH.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace strtbl {

// The encodings a value may be meant in: strtbl copies bytes, the program
// that reads the table decodes them in one of these.
enum class TextEncoding { ShiftJis, Utf8 };

// The length of the valid character at bytes[at] in `encoding`, or 0 where
// the bytes there are none. Shift_JIS is code page 932's form: a lead byte
// 0x81-0x9F or 0xE0-0xFC and a trail byte 0x40-0x7E or 0x80-0xFC.
std::size_t CharacterLength(std::string_view bytes, std::size_t at, TextEncoding encoding);

// The offset of the first byte of `bytes` that starts no valid character in
// `encoding`, or std::string_view::npos when every character is valid.
std::size_t FirstInvalidByte(std::string_view bytes, TextEncoding encoding);

// The page's guess, which strtbl-dump and strtbl-check share: UTF-8 when
// every value is valid UTF-8, else Shift_JIS.
TextEncoding GuessEncoding(const std::vector<std::string_view>& values);

// `bytes` as UTF-8 text for a terminal: each character of `encoding` as it
// is, line feeds and tabs as they are, and every other byte (control
// characters, CR, bytes that start no character, a character the platform
// cannot decode) as \xHH. A backslash is doubled where it would read as the
// start of such an escape.
std::string ReadableText(std::string_view bytes, TextEncoding encoding);

}  // namespace strtbl
