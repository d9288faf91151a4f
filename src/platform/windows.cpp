// The OS seam on 32-bit Windows: UTF-8 paths inside, UTF-16 at every call, UTF-16 on consoles.
#include <windows.h>

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/windows_testing.h"

namespace strtbl::platform {

// ---- Text and paths -----------------------------------------------------

namespace {

// Every path and argument is held as UTF-8, so that any name survives,
// whatever the ANSI code page lacks, and the path rules stay byte rules: no
// byte of a UTF-8 character is ever '\' or '/'.
std::wstring WideFrom(std::string_view text, UINT codePage) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    if (units > 0) MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), units);
    return wide;
}

std::string BytesFrom(std::wstring_view wide, UINT codePage) {
    if (wide.empty()) return {};
    const int units = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(codePage, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(codePage, 0, wide.data(), units, text.data(), size, nullptr, nullptr);
    return text;
}

// The form of `path` that every wide call takes: absolute, with the "\\?\"
// prefix that lifts the MAX_PATH limit without the registry switch that a
// manifest's longPathAware needs. That prefix turns off all other parsing,
// so the full path comes from GetFullPathNameW first ('/' to '\', "..").
std::wstring SystemPath(const std::string& path) {
    const std::wstring wide = WideFrom(path, CP_UTF8);
    if (wide.empty()) return wide;
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return wide;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return wide;
    full.resize(length);
    if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return full;
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace

PathRules HostPathRules() { return WindowsPathRules(); }

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
    // The narrow argv has already lost what the ANSI code page lacks: '?'.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr || count != argc) {
        if (wide != nullptr) LocalFree(wide);
        for (int index = 0; index < argc; ++index) arguments.push_back(BytesFrom(WideFrom(argv[index], CP_ACP), CP_UTF8));
        return arguments;
    }
    for (int index = 0; index < count; ++index) arguments.push_back(BytesFrom(wide[index], CP_UTF8));
    LocalFree(wide);
    return arguments;
}

// ---- Reading the source -------------------------------------------------

namespace {

bool OpenInput(void*, const std::string& path, InputFile& file) {
    // Binary, not text mode: text mode would stop at a 0x1A byte. CR LF pairs
    // are turned into LF by the scanner, the same on every platform.
    int descriptor = -1;
    if (_wsopen_s(&descriptor, SystemPath(path).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0 ||
        descriptor < 0) {
        return false;
    }
    file.descriptor = descriptor;
    struct _stati64 status;
    if (_fstati64(descriptor, &status) != 0) {
        file.kind = FileKind::Unknown;
    } else if ((status.st_mode & _S_IFMT) == _S_IFDIR) {
        file.kind = FileKind::Directory;
    } else if ((status.st_mode & _S_IFMT) == _S_IFREG) {
        file.kind = FileKind::Regular;
        file.size = status.st_size;
    } else {
        file.kind = FileKind::Stream;
    }
    return true;
}

std::int64_t ReadInput(void*, InputFile& file, char* buffer, std::size_t capacity) {
    // _read takes an unsigned int count and returns an int.
    const unsigned count = static_cast<unsigned>(std::min<std::size_t>(capacity, 1u << 30));
    return _read(file.descriptor, buffer, count);
}

void CloseInput(void*, InputFile& file) {
    _close(file.descriptor);
    file.descriptor = -1;
}

const InputFileSystem kHostInputFileSystem{nullptr, OpenInput, ReadInput, CloseInput};

}  // namespace

const InputFileSystem& HostInputFileSystem() { return kHostInputFileSystem; }

// ---- Writing the table --------------------------------------------------

namespace {

std::string RunTag(void*) {
    return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64());
}

CreateResult CreateNew(void*, const std::string& path, PendingFile& file) {
    // Others may read the file but not write it while it is being filled;
    // deleting is shared, so that the console handler below can remove it
    // while it is still open. Used through the C run-time's descriptor
    // afterwards, like every other file of the program.
    const std::wstring systemPath = SystemPath(path);
    const HANDLE handle = CreateFileW(systemPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateResult::AlreadyExists
                                                                           : CreateResult::Failed;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        DeleteFileW(systemPath.c_str());
        return CreateResult::Failed;
    }
    file.descriptor = descriptor;
    return CreateResult::Created;
}

bool Write(void*, PendingFile& file, const char* bytes, std::size_t count) {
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

bool Close(void*, PendingFile& file) {
    const int result = _close(file.descriptor);
    file.descriptor = -1;
    return result == 0;
}

bool Replace(void*, const PendingFile& file, const std::string& finalPath) {
    return MoveFileExW(SystemPath(file.temporaryPath).c_str(), SystemPath(finalPath).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != FALSE;
}

void Discard(void*, PendingFile& file) {
    if (file.descriptor >= 0) {
        _close(file.descriptor);
        file.descriptor = -1;
    }
    DeleteFileW(SystemPath(file.temporaryPath).c_str());
}

// The temporary table's name, in the form DeleteFileW takes, made before the
// file exists and changed only while no cleanup is armed.
std::wstring interruptedPath;
volatile LONG cleanupArmed = 0;

void ArmInterruptCleanup(void*, const std::string& path) {
    InterlockedExchange(&cleanupArmed, 0);
    interruptedPath = SystemPath(path);
    static const bool installed = SetConsoleCtrlHandler(testing::RemoveTemporaryTable, TRUE) != FALSE;
    (void)installed;
    InterlockedExchange(&cleanupArmed, 1);
}

void DisarmInterruptCleanup(void*) { InterlockedExchange(&cleanupArmed, 0); }

const OutputFileSystem kHostOutputFileSystem{nullptr, RunTag,  CreateNew, Write, Close, Replace, Discard,
                                             ArmInterruptCleanup, DisarmInterruptCleanup};

}  // namespace

const OutputFileSystem& HostOutputFileSystem() { return kHostOutputFileSystem; }

namespace {

// The volume and the file index of `path`, which name one file whatever the
// spelling; `entryItself` does not follow a link at `path`.
bool FileIdentity(const std::string& path, bool entryItself, BY_HANDLE_FILE_INFORMATION& identity) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (entryItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle = CreateFileW(SystemPath(path).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, flags, nullptr);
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
BOOL WINAPI testing::RemoveTemporaryTable(DWORD) {
    if (InterlockedCompareExchange(&cleanupArmed, 0, 0) != 0) DeleteFileW(interruptedPath.c_str());
    return FALSE;
}

// ---- Console ------------------------------------------------------------

namespace {

// A console shows UTF-16, whatever its code page; anything else (a pipe, a
// file, NUL) gets bytes.
HANDLE ConsoleOf(DWORD standardHandle) {
    const HANDLE output = GetStdHandle(standardHandle);
    DWORD mode = 0;
    return output != INVALID_HANDLE_VALUE && output != nullptr && GetConsoleMode(output, &mode) != FALSE
               ? output
               : INVALID_HANDLE_VALUE;
}

std::FILE* StreamFile(Stream stream) { return stream == Stream::Error ? stderr : stdout; }

void WriteToConsole(Stream stream, HANDLE console, std::wstring_view text) {
    std::fflush(StreamFile(stream));  // whatever went through the C run-time comes first
    std::wstring lines;
    for (const wchar_t unit : text) {
        if (unit == L'\n') lines += L'\r';
        lines += unit;
    }
    DWORD written = 0;
    WriteConsoleW(console, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
}

}  // namespace

struct Console::State {
    HANDLE output = ConsoleOf(STD_OUTPUT_HANDLE);
    HANDLE errors = ConsoleOf(STD_ERROR_HANDLE);
    // STRTBL_MESSAGE_CHARSET=locale: pipes and files get the fixed texts in
    // the ANSI code page, the one paths are printed in there, not Shift_JIS.
    bool ansiCodePage = [] {
        const char* value = std::getenv(kMessageCharsetVariable);
        return value != nullptr && value == kMessageCharsetLocale;
    }();

    HANDLE ConsoleFor(Stream stream) const { return stream == Stream::Error ? errors : output; }
};

Console::Console() : state_(std::make_unique<State>()) {}
Console::~Console() = default;

// Standard output stays in text mode, so each LF leaves as CR LF.
void WriteRawBytes(Stream stream, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), StreamFile(stream));
}

void WriteFixedText(const Console& console, Stream stream, std::string_view shiftJisText, std::string_view) {
    const HANDLE handle = console.Of().ConsoleFor(stream);
    if (handle != INVALID_HANDLE_VALUE) {
        WriteToConsole(stream, handle, WideFrom(shiftJisText, 932));
    } else if (console.Of().ansiCodePage) {
        WriteRawBytes(stream, BytesFrom(WideFrom(shiftJisText, 932), CP_ACP));
    } else {
        WriteRawBytes(stream, shiftJisText);  // the bytes pipes and files have always had
    }
}

void WriteNativeText(const Console& console, Stream stream, std::string_view text) {
    const HANDLE handle = console.Of().ConsoleFor(stream);
    const std::wstring wide = WideFrom(text, CP_UTF8);
    if (handle != INVALID_HANDLE_VALUE) {
        WriteToConsole(stream, handle, wide);
    } else {
        // In the ANSI code page, as the narrow argument vector had them; a
        // character the page lacks becomes what WideCharToMultiByte makes of it.
        WriteRawBytes(stream, BytesFrom(wide, CP_ACP));
    }
}

bool FinishStandardOutput() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

void UseBinaryStandardOutput() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);  // no LF to CR LF on the way out
}

void WaitForKey() {
    std::fflush(stdout);
    _getch();
}

bool ConsoleClosesWithTheProgram() {
    // Stdin must be that console, or there is no key to wait for.
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) == FALSE) return false;
    // A window opened for this process alone, as when a file is dropped on
    // the program: a shell or a build tool would be attached too.
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

}  // namespace strtbl::platform
