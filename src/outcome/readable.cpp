// Text as a person reads it: the page's guess of a value's encoding, values and names with \xHH for controls.
#include "outcome/readable.h"

#include "platform/platform.h"

namespace strtbl {
namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// What the text holds at `at`: a character of `size` bytes, decoded into
// `utf8`, or (`raw`) `size` bytes to show as \xHH each.
struct Piece {
    std::size_t size = 1;
    bool raw = false;
    std::string utf8;
};

Piece PieceAt(std::string_view bytes, std::size_t at, TextEncoding encoding) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    Piece piece;
    if (byte == '\n' || byte == '\t') {
        piece.utf8.assign(1, bytes[at]);
        return piece;
    }
    // Control characters would act on the terminal; a CR would move the cursor back.
    const std::size_t control = ControlLength(bytes, at, encoding);
    const std::size_t length = CharacterLength(bytes, at, encoding);
    if (control > 0 || length == 0) {
        piece.raw = true;
        piece.size = control > 0 ? control : 1;
        return piece;
    }
    if (byte < 0x80 || encoding == TextEncoding::Utf8) {
        piece.size = length;
        piece.utf8.assign(bytes.substr(at, length));
        return piece;
    }
    // A form that no character of the code page has: its first byte as it is.
    if (!platform::ShiftJisToUtf8(bytes.substr(at, length), piece.utf8)) {
        piece.raw = true;
        return piece;
    }
    piece.size = length;
    return piece;
}

std::string Hex(unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 0xf];
}

void AppendHex(std::string& text, std::string_view bytes) {
    for (const char byte : bytes) text += Hex(static_cast<unsigned char>(byte));
}

}  // namespace

std::size_t ControlLength(std::string_view bytes, std::size_t at, TextEncoding encoding) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const std::size_t left = bytes.size() - at;
    if (byte(0) < 0x20 || byte(0) == 0x7f) return 1;
    if (encoding != TextEncoding::Utf8) return 0;
    if (left >= 2 && byte(0) == 0xc2 && byte(1) >= 0x80 && byte(1) <= 0x9f) return 2;
    if (left >= 3 && byte(0) == 0xe2) {
        if (byte(1) == 0x80 && byte(2) >= 0xaa && byte(2) <= 0xae) return 3;
        if (byte(1) == 0x81 && byte(2) >= 0xa6 && byte(2) <= 0xa9) return 3;
    }
    return 0;
}

std::size_t CharacterLength(std::string_view bytes, std::size_t at, TextEncoding encoding) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char first = byte(at);
    if (first < 0x80) return 1;
    if (encoding == TextEncoding::ShiftJis) {
        if (first >= 0xa1 && first <= 0xdf) return 1;
        if (!((first >= 0x81 && first <= 0x9f) || (first >= 0xe0 && first <= 0xfc)) || at + 1 >= bytes.size()) {
            return 0;
        }
        const unsigned char trail = byte(at + 1);
        return (trail >= 0x40 && trail <= 0x7e) || (trail >= 0x80 && trail <= 0xfc) ? 2 : 0;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        if (first == 0xe0) low = 0xa0;
        if (first == 0xed) high = 0x9f;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        if (first == 0xf0) low = 0x90;
        if (first == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (at + length > bytes.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(at + k) < 0x80 || byte(at + k) > 0xbf) return 0;
    }
    return length;
}

bool IsOneByteCharacter(std::string_view bytes, std::size_t at, TextEncoding encoding) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char here = byte(at);
    if (encoding == TextEncoding::Utf8) return here < 0x80;
    if (here >= 0x80 && !(here >= 0xa1 && here <= 0xdf)) return false;
    // A byte outside the lead bytes' range ends a character, whether it is
    // one of its own or a trail byte: from there the lead bytes pair up, and
    // an odd count makes the last of them this byte's lead.
    const auto isLead = [](unsigned char b) { return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc); };
    std::size_t leads = 0;
    while (leads < at && isLead(byte(at - 1 - leads))) ++leads;
    const bool trailRange = (here >= 0x40 && here <= 0x7e) || here >= 0x80;
    return leads % 2 == 0 || !trailRange;
}

std::size_t FirstInvalidByte(std::string_view bytes, TextEncoding encoding) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = CharacterLength(bytes, at, encoding);
        if (length == 0) return at;
        at += length;
    }
    return std::string_view::npos;
}

TextEncoding GuessEncoding(const std::vector<std::string_view>& values) {
    for (const std::string_view value : values) {
        if (FirstInvalidByte(value, TextEncoding::Utf8) != std::string_view::npos) return TextEncoding::ShiftJis;
    }
    return TextEncoding::Utf8;
}

std::string ReadableText(std::string_view bytes, TextEncoding encoding) {
    std::string text;
    text.reserve(bytes.size());
    Piece piece = bytes.empty() ? Piece{} : PieceAt(bytes, 0, encoding);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t following = at + piece.size;
        Piece next = following < bytes.size() ? PieceAt(bytes, following, encoding) : Piece{};
        if (piece.raw) {
            AppendHex(text, bytes.substr(at, piece.size));
        } else {
            text += piece.utf8;
            // A backslash before an escape, before another backslash or
            // before "xHH" would read as part of an escape: it is doubled.
            if (piece.utf8 == "\\" && following < bytes.size()) {
                const std::string_view rest = bytes.substr(following);
                const bool beforeHex = rest.size() >= 3 && rest[0] == 'x' && IsHexDigit(rest[1]) && IsHexDigit(rest[2]);
                if (next.raw || rest[0] == '\\' || beforeHex) text += '\\';
            }
        }
        piece = std::move(next);
        at = following;
    }
    return text;
}

std::string EscapedName(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t control = ControlLength(name, at, TextEncoding::Utf8);
        const auto byte = static_cast<unsigned char>(name[at]);
        // A whole UTF-8 character, or a Shift_JIS one, keeps its bytes: its
        // 0x80-0x9F bytes are no C1 controls there.
        std::size_t character = CharacterLength(name, at, TextEncoding::Utf8);
        if (character == 0 && byte >= 0x80 && byte <= 0x9f)
            character = CharacterLength(name, at, TextEncoding::ShiftJis);
        if (control > 0) {
            AppendHex(text, name.substr(at, control));
            at += control;
        } else if (byte >= 0x80 && byte <= 0x9f && character < 2) {
            // An 8-bit C1 control that starts no character: a terminal of a
            // Latin code page would obey it (0x9B is CSI there).
            AppendHex(text, name.substr(at, 1));
            ++at;
        } else if (character > 1) {
            text.append(name.substr(at, character));
            at += character;
        } else {
            text += name[at++];
        }
    }
    return text;
}

}  // namespace strtbl
