// The OS seam on Windows, 32- and 64-bit: UTF-8 paths inside, UTF-16 at every call and on consoles.
#include <windows.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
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

// A character the code page lacks becomes '?', never a look-alike: under
// code page 1252 a path "\u0100.txt" (A with a macron) must not be printed
// as "A.txt", the name of another file. CP_ACP is resolved first: the ANSI
// code page may be UTF-8, which takes no such flag.
std::string BytesFrom(std::wstring_view wide, UINT codePage) {
    if (wide.empty()) return {};
    const int units = static_cast<int>(wide.size());
    if (codePage == CP_ACP) codePage = GetACP();
    const DWORD flags = testing::ConversionFlagsFor(codePage);
    const int size = WideCharToMultiByte(codePage, flags, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(codePage, flags, wide.data(), units, text.data(), size, nullptr, nullptr);
    return text;
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

namespace {

// GetFullPathNameW: '/' to '\\', "..", the current directory and drive, and
// trailing dots and blanks dropped. Empty when it fails.
std::wstring FullPathName(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return {};
    full.resize(length);
    return full;
}

// Where the last part of a path starts: after its last separator, or after
// the drive of a drive-relative name ("C:name").
std::size_t LastPartStart(std::wstring_view path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator != std::wstring_view::npos) return separator + 1;
    return path.size() >= 2 && path[1] == L':' ? 2 : 0;
}

// A name without the trailing dots and blanks that Windows drops from it.
std::wstring_view WithoutTrailingDotsAndBlanks(std::wstring_view name) {
    const std::size_t last = name.find_last_not_of(L". ");
    return last == std::wstring_view::npos ? std::wstring_view() : name.substr(0, last + 1);
}

bool EqualsAsciiIgnoringCase(std::wstring_view text, std::wstring_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const wchar_t unit = text[index] >= L'a' && text[index] <= L'z' ? text[index] - (L'a' - L'A') : text[index];
        if (unit != upper[index]) return false;
    }
    return true;
}

// The digit that ends a port's name: 1 to 9, or the superscripts one, two
// and three (U+00B9, U+00B2, U+00B3), which Windows reads as the ports 1 to 3.
bool IsPortNumber(wchar_t unit) {
    return (unit >= L'1' && unit <= L'9') || unit == L'\u00b9' || unit == L'\u00b2' || unit == L'\u00b3';
}

}  // namespace

bool testing::IsDeviceName(std::wstring_view lastPart) {
    std::wstring_view base = WithoutTrailingDotsAndBlanks(lastPart);
    base = base.substr(0, base.find(L'.'));
    const std::size_t lastNonBlank = base.find_last_not_of(L' ');
    base = lastNonBlank == std::wstring_view::npos ? std::wstring_view() : base.substr(0, lastNonBlank + 1);
    for (const wchar_t* name : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (EqualsAsciiIgnoringCase(base, name)) return true;
    }
    if (base.size() != 4 || !IsPortNumber(base[3])) return false;
    return EqualsAsciiIgnoringCase(base.substr(0, 3), L"COM") || EqualsAsciiIgnoringCase(base.substr(0, 3), L"LPT");
}

// That prefix turns off all other parsing, so the full path comes from
// GetFullPathNameW first; a path the caller already gave in that form, or
// in the device form "\\.\", skips it. GetFullPathNameW turns a last part
// that is a device name ("NUL.txt", "com1.txt. ") into the device itself
// ("\\.\NUL"), and CreateFileW reads CONIN$ and CONOUT$ as the console: then
// the full path of its folder is asked for with a stand-in name, and the
// file's own name put back, so that the file on disk is meant.
std::wstring testing::SystemPath(const std::string& path) {
    const std::wstring wide = WideFrom(path, CP_UTF8);
    if (wide.empty() || StartsWith(wide, L"\\\\?\\") || StartsWith(wide, L"\\\\.\\")) return wide;
    const std::size_t lastPart = LastPartStart(wide);
    const std::wstring_view name = std::wstring_view(wide).substr(lastPart);
    std::wstring full;
    if (IsDeviceName(name)) {
        full = FullPathName(wide.substr(0, lastPart) + L"_");
        if (full.empty() || full.back() != L'_') return wide;
        full.pop_back();
        full += WithoutTrailingDotsAndBlanks(name);
    } else {
        full = FullPathName(wide);
        if (full.empty()) return wide;
    }
    if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\")) return full;
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string OutputArgumentPath(const std::string& argument) {
    const std::wstring wide = WideFrom(argument, CP_UTF8);
    if (LastPartStart(wide) != 0 || !testing::IsDeviceName(wide)) return argument;
    const std::wstring_view name = WithoutTrailingDotsAndBlanks(wide);
    if (name.find(L'.') != std::wstring_view::npos) return argument;  // "NUL.txt": a file of that name
    return "\\\\.\\" + BytesFrom(name, CP_UTF8);
}

namespace {

std::wstring SystemPath(const std::string& path) { return testing::SystemPath(path); }

}  // namespace

PathRules HostPathRules() { return WindowsPathRules(); }

std::vector<std::string> ProgramArguments(int, char*[]) {
    // The wide command line alone. The C run-time's narrow argv was parsed
    // from the command line in the ANSI code page, where a character the page
    // lacks became '?' or a look-alike: a fullwidth quotation mark (U+FF02)
    // became a '"' that splits arguments differently. Without memory to parse
    // it there are no arguments, which the argument report then shows.
    int count = 0;
    const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
    std::vector<std::string> arguments;
    if (wide == nullptr) return arguments;
    for (int index = 0; index < count; ++index) arguments.push_back(BytesFrom(wide.get()[index], CP_UTF8));
    return arguments;
}

// ---- Reading the source -------------------------------------------------

namespace {

bool OpenInput(void*, const std::string& path, InputFile& file) {
    // Binary, not text mode: text mode would stop at a 0x1A byte. CR LF pairs
    // are turned into LF by the scanner, the same on every platform.
    int descriptor = -1;
    if (_wsopen_s(&descriptor, SystemPath(path).c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO, 0) != 0 || descriptor < 0) {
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

#if defined(__SSE2__)
// Four vectors of 16 bytes a step: most of a value holds none of the byte.
const char* FindByte(const char* bytes, std::size_t count, char byte) {
    const __m128i wanted = _mm_set1_epi8(byte);
    const auto matches = [&](std::size_t at) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), wanted);
    };
    std::size_t at = 0;
    for (; at + 64 <= count; at += 64) {
        const __m128i any =
            _mm_or_si128(_mm_or_si128(matches(at), matches(at + 16)), _mm_or_si128(matches(at + 32), matches(at + 48)));
        if (_mm_movemask_epi8(any) != 0) break;
    }
    for (; at + 16 <= count; at += 16) {
        const int mask = _mm_movemask_epi8(matches(at));
        if (mask != 0) return bytes + at + __builtin_ctz(static_cast<unsigned>(mask));
    }
    for (; at < count; ++at) {
        if (bytes[at] == byte) return bytes + at;
    }
    return nullptr;
}
#else
const char* FindByte(const char* bytes, std::size_t count, char byte) {
    return static_cast<const char*>(std::memchr(bytes, static_cast<unsigned char>(byte), count));
}
#endif

std::size_t PageBytes() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const DWORD bytes = system.dwPageSize;
    return bytes != 0 && (bytes & (bytes - 1)) == 0 ? bytes : 4096;
}

// Ordinary memory: large pages need a privilege that programs run by users lack.
char* AllocateValuePiece() { return new (std::nothrow) char[kValuePieceBytes]; }

void FreeValuePiece(char* piece) { delete[] piece; }

// ---- Writing the table --------------------------------------------------

namespace {

std::string RunTag(void*) { return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()); }

// A handle that only reads what `path` is, sharing everything, for a file or
// a folder alike; `entryItself` does not follow a link at `path`.
HANDLE OpenToLookAt(const std::wstring& path, bool entryItself) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (entryItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, flags, nullptr);
}

// What a handle at `path` is: the entry itself, or, through a link, what it names.
testing::EntryKind KindOf(const std::wstring& path, bool entryItself) {
    const HANDLE handle = OpenToLookAt(path, entryItself);
    // Nothing there (or a link to nothing): a new table takes the place.
    // Anything else that cannot be looked at is left to the steps that follow.
    if (handle == INVALID_HANDLE_VALUE) return testing::EntryKind::Replaceable;
    const DWORD type = GetFileType(handle);
    FILE_ATTRIBUTE_TAG_INFO tag{};
    const bool tagKnown = GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) != FALSE;
    CloseHandle(handle);
    return testing::OutputEntryKind(type, tagKnown ? &tag : nullptr);
}

OutputTarget Examine(void*, const std::string& finalPath) {
    const std::wstring path = SystemPath(finalPath);
    testing::EntryKind kind = KindOf(path, true);
    if (kind == testing::EntryKind::Link) kind = KindOf(path, false);
    switch (kind) {
        case testing::EntryKind::Device: return OutputTarget::Device;
        case testing::EntryKind::Refused: return OutputTarget::Refused;
        case testing::EntryKind::Replaceable:
        case testing::EntryKind::Link: break;  // a link to a link the system could not follow
    }
    return OutputTarget::Replaceable;
}

bool IsDeviceType(DWORD type) { return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE; }

bool OpenInPlace(void*, const std::string& finalPath, PendingFile& file) {
    const HANDLE handle = CreateFileW(SystemPath(finalPath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    if (!IsDeviceType(GetFileType(handle))) {  // a file took the device's place meanwhile
        CloseHandle(handle);
        return false;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return false;
    }
    file.descriptor = descriptor;
    return true;
}

// The attributes only: the ACL and the alternate streams come along when
// ReplaceFileW puts the new table in the old one's place.
void KeepIdentity(void*, const std::string& finalPath, PendingFile& file) {
    const HANDLE old = OpenToLookAt(SystemPath(finalPath), false);
    if (old == INVALID_HANDLE_VALUE) return;
    FILE_BASIC_INFO basic{};
    const bool known = GetFileInformationByHandleEx(old, FileBasicInfo, &basic, sizeof basic) != FALSE;
    CloseHandle(old);
    if (!known || (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
    FILE_BASIC_INFO kept{};  // times of zero are left as they are
    kept.FileAttributes = testing::KeptAttributes(basic.FileAttributes);
    const HANDLE table = reinterpret_cast<HANDLE>(_get_osfhandle(file.descriptor));
    SetFileInformationByHandle(table, FileBasicInfo, &kept, sizeof kept);
}

// The temporary table's name, in the form DeleteFileW takes, and whether an
// interruption removes it. The console handler runs on a thread of its own:
// the lock keeps it from reading a name while a retry after a name clash
// puts the next one in its place.
SRWLOCK interruptLock = SRWLOCK_INIT;
std::wstring interruptedPath;
bool cleanupArmed = false;
// The armed name's file was made by this run: only then may the handler delete it.
bool cleanupCreated = false;

CreateResult CreateNew(void*, const std::string& path, PendingFile& file) {
    // Others may read the file but not write it while it is being filled;
    // deleting is shared, so that the console handler below can remove it
    // while it is still open. Used through the C run-time's descriptor
    // afterwards, like every other file of the program.
    const std::wstring systemPath = SystemPath(path);
    const HANDLE handle = CreateFileW(systemPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateResult::AlreadyExists
                                                                           : CreateResult::Failed;
    }
    // Only now is a file of the armed name this run's own: the handler may delete it.
    AcquireSRWLockExclusive(&interruptLock);
    if (cleanupArmed && interruptedPath == systemPath) cleanupCreated = true;
    ReleaseSRWLockExclusive(&interruptLock);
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

bool MayReplace(void*, const std::string& finalPath) {
    return testing::MayReplaceFileWith(GetFileAttributesW(SystemPath(finalPath).c_str()));
}

void SleepFor(DWORD milliseconds) { Sleep(milliseconds); }

// The old table waits under this name while ReplaceFileW swaps the files, so
// that every way it can fail leaves the old table, at its name or here. The
// temporary name was created exclusively, so no other run uses this one.
std::wstring BackupOf(const std::wstring& temporaryPath) { return temporaryPath + L"~"; }

// A folder or a read-only file at the final path denies access for good, not
// for now: reported as such, it is not retried.
DWORD AccessDeniedFor(const std::wstring& to) {
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ERROR_ACCESS_DENIED;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ERROR_DIRECTORY;
    return !testing::MayReplaceFileWith(attributes) ? ERROR_FILE_READ_ONLY : ERROR_ACCESS_DENIED;
}

DWORD MoveOnce(const std::wstring& from, const std::wstring& to) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED ? AccessDeniedFor(to) : error;
}

// True when `path` is the file's own name as the system stores it, so that
// ReplaceFileW works on that entry and nothing else. A link is not, even
// where it shows no reparse point (wine shows a POSIX link as the file it
// names, and its ReplaceFileW would move that file away); nor is a name
// through a substituted drive or a short name, which are moved into place.
bool NamesTheFileItself(const std::wstring& path) {
    const HANDLE handle = OpenToLookAt(path, true);
    if (handle == INVALID_HANDLE_VALUE) return false;
    std::wstring stored(path.size() + 1, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, stored.data(), static_cast<DWORD>(stored.size()), 0);
    if (length >= stored.size()) {
        stored.assign(length, L'\0');
        length = GetFinalPathNameByHandleW(handle, stored.data(), static_cast<DWORD>(stored.size()), 0);
    }
    CloseHandle(handle);
    if (length == 0 || length >= stored.size()) return false;
    stored.resize(length);
    return testing::SameSpelling(stored, path);
}

// One attempt at putting the new table in place: ERROR_SUCCESS, or an error
// that RetryWhileInUse reads.
DWORD ReplaceOnce(const std::wstring& from, const std::wstring& to) {
    if (!testing::ReplacesKeepingIdentity(GetFileAttributesW(to.c_str())) || !NamesTheFileItself(to)) {
        return MoveOnce(from, to);
    }
    const std::wstring backup = BackupOf(from);
    if (ReplaceFileW(to.c_str(), from.c_str(), backup.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr) != FALSE) {
        DeleteFileW(backup.c_str());
        return ERROR_SUCCESS;
    }
    const testing::ReplaceFileStep step = testing::AfterFailedReplaceFile(GetLastError());
    switch (step.next) {
        case testing::ReplaceFileStep::Next::Report: break;
        case testing::ReplaceFileStep::Next::RestoreOld: MoveFileExW(backup.c_str(), to.c_str(), 0); break;
        case testing::ReplaceFileStep::Next::Move: return MoveOnce(from, to);
        case testing::ReplaceFileStep::Next::ExamineAccess: return AccessDeniedFor(to);
    }
    return step.error;
}

ReplaceResult Replace(void*, const PendingFile& file, const std::string& finalPath) {
    const std::wstring from = SystemPath(file.temporaryPath);
    const std::wstring to = SystemPath(finalPath);
    const DWORD error = testing::RetryWhileInUse([&] { return ReplaceOnce(from, to); }, SleepFor);
    // An old table that could not be put back before: at its name again if
    // nothing took that, and otherwise no longer needed.
    const std::wstring backup = BackupOf(from);
    if (GetFileAttributesW(backup.c_str()) != INVALID_FILE_ATTRIBUTES &&
        MoveFileExW(backup.c_str(), to.c_str(), 0) == FALSE) {
        DeleteFileW(backup.c_str());
    }
    if (error == ERROR_SUCCESS) return ReplaceResult::Replaced;
    return testing::IsInUse(error) ? ReplaceResult::StillInUse : ReplaceResult::Refused;
}

void Discard(void*, PendingFile& file) {
    if (file.descriptor >= 0) {
        _close(file.descriptor);
        file.descriptor = -1;
    }
    const std::wstring path = SystemPath(file.temporaryPath);
    testing::RetryWhileInUse(
        [&] {
            if (DeleteFileW(path.c_str()) != FALSE) return DWORD{ERROR_SUCCESS};
            const DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND ? DWORD{ERROR_SUCCESS} : error;
        },
        SleepFor);
}

void ArmInterruptCleanup(void*, const std::string& path) {
    std::wstring systemPath = SystemPath(path);  // made, and the old one freed, outside the lock
    static const bool installed = SetConsoleCtrlHandler(testing::RemoveTemporaryTable, TRUE) != FALSE;
    (void)installed;
    AcquireSRWLockExclusive(&interruptLock);
    interruptedPath.swap(systemPath);
    cleanupArmed = true;
    cleanupCreated = false;
    ReleaseSRWLockExclusive(&interruptLock);
}

void DisarmInterruptCleanup(void*) {
    AcquireSRWLockExclusive(&interruptLock);
    cleanupArmed = false;
    ReleaseSRWLockExclusive(&interruptLock);
}

const OutputFileSystem kHostOutputFileSystem{
    nullptr, RunTag,     Examine, OpenInPlace, CreateNew,           KeepIdentity,          Write,
    Close,   MayReplace, Replace, Discard,     ArmInterruptCleanup, DisarmInterruptCleanup};

}  // namespace

const OutputFileSystem& HostOutputFileSystem() { return kHostOutputFileSystem; }

// A write that cannot go on fails with an error here; no signal ends the program.
void ReportFailedWritesAsErrors() {}

DWORD testing::ConversionFlagsFor(UINT codePage) {
    switch (codePage) {
        case CP_UTF8:
        case 54936:  // GB18030
        case CP_UTF7:
        case 42:  // Symbol
        case 50220:
        case 50221:
        case 50222:
        case 50225:
        case 50227:
        case 50229:  // ISO-2022
            return 0;
        default: return codePage >= 57002 && codePage <= 57011 ? 0 : WC_NO_BEST_FIT_CHARS;  // ISCII
    }
}

testing::EntryKind testing::OutputEntryKind(DWORD fileType, const FILE_ATTRIBUTE_TAG_INFO* tag) {
    if (IsDeviceType(fileType)) return EntryKind::Device;
    if (fileType != FILE_TYPE_DISK) return EntryKind::Refused;
    if (tag == nullptr || (tag->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return EntryKind::Replaceable;
    switch (tag->ReparseTag) {
        case IO_REPARSE_TAG_SYMLINK:
        case IO_REPARSE_TAG_MOUNT_POINT: return EntryKind::Link;
        case kReparseTagUnixSocket: return EntryKind::Refused;
        default: return EntryKind::Replaceable;  // a file kept by a filter: deduplicated, in the cloud
    }
}

DWORD testing::KeptAttributes(DWORD old) {
    return (old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)) |
           FILE_ATTRIBUTE_ARCHIVE;
}

bool testing::ReplacesKeepingIdentity(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

testing::ReplaceFileStep testing::AfterFailedReplaceFile(DWORD error) {
    using Next = ReplaceFileStep::Next;
    switch (error) {
        // The names are as they were: another program holds the old table
        // or the new one.
        case ERROR_UNABLE_TO_REMOVE_REPLACED:
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT: return {Next::Report, ERROR_SHARING_VIOLATION};
        // The old table waits at the backup name: it goes back first.
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: return {Next::RestoreOld, ERROR_SHARING_VIOLATION};
        // The old table went away meanwhile: nothing is left to keep.
        case ERROR_FILE_NOT_FOUND: return {Next::Move, error};
        case ERROR_ACCESS_DENIED: return {Next::ExamineAccess, error};
        default: return {Next::Report, error};
    }
}

bool testing::MayReplaceFileWith(DWORD attributes) {
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
           (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

bool testing::IsInUse(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION; }

DWORD testing::RetryWhileInUse(const std::function<DWORD()>& attempt, const std::function<void(DWORD)>& sleep) {
    constexpr DWORD kFirstPause = 5;
    constexpr DWORD kLongestPause = 250;
    DWORD error = attempt();
    DWORD slept = 0;
    for (DWORD pause = kFirstPause; IsInUse(error) && slept < kInUseRetryMilliseconds;
         pause = std::min(pause * 2, kLongestPause)) {
        const DWORD step = std::min(pause, kInUseRetryMilliseconds - slept);
        sleep(step);
        slept += step;
        error = attempt();
    }
    return error;
}

namespace {

// The identity of `path` through one handle; `entryItself` does not follow
// a link at `path`.
testing::FileIdentity IdentityOf(const std::string& path, bool entryItself) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (entryItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle =
        CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    FILE_ID_INFO extended{};
    BY_HANDLE_FILE_INFORMATION basic{};
    // FileIdInfo needs Windows 8 and a file system that has it; the index is older.
    const bool extendedKnown = GetFileInformationByHandleEx(handle, FileIdInfo, &extended, sizeof extended) != FALSE;
    const bool basicKnown = GetFileInformationByHandle(handle, &basic) != FALSE;
    CloseHandle(handle);
    return testing::IdentityFrom(extendedKnown ? &extended : nullptr, basicKnown ? &basic : nullptr);
}

bool IsKnown(const testing::FileIdentity& identity) {
    for (const unsigned char byte : identity.id) {
        if (byte != 0) return true;
    }
    return false;
}

}  // namespace

testing::FileIdentity testing::IdentityFrom(const FILE_ID_INFO* extended, const BY_HANDLE_FILE_INFORMATION* basic) {
    FileIdentity identity;
    if (extended != nullptr) {
        identity.volume = extended->VolumeSerialNumber;
        std::copy(std::begin(extended->FileId.Identifier), std::end(extended->FileId.Identifier), identity.id.begin());
        if (IsKnown(identity)) return identity;
    }
    identity = {};
    if (basic == nullptr) return identity;
    const std::uint64_t index = (std::uint64_t{basic->nFileIndexHigh} << 32) | basic->nFileIndexLow;
    // All ones is ReFS's "no 64-bit id": unknown, like zero.
    if (index == ~std::uint64_t{0}) return identity;
    identity.volume = basic->dwVolumeSerialNumber;
    // Where both exist (NTFS), the 128-bit id is the 64-bit index, least
    // significant byte first, and zeros: the two forms compare alike.
    for (std::size_t byte = 0; byte < 8; ++byte) identity.id[byte] = static_cast<unsigned char>(index >> (8 * byte));
    return identity;
}

bool testing::SameFileIdentity(const FileIdentity& read, const FileIdentity& replaced) {
    return IsKnown(read) && IsKnown(replaced) && read.volume == replaced.volume && read.id == replaced.id;
}

bool testing::SameSpelling(const std::wstring& readPath, const std::wstring& replacedPath) {
    return CompareStringOrdinal(readPath.c_str(), -1, replacedPath.c_str(), -1, TRUE) == CSTR_EQUAL;
}

bool IsSameFile(const std::string& readPath, const std::string& replacedPath) {
    const testing::FileIdentity read = IdentityOf(readPath, false);
    const testing::FileIdentity replaced = IdentityOf(replacedPath, true);
    if (IsKnown(read) && IsKnown(replaced)) return testing::SameFileIdentity(read, replaced);
    // A drive without identities: a source that names its own table still
    // survives, though another spelling of it (a link, say) goes unseen.
    return testing::SameSpelling(SystemPath(readPath), SystemPath(replacedPath));
}

// Runs on its own thread when the console sends Ctrl-C, Ctrl-Break or the
// close of its window. The file may still be open: sharing deletion, it is
// gone once the process ends. FALSE hands the event on to the default
// handler, which ends the process with its usual status.
BOOL WINAPI testing::RemoveTemporaryTable(DWORD) {
    AcquireSRWLockExclusive(&interruptLock);
    if (cleanupArmed && cleanupCreated) DeleteFileW(interruptedPath.c_str());
    ReleaseSRWLockExclusive(&interruptLock);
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

// False when the write failed or was cut short.
bool WriteToConsole(Stream stream, HANDLE console, std::wstring_view text) {
    std::fflush(StreamFile(stream));  // whatever went through the C run-time comes first
    std::wstring lines;
    for (const wchar_t unit : text) {
        if (unit == L'\n') lines += L'\r';
        lines += unit;
    }
    return testing::WriteConsoleInPieces(lines, [&](const wchar_t* units, DWORD count, DWORD& took) {
        return WriteConsoleW(console, units, count, &took, nullptr) != FALSE;
    });
}

}  // namespace

bool testing::WriteConsoleInPieces(std::wstring_view text, const ConsoleWrite& write) {
    while (!text.empty()) {
        std::size_t piece = std::min(text.size(), kConsolePieceUnits);
        // Half a character would show as two wrong ones.
        if (piece < text.size() && IS_HIGH_SURROGATE(text[piece - 1])) --piece;
        DWORD took = 0;
        if (!write(text.data(), static_cast<DWORD>(piece), took) || took == 0 || took > piece) return false;
        text.remove_prefix(took);
    }
    return true;
}

struct Console::State {
    HANDLE output = ConsoleOf(STD_OUTPUT_HANDLE);
    HANDLE errors = ConsoleOf(STD_ERROR_HANDLE);
    // STRTBL_MESSAGE_CHARSET=locale: pipes and files get the fixed texts in
    // the ANSI code page, the one paths are printed in there, not Shift_JIS.
    bool ansiCodePage = [] {
        const char* value = std::getenv(kMessageCharsetVariable);
        return value != nullptr && value == kMessageCharsetLocale;
    }();

    // A console write to standard output that failed or was cut short: the
    // output is lost as surely as a failed write to a pipe.
    mutable bool outputLost = false;

    HANDLE ConsoleFor(Stream stream) const { return stream == Stream::Error ? errors : output; }
    void Write(Stream stream, HANDLE console, std::wstring_view text) const {
        if (!WriteToConsole(stream, console, text) && stream == Stream::Output) outputLost = true;
    }
};

Console::Console() : state_(std::make_unique<State>()) {}
Console::~Console() = default;

// Standard output stays in text mode, so each LF leaves as CR LF.
void WriteRawBytes(Stream stream, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), StreamFile(stream));
}

void WriteFixedText(const Console& console, Stream stream, std::string_view shiftJisText, std::string_view) {
    const HANDLE handle = console.HeldState().ConsoleFor(stream);
    if (handle != INVALID_HANDLE_VALUE) {
        console.HeldState().Write(stream, handle, WideFrom(shiftJisText, 932));
    } else if (console.HeldState().ansiCodePage) {
        WriteRawBytes(stream, BytesFrom(WideFrom(shiftJisText, 932), CP_ACP));
    } else {
        WriteRawBytes(stream, shiftJisText);  // the bytes pipes and files have always had
    }
}

// The text is UTF-8 here, so a name the caller escaped for a console
// (IsTerminal) had its C1 and direction controls found as the characters they
// are, and its escapes, plain ASCII, reach the console's UTF-16 unchanged.
void WriteNativeText(const Console& console, Stream stream, std::string_view text) {
    const HANDLE handle = console.HeldState().ConsoleFor(stream);
    const std::wstring wide = WideFrom(text, CP_UTF8);
    if (handle != INVALID_HANDLE_VALUE) {
        console.HeldState().Write(stream, handle, wide);
    } else {
        // In the ANSI code page, the one a pipe's reader expects; a character
        // the page lacks becomes '?'.
        WriteRawBytes(stream, BytesFrom(wide, CP_ACP));
    }
}

bool IsTerminal(const Console& console, Stream stream) {
    return console.HeldState().ConsoleFor(stream) != INVALID_HANDLE_VALUE;
}

bool ShiftJisToUtf8(std::string_view shiftJis, std::string& utf8) {
    if (shiftJis.empty()) {
        utf8.clear();
        return true;
    }
    const int size = static_cast<int>(shiftJis.size());
    const int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, shiftJis.data(), size, nullptr, 0);
    if (units <= 0) return false;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, shiftJis.data(), size, wide.data(), units);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    utf8.assign(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), bytes, nullptr, nullptr);
    return true;
}

// Arguments and paths are held in UTF-8 here: both are shown alike.
void WriteLocaleText(const Console& console, Stream stream, std::string_view utf8Text) {
    WriteNativeText(console, stream, utf8Text);
}

bool LocaleIsJapanese() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

bool FinishStandardOutput(const Console& console) {
    return std::fflush(stdout) == 0 && !std::ferror(stdout) && !console.HeldState().outputLost;
}

void UseBinaryStandardOutput() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);  // no LF to CR LF on the way out
}

bool testing::WaitsForKey(bool inputIsConsole, bool consoleHasWindow) { return inputIsConsole && consoleHasWindow; }

bool testing::ClosesWithTheProgram(bool inputIsConsole, bool consoleHasWindow, DWORD attachedProcesses) {
    return WaitsForKey(inputIsConsole, consoleHasWindow) && attachedProcesses == 1;
}

namespace {

// _getch reads the console's own input, whatever stdin is: only a stdin that
// is that console promises a key. A console without a window (a child
// started with CREATE_NO_WINDOW by a build tool or a scheduler) has no one
// to press it.
bool KeyCanBeWaitedFor() {
    DWORD mode = 0;
    const bool inputIsConsole = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE;
    return testing::WaitsForKey(inputIsConsole, GetConsoleWindow() != nullptr);
}

}  // namespace

void WaitForKey() {
    std::fflush(stdout);
    if (!KeyCanBeWaitedFor()) return;
    // A key typed ahead, before the message was shown, must not end the wait.
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
    _getch();
}

bool ConsoleClosesWithTheProgram() {
    // A window opened for this process alone, as when a file is dropped on
    // the program: a shell or a build tool would be attached too.
    DWORD processes[2];
    const DWORD attached = GetConsoleProcessList(processes, 2);
    DWORD mode = 0;
    return testing::ClosesWithTheProgram(GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE,
                                         GetConsoleWindow() != nullptr, attached);
}

}  // namespace strtbl::platform
