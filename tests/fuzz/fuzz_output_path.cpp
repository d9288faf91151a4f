// Property fuzz target: output paths under the POSIX rules and the Windows rules.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "output/output_path.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsSeparatorAt(std::string_view bytes, std::size_t i, const strtbl::PathRules& rules) {
    return rules.separators.find(bytes[i]) != std::string_view::npos;
}

void CheckRules(std::string_view source, const strtbl::PathRules& rules) {
    const std::string output = strtbl::MakeOutputPath(source, rules);
    Require(output.size() >= 4 && output.compare(output.size() - 4, 4, ".DAT") == 0);

    // The last separator.
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (IsSeparatorAt(source, i, rules)) last = i;
    }

    // The directory part is the source's own, byte for byte.
    std::size_t nameStart = 0;
    if (last == 0) {
        Require(output[0] == source[0]);
        nameStart = 1;
    } else if (last != std::string_view::npos) {
        Require(output.compare(0, last, source.substr(0, last)) == 0);
        Require(output[last] == rules.joiningSeparator);
        nameStart = last + 1;
    }
    const std::string_view fileName = source.substr(last == std::string_view::npos ? 0 : last + 1);
    const std::string_view stem(output.data() + nameStart, output.size() - nameStart - 4);

    // The stem is a prefix of the file name and holds no separator.
    Require(fileName.substr(0, stem.size()) == stem);
    for (std::size_t i = 0; i < stem.size(); ++i) Require(!IsSeparatorAt(stem, i, rules));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    CheckRules(source, strtbl::PosixPathRules());
    CheckRules(source, strtbl::WindowsPathRules());
    return 0;
}
