// strtbl-dump TABLE: prints a source text that strtbl converts back into the same table.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "dump/source_layout.h"
#include "output/string_table.h"
#include "platform/platform.h"
#include "run/messages.h"
#include "scan/source_text.h"

namespace {

std::string_view RefusalMessage(strtbl::LayoutResult result) {
    switch (result) {
        case strtbl::LayoutResult::Made: break;
        case strtbl::LayoutResult::QuoteInValue: return strtbl::kQuoteInValueMessage;
        case strtbl::LayoutResult::CrLfInValue: return strtbl::kCrLfInValueMessage;
        case strtbl::LayoutResult::KeysInEachOther: return strtbl::kKeysInEachOtherMessage;
        case strtbl::LayoutResult::Message2InMessage1: return strtbl::kMessage2InMessage1Message;
        case strtbl::LayoutResult::NotReproduced: break;
    }
    return strtbl::kNotReproducibleMessage;
}

int Fail(std::string_view message, const std::string& path) {
    strtbl::PrintMessage(strtbl::Message{message, path});
    return 1;
}

int Dump(const std::string& tablePath) {
    std::string table;
    // No table this large can come from a source the converter accepts.
    switch (strtbl::ReadInChunks(tablePath, strtbl::kMaxSourceBytes, strtbl::kSourceChunkBytes,
                                 [&table](std::string_view chunk) { table += chunk; })) {
        case strtbl::LoadResult::Loaded: break;
        case strtbl::LoadResult::NotOpened: return Fail(strtbl::kNotOpenedMessage, tablePath);
        case strtbl::LoadResult::NotRead: return Fail(strtbl::kNotReadMessage, tablePath);
    }
    strtbl::EntryValues values;
    if (!strtbl::ParseStringTable(table, values)) return Fail(strtbl::kMalformedTableMessage, tablePath);

    std::string source;
    const strtbl::LayoutResult result = strtbl::MakeSourceForTable(values, source);
    if (result != strtbl::LayoutResult::Made) return Fail(RefusalMessage(result), tablePath);

    // The source's bytes are the product: no line-end translation, and output
    // that was lost is a failure.
    strtbl::platform::UseBinaryStandardOutput();
    strtbl::platform::WriteRawBytes(source);
    return strtbl::platform::FinishStandardOutput() ? 0 : 1;
}

int Run(int argc, char* argv[]) {
    const std::vector<std::string> arguments = strtbl::platform::ProgramArguments(argc, argv);
    if (arguments.size() != 2) {
        strtbl::PrintArgumentReport(arguments);
        return 1;
    }
    const std::string& tablePath = arguments[1];
    try {
        return Dump(tablePath);
    } catch (const std::exception&) {
        // The table is held whole, with its values and the laid-out text: no
        // memory for them is a table that could not be read.
        return Fail(strtbl::kNotReadMessage, tablePath);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // What is left after the read message (a copy of a path, say) must still
    // not end the run as a crash.
    try {
        return Run(argc, argv);
    } catch (...) {
        return 1;
    }
}
