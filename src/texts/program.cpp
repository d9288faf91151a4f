// The information options both programs take.
#include "texts/program.h"

namespace strtbl {

bool PrintInformation(const platform::Console& console, const std::vector<std::string>& arguments,
                      std::string_view help, std::string_view nameAndVersion, int& status) {
    if (arguments.size() != 2) return false;
    if (arguments[1] == "--help") {
        PrintMessage(console, platform::Stream::Output, Render(Message{help, {}}));
    } else if (arguments[1] == "--version") {
        platform::WriteRawBytes(platform::Stream::Output, std::string(nameAndVersion) + "\n");
    } else {
        return false;
    }
    status = platform::FinishStandardOutput(console) ? 0 : 1;
    return true;
}

}  // namespace strtbl
