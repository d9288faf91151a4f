// One conversion run, from the source path to the written table.
#pragma once

#include <optional>
#include <string>

#include "output/string_table.h"
#include "scan/entries.h"
#include "texts/messages.h"

namespace strtbl {

// Converts the source file at `sourcePath` into its string table file.
// Returns nothing on success, or the one message that reports the failure;
// the caller prints it and ends the run.
std::optional<Message> ConvertFile(const std::string& sourcePath);

// Each key's value as the writer takes it: the pieces it is held in, in the
// records' order. A value several keys share is one set of pieces.
RecordPieces PiecesOf(const ScannedValues& values);
RecordPieces PiecesOf(const EntryValues& values);

}  // namespace strtbl
