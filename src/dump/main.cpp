// strtbl-dump [-o FILE] TABLE: prints a source text that strtbl converts back into the same table.
#include <optional>
#include <string>
#include <vector>

#include "outcome/dump.h"
#include "platform/platform.h"
#include "texts/messages.h"
#include "texts/program.h"

namespace {

using strtbl::platform::Stream;

// Standard output carries the source and nothing else, so that
// `strtbl-dump t.DAT > t.txt` never puts a message where a source belongs.
constexpr Stream kMessages = Stream::Error;

// TABLE with at most one -o FILE (--output FILE, --output=FILE), or --view,
// before or after it; "--" ends the options. "-" is a file name like any other.
std::optional<strtbl::DumpRequest> ParseArguments(const std::vector<std::string>& arguments) {
    strtbl::DumpRequest request;
    bool haveTable = false;
    bool optionsEnded = false;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        std::optional<std::string> output;
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument == "--view") {
            if (request.view) return std::nullopt;
            request.view = true;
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
    // The view is for a person; a file gets the exact source.
    if (!haveTable || (request.view && request.outputPath)) return std::nullopt;
    return request;
}

int Run(int argc, char* argv[]) {
    const std::vector<std::string> arguments = strtbl::platform::ProgramArguments(argc, argv);
    // How each stream shows the texts is decided here, once, for the whole run.
    const strtbl::platform::Console console;
    int status = 0;
    if (strtbl::PrintInformation(console, arguments, strtbl::Program::Dump, "strtbl-dump " STRTBL_VERSION, status)) {
        return status;
    }
    const std::optional<strtbl::DumpRequest> request = ParseArguments(arguments);
    if (!request) {
        strtbl::PrintArgumentReport(console, kMessages, arguments);
        return 1;
    }
    const strtbl::Outcome outcome = strtbl::DumpFile(*request, console);
    if (!outcome.Succeeded()) strtbl::PrintMessage(console, kMessages, strtbl::Render(outcome));
    // A table dropped on the program opens a window that would close with it,
    // taking the source shown there, or the message, along.
    if (strtbl::platform::ConsoleClosesWithTheProgram()) strtbl::platform::WaitForKey();
    return outcome.Succeeded() ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    return strtbl::GuardedMain([&] { return Run(argc, argv); });
}
