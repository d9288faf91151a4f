// The frame both programs run in: their information options, and no exception leaving main.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "texts/help.h"
#include "texts/messages.h"

namespace strtbl {

// --help and --version are options only as the one argument; any other
// single argument is a file name (`./--help` names a file). When one was
// given, prints the program's help or "NAME VERSION" on standard output, in
// the locale's language and character set wherever it goes, sets `status`
// (output that was lost is a failure: the text is the product here) and
// returns true.
bool PrintInformation(const platform::Console& console, const std::vector<std::string>& arguments, Program program,
                      std::string_view nameAndVersion, int& status);

// Runs `run` and turns anything it let escape into exit status 1. Each step
// reports running out of memory as its own message; what is left (a copy of
// a path, say) must still not end the run as a crash. A write that the
// system would end the program for (a closed pipe, a file-size limit) fails
// as any other, so that its message is shown and the status is 1.
template <typename Run>
int GuardedMain(const Run& run) {
    platform::ReportFailedWritesAsErrors();
    try {
        return run();
    } catch (...) {
        return 1;
    }
}

}  // namespace strtbl
