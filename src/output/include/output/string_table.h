// The string table file: eight records of a 32-bit big-endian length and the value's bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "strtbl/table.h"

namespace strtbl {

// The four length bytes of a record, most significant first, whatever the
// byte order of the machine.
std::array<char, 4> EncodeRecordLength(std::uint32_t length);

// Each record's value as the pieces it is held in, in the records' order.
// Pieces only point at bytes: several records may point at the same ones.
using RecordPieces = std::array<std::vector<std::string_view>, STRTBL_ENTRY_COUNT>;

// The table's bytes as the parts they are written in: each record's length
// field, then its value's pieces. The length fields are held in `lengths`,
// which the parts point into. False when a value is longer than a length
// field holds (2^32 - 1 bytes).
using RecordLengths = std::array<std::array<char, 4>, STRTBL_ENTRY_COUNT>;
bool TableParts(const RecordPieces& records, RecordLengths& lengths, std::vector<std::string_view>& parts);

enum class WriteResult {
    Written,  // the complete table stands at the output path
    NotOpened,  // the output may not be written, no temporary file could be made, or the
    // output path cannot take it
    NotWritten,  // a write, flush or close failed, or another program held the files
    // for as long as the replacement retried
};

// Writes the eight records, in the records' order, to a new file beside
// `outputPath` (".strtbl-" and a fixed number of characters, in its
// directory) and then replaces `outputPath` with it. The new file is open
// to no one else until it takes the permissions, owner and group of a
// regular file it replaces (where it may), or a new file's; a link lends
// none. After any failure the temporary file is gone and whatever stood at
// `outputPath` is unchanged; no memory is too little to keep that promise (a
// failed allocation is NotWritten). A FIFO or a device at `outputPath`, or a
// link to one that the platform follows (see OutputFileSystem::Examine), is
// written as it stands instead, never replaced; a socket is NotOpened.
// A record holds at most 2^32 - 1 bytes: a longer value is NotWritten.
WriteResult WriteStringTable(const std::string& outputPath, const RecordPieces& records,
                             const platform::OutputFileSystem& fileSystem = platform::HostOutputFileSystem());

// The same promise for a file of any bytes, for strtbl-dump's -o: `bytes`
// stand at `outputPath` whole, or nothing there changed.
WriteResult WriteWholeFile(const std::string& outputPath, std::string_view bytes,
                           const platform::OutputFileSystem& fileSystem = platform::HostOutputFileSystem());

}  // namespace strtbl
