// strtbl SOURCE: converts one source text file into its string table file.
#include <string>
#include <vector>

#include "outcome/conversion.h"
#include "platform/platform.h"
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
    if (strtbl::PrintInformation(console, arguments, strtbl::Program::Convert, "strtbl " STRTBL_VERSION, status)) {
        return status;
    }
    if (arguments.size() != 2) {
        strtbl::PrintArgumentReport(console, kMessages, arguments);
        strtbl::platform::WaitForKey();
        return 1;
    }
    const strtbl::Outcome outcome = strtbl::ConvertFile(arguments[1]);
    if (outcome.Succeeded()) return 0;
    strtbl::PrintMessage(console, kMessages, strtbl::Render(outcome));
    // A window that closes with the program would take the message along.
    if (strtbl::platform::ConsoleClosesWithTheProgram()) strtbl::platform::WaitForKey();
    return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    return strtbl::GuardedMain([&] { return Run(argc, argv); });
}
