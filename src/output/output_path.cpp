// The output path: the source's directory, the joining separator, the stem, ".DAT", on bytes.
#include "output/output_path.h"

namespace strtbl {

namespace {
// Upper case with its dot: MakeOutputPath appends it as it stands, and NamesATable compares it
// with letters already folded to upper case, so a lower-case letter here would never match.
constexpr std::string_view kTableExtension = ".DAT";
}  // namespace

std::string StemPart(std::string_view fileName) {
    const auto dot = fileName.find_last_of('.');
    // Only the last dot counts: "a.b.txt" gives "a.b", and "a." gives "a".
    if (dot == std::string_view::npos || dot == 0) return std::string(fileName);
    return std::string(fileName.substr(0, dot));
}

std::string MakeOutputPath(std::string_view sourcePath, const PathRules& rules) {
    std::string outputPath;
    const auto last = sourcePath.find_last_of(rules.separators);
    if (last == 0) {
        outputPath += sourcePath[0];  // the root keeps its own separator
    } else if (last != std::string_view::npos) {
        // The separator found is left out and the joining one put in its place: under the Windows
        // rules "d/a.txt" becomes "d\a.DAT".
        outputPath += sourcePath.substr(0, last);
        outputPath += rules.joiningSeparator;
    }
    const std::string_view fileName = last == std::string_view::npos ? sourcePath : sourcePath.substr(last + 1);
    outputPath += StemPart(fileName);
    outputPath += kTableExtension;
    return outputPath;
}

std::string SourceNameFor(std::string_view tableName) { return StemPart(tableName) + ".txt"; }

bool NamesATable(std::string_view fileName) {
    const std::string stem = StemPart(fileName);
    // An unshortened stem means no extension, so ".DAT" alone names no table.
    if (stem.size() == fileName.size()) return false;
    const std::string_view extension = fileName.substr(stem.size());
    // Equal lengths keep the index below within kTableExtension.
    if (extension.size() != kTableExtension.size()) return false;
    for (std::size_t i = 0; i < extension.size(); ++i) {
        // Folds ASCII letters only, whatever the locale.
        const char upper =
            extension[i] >= 'a' && extension[i] <= 'z' ? static_cast<char>(extension[i] - 'a' + 'A') : extension[i];
        if (upper != kTableExtension[i]) return false;
    }
    return true;
}

}  // namespace strtbl
