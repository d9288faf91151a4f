// strtbl-dump [-o FILE] TABLE: prints a source text that strtbl converts back into the same table.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dump/source_layout.h"
#include "dump/table_framing.h"
#include "output/string_table.h"
#include "platform/platform.h"
#include "texts/messages.h"
#include "texts/program.h"
#include "input/read_in_chunks.h"

namespace {

using strtbl::platform::Stream;

// Standard output carries the source and nothing else, so that
// `strtbl-dump t.DAT > t.txt` never puts a message where a source belongs.
constexpr Stream kMessages = Stream::Error;

// The largest table strtbl writes: eight values, each at most as long as the
// largest source. Shared values make a table up to eight times its source.
constexpr std::int64_t kMaxTableBytes =
    static_cast<std::int64_t>(strtbl::kEntryCount) * (4 + strtbl::kMaxSourceBytes);

struct Request {
    std::string tablePath;
    std::optional<std::string> outputPath;  // -o FILE; standard output without it
};

// TABLE with at most one -o FILE (--output FILE, --output=FILE) before or
// after it; "--" ends the options. "-" is a file name like any other.
std::optional<Request> ParseArguments(const std::vector<std::string>& arguments) {
    Request request;
    bool haveTable = false;
    bool optionsEnded = false;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        std::optional<std::string> output;
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (argument == "-o" || argument == "--output")) {
            if (++index == arguments.size()) return std::nullopt;
            output = arguments[index];
        } else if (!optionsEnded && argument.rfind("--output=", 0) == 0) {
            output = argument.substr(9);
        }
        if (output) {
            if (request.outputPath || output->empty()) return std::nullopt;
            request.outputPath = std::move(output);
        } else {
            if (haveTable) return std::nullopt;
            request.tablePath = argument;
            haveTable = true;
        }
    }
    if (!haveTable) return std::nullopt;
    return request;
}

int Fail(const strtbl::platform::Console& console, std::string_view message, const std::string& path) {
    strtbl::PrintMessage(console, kMessages, strtbl::Message{message, path});
    return 1;
}

int Dump(const strtbl::platform::Console& console, const Request& request) {
    const std::string& tablePath = request.tablePath;
    strtbl::EntryValues values;
    {
        // The framing is checked as the bytes arrive: the read ends at the
        // first byte that no table can hold. A build whose address space
        // cannot hold the table gets the read message: the allocation fails
        // inside the read.
        strtbl::TableFraming table;
        switch (strtbl::ReadInChunks(tablePath, kMaxTableBytes, strtbl::kSourceChunkBytes,
                                     [&table](std::string_view chunk) { return table.Feed(chunk); })) {
            case strtbl::LoadResult::Loaded: break;
            case strtbl::LoadResult::NotOpened: return Fail(console, strtbl::kNotOpenedMessage, tablePath);
            case strtbl::LoadResult::NotRead: return Fail(console, strtbl::kNotReadMessage, tablePath);
        }
        if (!table.Complete() || !strtbl::ParseStringTable(table.Bytes(), values)) {
            return Fail(console, strtbl::kMalformedTableMessage, tablePath);
        }
    }  // the table's bytes are released: the values hold them now

    std::string source;
    const strtbl::LayoutResult result = strtbl::MakeSourceForTable(values, source);
    if (result != strtbl::LayoutResult::Made) return Fail(console, strtbl::RefusalMessage(result), tablePath);

    if (request.outputPath) {
        // Messages name the output as the user gave it.
        const std::string& outputPath = *request.outputPath;
        const std::string outputTarget = strtbl::platform::OutputArgumentPath(outputPath);
        // The source would take the table's place: the table must survive.
        if (strtbl::platform::IsSameFile(tablePath, outputTarget)) {
            return Fail(console, strtbl::kNotOpenedMessage, outputPath);
        }
        switch (strtbl::WriteWholeFile(outputTarget, source)) {
            case strtbl::WriteResult::Written: return 0;
            case strtbl::WriteResult::NotOpened: return Fail(console, strtbl::kNotOpenedMessage, outputPath);
            case strtbl::WriteResult::NotWritten: return Fail(console, strtbl::kNotWrittenMessage, outputPath);
        }
        return Fail(console, strtbl::kNotWrittenMessage, outputPath);  // not reached: every result is handled
    }
    // The source's bytes are the product: no line-end translation, and output
    // that was lost is a failure, reported on standard error.
    strtbl::platform::UseBinaryStandardOutput();
    strtbl::platform::WriteRawBytes(Stream::Output, source);
    if (!strtbl::platform::FinishStandardOutput(console)) {
        return Fail(console, strtbl::kNotWrittenMessage, std::string(strtbl::kStandardOutputName));
    }
    return 0;
}

int Run(int argc, char* argv[]) {
    const std::vector<std::string> arguments = strtbl::platform::ProgramArguments(argc, argv);
    // How each stream shows the texts is decided here, once, for the whole run.
    const strtbl::platform::Console console;
    int status = 0;
    if (strtbl::PrintInformation(console, arguments, strtbl::kDumpHelpText, "strtbl-dump " STRTBL_VERSION, status)) {
        return status;
    }
    const std::optional<Request> request = ParseArguments(arguments);
    if (!request) {
        strtbl::PrintArgumentReport(console, kMessages, arguments);
        return 1;
    }
    try {
        return Dump(console, *request);
    } catch (const std::exception&) {
        // The table is held whole, with its values and the laid-out text: no
        // memory for them is a table that could not be read.
        return Fail(console, strtbl::kNotReadMessage, request->tablePath);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    return strtbl::GuardedMain([&] { return Run(argc, argv); });
}
