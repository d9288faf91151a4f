// The operating-system seam: every call the converter makes to the OS goes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "output/output_path.h"

namespace strtbl::platform {

// Path rules of the host: which bytes separate directories, which one joins
// the output path, and how double-byte characters are recognised.
PathRules HostPathRules();

enum class ReadResult {
    Read,       // every byte of the file is in `bytes`
    NotOpened,  // missing, unreadable, or not a file (a directory, say)
    NotRead,    // a read error, more than `maxBytes`, or no memory
};

// Reads the whole file at `path` in binary, to its end (so a pipe or FIFO
// serves as well as a regular file). A regular file known to be larger than
// `maxBytes` is refused before any of it is read. `bytes` is replaced on success.
ReadResult ReadWholeFile(const std::string& path, std::int64_t maxBytes, std::string& bytes);

// An output file under construction: a new temporary file beside its final
// name, replaced into place only once it is complete.
struct PendingFile {
    std::string temporaryPath;
    int descriptor = -1;
};

enum class CreateResult { Created, AlreadyExists, Failed };

// The primitives the table writer needs, as a table of functions so that
// tests can make any one of them fail.
struct OutputFileSystem {
    // A tag that sets this run's temporary names apart from those of other
    // runs, also concurrent ones (the process id and the time).
    std::string (*RunTag)();
    // Creates `path` as a new, empty file, never opening one that already
    // exists, with the permissions a plain create would give. Sets the
    // descriptor of `file`.
    CreateResult (*CreateNew)(const std::string& path, PendingFile& file);
    // Writes all `count` bytes; false on any short or failed write.
    bool (*Write)(PendingFile& file, const char* bytes, std::size_t count);
    // Pushes the bytes to stable storage and closes; false when either fails.
    // The descriptor is closed on return either way.
    bool (*Close)(PendingFile& file);
    // Atomically puts the temporary file in place of `finalPath`.
    bool (*Replace)(const PendingFile& file, const std::string& finalPath);
    // Deletes the temporary file; used after any failure.
    void (*Discard)(PendingFile& file);
};

const OutputFileSystem& HostOutputFileSystem();

// Console output. `WriteFixedText` takes one of the program's own Shift_JIS
// texts and shows it in the console's character set where one must convert;
// `WriteRawBytes` passes bytes (paths, arguments) through exactly as they are.
void WriteFixedText(std::string_view shiftJisText);
void WriteRawBytes(std::string_view bytes);

// Flushes standard output; false when anything written to it was lost
// (a full disk, a closed descriptor), so that a tool whose output is its
// product can fail.
bool FinishStandardOutput();

// Makes standard output carry bytes unchanged, for a tool whose output is
// data. A no-op where there is no text mode.
void UseBinaryStandardOutput();

// Flushes standard output, then waits for one key press on the console
// without echo and discards it. Returns at once when there is no console to
// read a key from, so that a script never hangs.
void WaitForKey();

}  // namespace strtbl::platform
