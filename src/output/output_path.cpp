// The output path: the source's directory, the joining separator, the stem, ".DAT", on bytes.
#include "output/output_path.h"

namespace strtbl {

std::string StemPart(std::string_view fileName) {
    const auto dot = fileName.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return std::string(fileName);
    return std::string(fileName.substr(0, dot));
}

std::string MakeOutputPath(std::string_view sourcePath, const PathRules& rules) {
    std::string outputPath;
    const auto last = sourcePath.find_last_of(rules.separators);
    if (last == 0) {
        outputPath += sourcePath[0];  // the root keeps its own separator
    } else if (last != std::string_view::npos) {
        outputPath += sourcePath.substr(0, last);
        outputPath += rules.joiningSeparator;
    }
    const std::string_view fileName = last == std::string_view::npos ? sourcePath : sourcePath.substr(last + 1);
    outputPath += StemPart(fileName);
    outputPath += ".DAT";
    return outputPath;
}

}  // namespace strtbl
