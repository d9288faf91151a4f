// Text as a person reads it: values with their encoding guessed and their characters decoded, names with their
// control characters as \xHH.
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

// True when bytes[at] is a character of one byte in `encoding`, no part of a
// longer one: what may be a letter of a word next to other text. In UTF-8 an
// ASCII byte, which no longer sequence holds. In Shift_JIS an ASCII byte or
// a half-width katakana (0xA1-0xDF) that is not the trail byte of a
// double-byte character: the characters are read from the nearest byte
// before it outside the lead bytes' range, which always ends a character,
// so that a lead byte's 0x40-0x7E trail (`E` in 0x81 0x45) is no letter.
bool IsOneByteCharacter(std::string_view bytes, std::size_t at, TextEncoding encoding);

// The offset of the first byte of `bytes` that starts no valid character in
// `encoding`, or std::string_view::npos when every character is valid.
std::size_t FirstInvalidByte(std::string_view bytes, TextEncoding encoding);

// The page's guess, which strtbl-dump and strtbl-check share: UTF-8 when
// every value is valid UTF-8, else Shift_JIS.
TextEncoding GuessEncoding(const std::vector<std::string_view>& values);

// The length of the control character at bytes[at], or 0 where none starts
// there: what would act on a terminal rather than show on it. In any
// encoding a C0 control (0x00-0x1F) or DEL (0x7F), one byte. In UTF-8 also
// a C1 control, U+0080-U+009F (C2 80 to C2 9F), and a direction override or
// isolate, U+202A-U+202E and U+2066-U+2069 (E2 80 AA to E2 80 AE, E2 81 A6
// to E2 81 A9), which reorder what follows them on the line. A Shift_JIS
// trail byte is 0x40 or above and never 0x7F: no character of that encoding
// holds a control byte.
std::size_t ControlLength(std::string_view bytes, std::size_t at, TextEncoding encoding);

// `bytes` as UTF-8 text for a terminal: each character of `encoding` as it
// is, line feeds and tabs as they are, and every other byte (control
// characters (ControlLength), CR, bytes that start no character, a character
// the platform cannot decode) as \xHH. A backslash is doubled where it would
// read as the start of such an escape.
std::string ReadableText(std::string_view bytes, TextEncoding encoding);

// A file name or an argument as a terminal may show it: each byte of every
// control character as \xHH, line feeds and tabs included, and every other
// byte as it is. A name is bytes of no known encoding (on POSIX; Windows
// holds it in UTF-8), so it is taken by the UTF-8 rule: C0 and DEL wherever
// they stand, C1 and direction controls where its bytes form those UTF-8
// characters. A Shift_JIS name keeps every character, its 0x40-0x7E trail
// bytes included; only where its bytes happen to spell one of those UTF-8
// characters, which a UTF-8 terminal would obey, are they shown as \xHH. A
// byte 0x80-0x9F that starts no character of either encoding and stands in
// none is an 8-bit C1 control, which a terminal of a Latin code page obeys
// (0x9B is CSI): it is shown as \xHH too.
// Backslashes stay single: Windows paths are full of them, and the result is
// for reading, not for turning back into the name.
std::string EscapedName(std::string_view name);

}  // namespace strtbl
