// strtbl SOURCE: converts one source text file into its string table file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "run/conversion.h"
#include "texts/messages.h"

namespace {

// Every text of the converter goes to standard output.
constexpr strtbl::platform::Stream kMessages = strtbl::platform::Stream::Output;

// --help and --version are options only as the one argument; any other
// single argument is a source path. Sets `status` when it printed one.
bool PrintInformation(const strtbl::platform::Console& console, std::string_view option, int& status) {
    if (option == "--help") {
        strtbl::PrintMessage(console, kMessages, strtbl::Message{strtbl::kHelpText, {}});
    } else if (option == "--version") {
        strtbl::platform::WriteRawBytes(kMessages, "strtbl " STRTBL_VERSION "\n");
    } else {
        return false;
    }
    // The text is the product here: output that was lost is a failure.
    status = strtbl::platform::FinishStandardOutput() ? 0 : 1;
    return true;
}

int Run(int argc, char* argv[]) {
    const std::vector<std::string> arguments = strtbl::platform::ProgramArguments(argc, argv);
    // How each stream shows the texts is decided here, once, for the whole run.
    const strtbl::platform::Console console;
    int status = 0;
    if (arguments.size() == 2 && PrintInformation(console, arguments[1], status)) return status;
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
    // Each step reports running out of memory as its own message; what is
    // left (a copy of a path, say) must still not end the run as a crash.
    try {
        return Run(argc, argv);
    } catch (...) {
        return 1;
    }
}
