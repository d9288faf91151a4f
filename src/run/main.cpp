// strtbl SOURCE: converts one source text file into its string table file.
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/conversion.h"
#include "texts/messages.h"
#include "texts/program.h"

namespace {

// Every text of the converter goes to standard output.
constexpr strtbl::platform::Stream kMessages = strtbl::platform::Stream::Output;

int Run(int argc, char* argv[]) {
    const std::vector<std::string> arguments = strtbl::platform::ProgramArguments(argc, argv);
    // How each stream shows the texts is decided here, once, for the whole run.
    const strtbl::platform::Console console;
    int status = 0;
    if (strtbl::PrintInformation(console, arguments, strtbl::kHelpText, "strtbl " STRTBL_VERSION, status)) {
        return status;
    }
    if (arguments.size() != 2) {
        strtbl::PrintArgumentReport(console, kMessages, arguments);
        strtbl::platform::WaitForKey();
        return 1;
    }
    const std::optional<strtbl::Message> failure = strtbl::ConvertFile(arguments[1]);
    if (failure) {
        strtbl::PrintMessage(console, kMessages, *failure);
        // A window that closes with the program would take the message along.
        if (strtbl::platform::ConsoleClosesWithTheProgram()) strtbl::platform::WaitForKey();
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    return strtbl::GuardedMain([&] { return Run(argc, argv); });
}
