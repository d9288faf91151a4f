// Output path parts, working on bytes one at a time.
#include "output/output_path.h"

namespace strtbl {
namespace {

constexpr std::string_view::size_type kNone = std::string_view::npos;

// Position of the last byte of `path` that is in `wanted`, stepping over the
// second byte of each double-byte character so that a trail byte is never
// taken for a separator or a dot.
std::string_view::size_type FindLastOf(std::string_view path, std::string_view wanted,
                                       const PathRules& rules) {
    std::string_view::size_type last = kNone;
    for (std::string_view::size_type i = 0; i < path.size(); ++i) {
        const auto byte = static_cast<unsigned char>(path[i]);
        if (rules.isLeadByte != nullptr && rules.isLeadByte(byte)) {
            ++i;  // the trail byte belongs to this character
            continue;
        }
        if (wanted.find(path[i]) != kNone) last = i;
    }
    return last;
}

}  // namespace

bool IsShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::string DirectoryPart(std::string_view path, const PathRules& rules) {
    const auto last = FindLastOf(path, rules.separators, rules);
    if (last == kNone) return {};
    return std::string(path.substr(0, last));
}

std::string FileNamePart(std::string_view path, const PathRules& rules) {
    const auto last = FindLastOf(path, rules.separators, rules);
    if (last == kNone) return std::string(path);
    return std::string(path.substr(last + 1));
}

std::string StemPart(std::string_view fileName, const PathRules& rules) {
    const auto dot = FindLastOf(fileName, ".", rules);
    if (dot == kNone || dot == 0) return std::string(fileName);
    return std::string(fileName.substr(0, dot));
}

std::string MakeOutputPath(std::string_view sourcePath, const PathRules& rules) {
    std::string outputPath;
    const auto last = FindLastOf(sourcePath, rules.separators, rules);
    if (last == 0) {
        outputPath += sourcePath[0];  // the root keeps its own separator
    } else if (last != kNone) {
        outputPath += sourcePath.substr(0, last);
        outputPath += rules.joiningSeparator;
    }
    const std::string_view fileName =
        last == kNone ? sourcePath : sourcePath.substr(last + 1);
    outputPath += StemPart(fileName, rules);
    outputPath += ".DAT";
    return outputPath;
}

}  // namespace strtbl
