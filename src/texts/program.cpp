// The information options every program takes.
#include "texts/program.h"

namespace strtbl {

bool PrintInformation(const platform::Console& console, const std::vector<std::string>& arguments, Program program,
                      std::string_view nameAndVersion, int& status) {
    // Index 0 is the program's own path, so size 2 means exactly one argument.
    if (arguments.size() != 2) return false;
    if (arguments[1] == "--help") {
        platform::WriteLocaleText(console, platform::Stream::Output, HelpText(program, LocaleLanguage()));
    } else if (arguments[1] == "--version") {
        platform::WriteLocaleText(console, platform::Stream::Output, std::string(nameAndVersion) + "\n");
    } else {
        return false;
    }
    // Set only once an option was recognised: on the false returns the caller's status is
    // untouched, and the run goes on with its arguments.
    status = platform::FinishStandardOutput(console) ? 0 : 1;
    return true;
}

}  // namespace strtbl
