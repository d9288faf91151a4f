// Loading the source: read once, in chunks, and scanned as each arrives.
#pragma once

#include <cstddef>
#include <string>

#include "input/read_in_chunks.h"
#include "scan/entries.h"

namespace strtbl {

// Streams the source at `path` through `scanner`, which is then ready to finish.
LoadResult ScanSourceFile(const std::string& path, EntryScanner& scanner, std::size_t chunkBytes = kSourceChunkBytes,
                          const platform::InputFileSystem& fileSystem = platform::HostInputFileSystem());

}  // namespace strtbl
