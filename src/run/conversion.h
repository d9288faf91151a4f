// One conversion run, from the source path to the written table.
#pragma once

#include <optional>
#include <string>

#include "run/messages.h"

namespace strtbl {

// Converts the source file at `sourcePath` into its string table file.
// Returns nothing on success, or the one message that reports the failure;
// the caller prints it and ends the run.
std::optional<Message> ConvertFile(const std::string& sourcePath);

}  // namespace strtbl
