// Reading a whole file once, in chunks of a fixed size, each handed on as it arrives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace strtbl {

// The largest source the converter accepts: what signed 32-bit offsets address.
constexpr std::int64_t kMaxSourceBytes = std::numeric_limits<std::int32_t>::max();

// One buffer of this size is reused for the whole file: memory stays the
// same for a file of any size. Half a megabyte: the kernel's copy into it and
// the scan after it stay within a core's own cache, where a megabyte spills
// (about 5 % faster over a large source than 1 MiB chunks, on a Xeon).
constexpr std::size_t kSourceChunkBytes = std::size_t{512} << 10;

enum class LoadResult {
    Loaded,  // read to its end, or as far as the consumer wanted
    NotOpened,  // the file is missing, unreadable or a directory
    NotRead,  // a read error, more than the limit, or more than the consumer can hold
    NoMemory,  // no memory for the chunk buffer or for what the consumer holds
};

// Reads the file at `path` to its end, so that a pipe or FIFO serves as well
// as a regular file, and hands each chunk to `consume`, which returns false
// to end the read there (it has seen what it needs). The rules are applied
// here, once for every platform, from what the platform reports of the file:
// a directory is not opened; a regular file larger than `maxBytes` is refused
// before it is read, any other file as soon as more than `maxBytes` have
// arrived. An exception from `consume` ends the read: std::bad_alloc, no
// memory, becomes NoMemory; any other (std::length_error: more than a string
// of this build holds) NotRead. The file is closed however the read ends.
//
// `place`, where given, may name memory of the consumer's for the next read
// instead of the chunk buffer (a value's own room, so that its bytes are not
// copied again): at most `chunkBytes` of it are read there; an empty span
// takes the chunk buffer.
struct ReadPlace {
    char* bytes = nullptr;
    std::size_t size = 0;
};
LoadResult ReadInChunks(const std::string& path, std::int64_t maxBytes, std::size_t chunkBytes,
                        const std::function<bool(std::string_view)>& consume,
                        const platform::InputFileSystem& fileSystem = platform::HostInputFileSystem(),
                        const std::function<ReadPlace()>& place = {});

}  // namespace strtbl
