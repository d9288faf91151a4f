// A converter that searches byte by byte: the whole source in memory, every key's searches
// starting again at offset 0 and comparing at every position. The simplest reading of the
// extraction, kept for comparison only; it is the model the differential fuzz target checks
// the product against.
#include <string>
#include <string_view>

#include "outcome/conversion.h"
#include "output/output_path.h"
#include "output/string_table.h"
#include "plain_extract.h"
#include "platform/platform.h"
#include "scan/scan_source_file.h"

int main(int argc, char* argv[]) {
    if (argc != 2) return 1;
    const std::string sourcePath = argv[1];
    const std::string outputPath = strtbl::MakeOutputPath(sourcePath, strtbl::platform::HostPathRules());
    std::string source;
    if (strtbl::ReadInChunks(sourcePath, strtbl::kMaxSourceBytes, strtbl::kSourceChunkBytes,
                             [&source](std::string_view chunk) {
                                 source += chunk;
                                 return true;
                             }) != strtbl::LoadResult::Loaded) {
        return 1;
    }
    const reference::Outcome outcome = reference::Extract(reference::TranslateLineEnds(source));
    if (outcome.fault != reference::Fault::None) return 1;
    strtbl::EntryValues values;
    for (std::size_t i = 0; i < strtbl::kEntryCount; ++i) values[i] = outcome.values[i];
    return strtbl::WriteStringTable(outputPath, strtbl::PiecesOf(values)) == strtbl::WriteResult::Written ? 0 : 1;
}
