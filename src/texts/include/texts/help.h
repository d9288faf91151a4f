// Each program's --help, in English and Japanese, written in UTF-8.
#pragma once

#include <string_view>

#include "texts/language.h"

namespace strtbl {

enum class Program { Convert, Dump, Check };

// The program's usage, what it does, where its texts go (naming
// STRTBL_MESSAGE_CHARSET), strtbl-check, the manual and the exit status.
// No line ends with a blank.
std::string_view HelpText(Program program, Language language);

}  // namespace strtbl
