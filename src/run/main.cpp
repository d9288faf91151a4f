// strtbl SOURCE: converts one source text file into its string table file.
#include <optional>
#include <string>

#include "platform/platform.h"
#include "run/conversion.h"
#include "run/messages.h"

namespace {

// Lists what was passed, the program's own path at index 0 included.
void ReportBadArguments(int argc, char* argv[]) {
    using strtbl::Message;
    strtbl::PrintMessage(Message{strtbl::kBadArgumentsMessage, {}});
    strtbl::PrintMessage(Message{strtbl::kArgumentCountLine, std::to_string(argc)});
    for (int index = 0; index < argc; ++index) {
        strtbl::PrintMessage(Message{strtbl::kArgumentLine, argv[index] ? argv[index] : ""});
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        ReportBadArguments(argc, argv);
        strtbl::platform::WaitForKey();
        return 1;
    }
    const std::optional<strtbl::Message> failure = strtbl::ConvertFile(argv[1]);
    if (failure) {
        strtbl::PrintMessage(*failure);
        return 1;
    }
    return 0;
}
