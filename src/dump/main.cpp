// strtbl-dump TABLE: prints a source text that strtbl converts back into the same table.
#include <string>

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

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        strtbl::PrintArgumentReport(argc, argv);
        return 1;
    }
    const std::string tablePath = argv[1];

    std::string table;
    // No table this large can come from a source the converter accepts.
    switch (strtbl::platform::ReadWholeFile(tablePath, strtbl::kMaxSourceBytes, table)) {
        case strtbl::platform::ReadResult::Read: break;
        case strtbl::platform::ReadResult::NotOpened: return Fail(strtbl::kNotOpenedMessage, tablePath);
        case strtbl::platform::ReadResult::NotRead: return Fail(strtbl::kNotReadMessage, tablePath);
    }
    strtbl::EntryValues values;
    if (!strtbl::ReadStringTable(table, values)) return Fail(strtbl::kMalformedTableMessage, tablePath);

    std::string source;
    const strtbl::LayoutResult result = strtbl::MakeSourceForTable(values, source);
    if (result != strtbl::LayoutResult::Made) return Fail(RefusalMessage(result), tablePath);

    // The source's bytes are the product: no line-end translation, and output
    // that was lost is a failure.
    strtbl::platform::UseBinaryStandardOutput();
    strtbl::platform::WriteRawBytes(source);
    return strtbl::platform::FinishStandardOutput() ? 0 : 1;
}
