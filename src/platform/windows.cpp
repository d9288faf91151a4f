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

OpenResult OpenInput(const std::string& path, std::int64_t maxBytes, InputFile& file) {
    // Binary, not text mode: text mode would stop at a 0x1A byte. CR LF pairs
    // are turned into LF by the scanner, the same on every platform.
    int descriptor = -1;
    if (_sopen_s(&descriptor, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0 ||
        descriptor < 0) {
        return OpenResult::NotOpened;
    }
    struct _stati64 status;
    OpenResult result = OpenResult::Opened;
    if (_fstati64(descriptor, &status) != 0) {
        result = OpenResult::NotRead;
    } else if ((status.st_mode & _S_IFMT) == _S_IFDIR) {
        result = OpenResult::NotOpened;
    } else if ((status.st_mode & _S_IFMT) == _S_IFREG && status.st_size > maxBytes) {
        result = OpenResult::NotRead;  // refused before any of it is read
    }
    if (result != OpenResult::Opened) {
        _close(descriptor);
        return result;
    }
    file.descriptor = descriptor;
    return OpenResult::Opened;
}

std::int64_t ReadInput(InputFile& file, char* buffer, std::size_t capacity) {
    // _read takes an unsigned int count and returns an int.
    const unsigned count = static_cast<unsigned>(std::min<std::size_t>(capacity, 1u << 30));
    return _read(file.descriptor, buffer, count);
}

void CloseInput(InputFile& file) {
    _close(file.descriptor);
    file.descriptor = -1;
}

const InputFileSystem kHostInputFileSystem{OpenInput, ReadInput, CloseInput};

}  // namespace

const InputFileSystem& HostInputFileSystem() { return kHostInputFileSystem; }

// ---- Writing the table --------------------------------------------------

// The console handler that removes an interrupted run's temporary table.
BOOL WINAPI RemoveTemporaryTable(DWORD event);

namespace {

std::string RunTag() {
    return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
}

CreateResult CreateNew(const std::string& path, PendingFile& file) {
    // Others may read the file but not write it while it is being filled;
    // deleting is shared, so that the console handler below can remove it
    // while it is still open. Opened through the C run-time's descriptor
    // afterwards, like every other file of the program.
    const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateResult::AlreadyExists
                                                                           : CreateResult::Failed;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        DeleteFileA(path.c_str());
        return CreateResult::Failed;
    }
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

// The temporary table's name, changed only while no cleanup is armed.
std::string interruptedPath;
volatile LONG cleanupArmed = 0;

void ArmInterruptCleanup(const std::string& path) {
    InterlockedExchange(&cleanupArmed, 0);
    interruptedPath = path;
    static const bool installed = SetConsoleCtrlHandler(RemoveTemporaryTable, TRUE) != FALSE;
    (void)installed;
    InterlockedExchange(&cleanupArmed, 1);
}

void DisarmInterruptCleanup() { InterlockedExchange(&cleanupArmed, 0); }

const OutputFileSystem kHostOutputFileSystem{RunTag,  CreateNew, Write, Close, Replace, Discard,
                                             ArmInterruptCleanup, DisarmInterruptCleanup};

}  // namespace

const OutputFileSystem& HostOutputFileSystem() { return kHostOutputFileSystem; }

namespace {

// The volume and the file index of `path`, which name one file whatever the
// spelling; `entryItself` does not follow a link at `path`.
bool FileIdentity(const std::string& path, bool entryItself, BY_HANDLE_FILE_INFORMATION& identity) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (entryItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(handle, &identity) != FALSE;
    CloseHandle(handle);
    return known;
}

}  // namespace

bool IsSameFile(const std::string& readPath, const std::string& replacedPath) {
    BY_HANDLE_FILE_INFORMATION read{};
    BY_HANDLE_FILE_INFORMATION replaced{};
    return FileIdentity(readPath, false, read) && FileIdentity(replacedPath, true, replaced) &&
           read.dwVolumeSerialNumber == replaced.dwVolumeSerialNumber &&
           read.nFileIndexHigh == replaced.nFileIndexHigh && read.nFileIndexLow == replaced.nFileIndexLow;
}

// Runs on its own thread when the console sends Ctrl-C, Ctrl-Break or the
// close of its window. The file may still be open: sharing deletion, it is
// gone once the process ends. FALSE hands the event on to the default
// handler, which ends the process with its usual status.
BOOL WINAPI RemoveTemporaryTable(DWORD) {
    if (InterlockedCompareExchange(&cleanupArmed, 0, 0) != 0) DeleteFileA(interruptedPath.c_str());
    return FALSE;
}

// ---- Console ------------------------------------------------------------

// The console's code page decides what the user sees; the bytes go out as
// they are. Standard output stays in text mode, so each LF leaves as CR LF.
void WriteRawBytes(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

void WriteFixedText(std::string_view shiftJisText, std::string_view) { WriteRawBytes(shiftJisText); }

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
