// The OS seam on 32-bit Windows, through the C run-time and the narrow (ANSI code page) APIs.
#include <windows.h>

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include "platform/platform.h"

namespace strtbl::platform {

namespace {

// The ANSI code page decides which bytes start a double-byte character; under
// code page 932 a 0x5C trail byte must not split a path.
bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

}  // namespace

PathRules HostPathRules() { return WindowsPathRules(IsAnsiLeadByte); }

// ---- Reading the source -------------------------------------------------

namespace {

ReadResult ReadToEnd(std::FILE* file, std::int64_t knownSize, std::int64_t maxBytes,
                     std::string& bytes) {
    // One read past the known size returns 0 and ends the loop; a file that
    // grows meanwhile makes the buffer double.
    std::size_t capacity = static_cast<std::size_t>(knownSize) + 1;
    std::string buffer;
    buffer.resize(capacity);
    std::size_t filled = 0;
    for (;;) {
        if (filled == capacity) {
            if (static_cast<std::int64_t>(filled) > maxBytes) return ReadResult::NotRead;
            capacity = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(capacity) * 2, maxBytes + 1));
            buffer.resize(capacity);
        }
        const std::size_t got = std::fread(buffer.data() + filled, 1, capacity - filled, file);
        filled += got;
        if (got == 0) {
            if (std::ferror(file)) return ReadResult::NotRead;
            break;
        }
    }
    if (static_cast<std::int64_t>(filled) > maxBytes) return ReadResult::NotRead;
    buffer.resize(filled);
    bytes.swap(buffer);
    return ReadResult::Read;
}

}  // namespace

ReadResult ReadWholeFile(const std::string& path, std::int64_t maxBytes, std::string& bytes) {
    // Binary, not text mode: text mode would stop at a 0x1A byte. CR LF pairs
    // are turned into LF by the scanner, the same on every platform.
    std::FILE* file = nullptr;
    if (fopen_s(&file, path.c_str(), "rb") != 0 || file == nullptr) return ReadResult::NotOpened;

    struct _stati64 status;
    ReadResult result = ReadResult::NotRead;
    if (_fstati64(_fileno(file), &status) != 0) {
        result = ReadResult::NotRead;
    } else if ((status.st_mode & _S_IFMT) == _S_IFDIR) {
        result = ReadResult::NotOpened;
    } else if (status.st_size > maxBytes) {
        result = ReadResult::NotRead;  // refused before any of it is read
    } else {
        try {
            result = ReadToEnd(file, (status.st_mode & _S_IFMT) == _S_IFREG ? status.st_size : 0,
                               maxBytes, bytes);
        } catch (const std::bad_alloc&) {
            result = ReadResult::NotRead;
        }
    }
    std::fclose(file);
    return result;
}

// ---- Writing the table --------------------------------------------------

namespace {

std::string RunTag() {
    return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
}

CreateResult CreateNew(const std::string& path, PendingFile& file) {
    // Others may read the file but not write it while it is being filled.
    int descriptor = -1;
    const errno_t error = _sopen_s(&descriptor, path.c_str(),
                                   _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYWR,
                                   _S_IREAD | _S_IWRITE);
    if (error != 0) return error == EEXIST ? CreateResult::AlreadyExists : CreateResult::Failed;
    file.descriptor = descriptor;
    return CreateResult::Created;
}

bool Write(PendingFile& file, const char* bytes, std::size_t count) {
    // _write takes an unsigned int count; write in slices well below that.
    constexpr std::size_t kSlice = 1u << 30;
    while (count > 0) {
        const unsigned slice = static_cast<unsigned>(std::min(count, kSlice));
        const int wrote = _write(file.descriptor, bytes, slice);
        if (wrote <= 0) return false;
        bytes += wrote;
        count -= static_cast<std::size_t>(wrote);
    }
    return true;
}

bool Close(PendingFile& file) {
    const int result = _close(file.descriptor);
    file.descriptor = -1;
    return result == 0;
}

bool Replace(const PendingFile& file, const std::string& finalPath) {
    return MoveFileExA(file.temporaryPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING) !=
           FALSE;
}

void Discard(PendingFile& file) {
    if (file.descriptor >= 0) {
        _close(file.descriptor);
        file.descriptor = -1;
    }
    DeleteFileA(file.temporaryPath.c_str());
}

const OutputFileSystem kHostOutputFileSystem{RunTag, CreateNew, Write, Close, Replace, Discard};

}  // namespace

const OutputFileSystem& HostOutputFileSystem() { return kHostOutputFileSystem; }

// ---- Console ------------------------------------------------------------

// The console's code page decides what the user sees; the bytes go out as
// they are. Standard output stays in text mode, so each LF leaves as CR LF.
void WriteRawBytes(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

void WriteFixedText(std::string_view shiftJisText) { WriteRawBytes(shiftJisText); }

bool FinishStandardOutput() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

void UseBinaryStandardOutput() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);  // no LF to CR LF on the way out
}

void WaitForKey() {
    std::fflush(stdout);
    _getch();
}

}  // namespace strtbl::platform
