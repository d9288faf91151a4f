// Lines and columns of places in a text, and the East Asian Width of characters that a display column needs.
#include "outcome/columns.h"

#include <algorithm>
#include <array>

namespace strtbl {
namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// The code points whose East Asian Width is W (Wide) or F (Fullwidth), as
// EastAsianWidth.txt of Unicode 15.0 gives them, neighbouring ranges joined;
// sorted, for a binary search. Ambiguous (A) characters count as narrow, as
// they do outside East Asian legacy settings; unassigned code points of the
// CJK blocks and planes 2 and 3 are W in that file too.
constexpr std::array<Range, 121> kWide = {{
    {0x1100, 0x115f},   {0x231a, 0x231b},   {0x2329, 0x232a},   {0x23e9, 0x23ec},   {0x23f0, 0x23f0},
    {0x23f3, 0x23f3},   {0x25fd, 0x25fe},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267f, 0x267f},
    {0x2693, 0x2693},   {0x26a1, 0x26a1},   {0x26aa, 0x26ab},   {0x26bd, 0x26be},   {0x26c4, 0x26c5},
    {0x26ce, 0x26ce},   {0x26d4, 0x26d4},   {0x26ea, 0x26ea},   {0x26f2, 0x26f3},   {0x26f5, 0x26f5},
    {0x26fa, 0x26fa},   {0x26fd, 0x26fd},   {0x2705, 0x2705},   {0x270a, 0x270b},   {0x2728, 0x2728},
    {0x274c, 0x274c},   {0x274e, 0x274e},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27b0, 0x27b0},   {0x27bf, 0x27bf},   {0x2b1b, 0x2b1c},   {0x2b50, 0x2b50},   {0x2b55, 0x2b55},
    {0x2e80, 0x2e99},   {0x2e9b, 0x2ef3},   {0x2f00, 0x2fd5},   {0x2ff0, 0x2ffb},   {0x3000, 0x303e},
    {0x3041, 0x3096},   {0x3099, 0x30ff},   {0x3105, 0x312f},   {0x3131, 0x318e},   {0x3190, 0x31e3},
    {0x31f0, 0x321e},   {0x3220, 0x3247},   {0x3250, 0x4dbf},   {0x4e00, 0xa48c},   {0xa490, 0xa4c6},
    {0xa960, 0xa97c},   {0xac00, 0xd7a3},   {0xf900, 0xfaff},   {0xfe10, 0xfe19},   {0xfe30, 0xfe52},
    {0xfe54, 0xfe66},   {0xfe68, 0xfe6b},   {0xff01, 0xff60},   {0xffe0, 0xffe6},   {0x16fe0, 0x16fe4},
    {0x16ff0, 0x16ff1}, {0x17000, 0x187f7}, {0x18800, 0x18cd5}, {0x18d00, 0x18d08}, {0x1aff0, 0x1aff3},
    {0x1aff5, 0x1affb}, {0x1affd, 0x1affe}, {0x1b000, 0x1b122}, {0x1b132, 0x1b132}, {0x1b150, 0x1b152},
    {0x1b155, 0x1b155}, {0x1b164, 0x1b167}, {0x1b170, 0x1b2fb}, {0x1f004, 0x1f004}, {0x1f0cf, 0x1f0cf},
    {0x1f18e, 0x1f18e}, {0x1f191, 0x1f19a}, {0x1f200, 0x1f202}, {0x1f210, 0x1f23b}, {0x1f240, 0x1f248},
    {0x1f250, 0x1f251}, {0x1f260, 0x1f265}, {0x1f300, 0x1f320}, {0x1f32d, 0x1f335}, {0x1f337, 0x1f37c},
    {0x1f37e, 0x1f393}, {0x1f3a0, 0x1f3ca}, {0x1f3cf, 0x1f3d3}, {0x1f3e0, 0x1f3f0}, {0x1f3f4, 0x1f3f4},
    {0x1f3f8, 0x1f43e}, {0x1f440, 0x1f440}, {0x1f442, 0x1f4fc}, {0x1f4ff, 0x1f53d}, {0x1f54b, 0x1f54e},
    {0x1f550, 0x1f567}, {0x1f57a, 0x1f57a}, {0x1f595, 0x1f596}, {0x1f5a4, 0x1f5a4}, {0x1f5fb, 0x1f64f},
    {0x1f680, 0x1f6c5}, {0x1f6cc, 0x1f6cc}, {0x1f6d0, 0x1f6d2}, {0x1f6d5, 0x1f6d7}, {0x1f6dc, 0x1f6df},
    {0x1f6eb, 0x1f6ec}, {0x1f6f4, 0x1f6fc}, {0x1f7e0, 0x1f7eb}, {0x1f7f0, 0x1f7f0}, {0x1f90c, 0x1f93a},
    {0x1f93c, 0x1f945}, {0x1f947, 0x1f9ff}, {0x1fa70, 0x1fa7c}, {0x1fa80, 0x1fa88}, {0x1fa90, 0x1fabd},
    {0x1fabf, 0x1fac5}, {0x1face, 0x1fadb}, {0x1fae0, 0x1fae8}, {0x1faf0, 0x1faf8}, {0x20000, 0x2fffd},
    {0x30000, 0x3fffd},
}};

// The code point of the valid UTF-8 sequence of `length` bytes at `bytes`.
char32_t Decode(const char* bytes, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])); };
    static constexpr char32_t kLeadBits[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
    char32_t c = byte(0) & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3f);
    return c;
}

}  // namespace

bool WideCharacter(char32_t c) {
    const auto after = std::upper_bound(kWide.begin(), kWide.end(), c,
                                        [](char32_t value, const Range& range) { return value < range.first; });
    return after != kWide.begin() && c <= (after - 1)->last;
}

TextPlace TextPlacer::PlaceOf(std::uint64_t offset) {
    // What was counted lies past an offset asked out of order: count afresh.
    if (offset < counted_) *this = TextPlacer(text_, encoding_, unit_);
    const std::size_t end = offset < text_.size() ? static_cast<std::size_t>(offset) : text_.size();
    // Only the bytes before the offset are searched, so that a long line is
    // read no further than the places asked on it.
    const std::string_view before = text_.substr(0, end);
    for (std::size_t newline = before.find('\n', counted_); newline != std::string_view::npos;
         newline = before.find('\n', newline + 1)) {
        ++line_;
        lineStart_ = counted_ = newline + 1;
        column_ = 1;
    }
    if (unit_ == ColumnUnit::Byte) return {line_, offset - lineStart_ + 1};
    // A UTF-8 byte-order mark shows as nothing: the first character is at column 1.
    if (counted_ == 0 && encoding_ == TextEncoding::Utf8 && text_.substr(0, 3) == "\xef\xbb\xbf" && end >= 3) {
        counted_ = 3;
    }
    while (counted_ < end) {
        const auto first = static_cast<unsigned char>(text_[counted_]);
        const std::size_t length = std::max<std::size_t>(CharacterLength(text_, counted_, encoding_), 1);
        if (counted_ + length > end) break;  // the offset is inside this character
        if (first == '\t') {
            column_ = ((column_ - 1) / 8 + 1) * 8 + 1;
        } else if (length == 1) {
            column_ += 1;
        } else if (encoding_ == TextEncoding::ShiftJis) {
            column_ += 2;
        } else {
            column_ += WideCharacter(Decode(text_.data() + counted_, length)) ? 2 : 1;
        }
        counted_ += length;
    }
    return {line_, column_ + (offset - end)};
}

}  // namespace strtbl
