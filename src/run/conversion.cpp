// The order of one run: output path, load, extract, release, write.
#include "run/conversion.h"

#include "output/output_path.h"
#include "output/string_table.h"
#include "platform/platform.h"
#include "scan/entries.h"
#include "scan/source_text.h"

namespace strtbl {

std::optional<Message> ConvertFile(const std::string& sourcePath) {
    // Derived before anything is opened; it cannot fail.
    const std::string outputPath = MakeOutputPath(sourcePath, platform::HostPathRules());

    EntryValues values;
    {
        SourceText source;
        switch (LoadSourceText(sourcePath, source)) {
            case LoadResult::Loaded: break;
            case LoadResult::NotOpened: return Message{kNotOpenedMessage, sourcePath};
            case LoadResult::NotRead: return Message{kNotReadMessage, sourcePath};
        }
        std::string_view failureMessage;
        if (!ExtractEntries(source, values, failureMessage)) return Message{failureMessage, {}};
    }  // the source buffer is released here, before the output is opened

    switch (WriteStringTable(outputPath, values)) {
        case WriteResult::Written: return std::nullopt;
        case WriteResult::NotOpened: return Message{kNotOpenedMessage, outputPath};
        case WriteResult::NotWritten: return Message{kNotWrittenMessage, outputPath};
    }
    return Message{kNotWrittenMessage, outputPath};  // not reached: every result is handled
}

}  // namespace strtbl
