// What the Windows seam decides, as functions its tests call directly; the programs never do.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace strtbl::platform::testing {

// The console handler that removes an interrupted run's temporary table; it
// returns FALSE, so that the default handler then ends the process.
BOOL WINAPI RemoveTemporaryTable(DWORD event);

// The form of a UTF-8 path that every wide call takes: absolute, with the
// "\\?\" prefix that lifts the MAX_PATH limit. A path already in that form
// is used as given, trailing dots and blanks included.
std::wstring SystemPath(const std::string& path);

// One file's identity: its volume and its 128-bit file id. All zeros is
// unknown: some network and virtual drives report zeros for every file.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::array<unsigned char, 16> id{};
};

// The identity from what a handle's queries returned, null for a query that
// failed: FileIdInfo's 128-bit id first, unique on every file system; the
// 64-bit index (not unique on ReFS) when that is missing or unknown.
FileIdentity IdentityFrom(const FILE_ID_INFO* extended, const BY_HANDLE_FILE_INFORMATION* basic);

// Two known identities that are equal; an unknown one is never the same file.
bool SameFileIdentity(const FileIdentity& read, const FileIdentity& replaced);

// Where a drive gives no identity, two system paths name one file when they
// are spelled alike but for case, as the file system compares names.
bool SameSpelling(const std::wstring& readPath, const std::wstring& replacedPath);

// The flags for WideCharToMultiByte into `codePage`, a real code page (not
// CP_ACP): WC_NO_BEST_FIT_CHARS, so that a character the code page lacks
// becomes '?' and never a look-alike, wherever the function takes it; 0 for
// UTF-8, GB18030, UTF-7, Symbol and the ISO-2022 and ISCII code pages, for
// which it fails any other flag with ERROR_INVALID_FLAGS.
DWORD ConversionFlagsFor(UINT codePage);

// True for the last part of a path that Windows reads as a device: CON,
// PRN, AUX, NUL, the consoles CONIN$ and CONOUT$, COM1-COM9 and LPT1-LPT9,
// and COM and LPT with a superscript one, two or three (U+00B9, U+00B2,
// U+00B3), in any case, with any extension, with trailing dots or blanks
// ("nul.txt", "COM1 .log. ", "conout$.txt").
bool IsDeviceName(std::wstring_view lastPart);

// What stands at an output path, from its handle's file type and its
// attributes and reparse tag (null when they could not be read).
enum class EntryKind {
    Replaceable,  // a file, a folder (refused later), or nothing known against it
    Device,  // a character device (NUL, CON, COM1) or a pipe
    Link,  // a symbolic link or a junction: what it names decides
    Refused,  // a socket, or a handle of no known type
};
inline constexpr DWORD kReparseTagUnixSocket = 0x80000023;  // IO_REPARSE_TAG_AF_UNIX
EntryKind OutputEntryKind(DWORD fileType, const FILE_ATTRIBUTE_TAG_INFO* tag);

// The attributes a new table takes over from the one it replaces: hidden,
// system and not-indexed. Archive is always set, since the table changed;
// read-only never is, since a read-only table is never replaced.
DWORD KeptAttributes(DWORD old);

// An existing file, not a folder or a link, is replaced with ReplaceFileW,
// which keeps its ACL and streams; anything else is moved into place. A link
// is replaced itself, its target kept, as on POSIX.
bool ReplacesKeepingIdentity(DWORD attributes);

// What follows a failed ReplaceFileW, which leaves the files differently per
// error (its documentation): then `error` goes to RetryWhileInUse.
struct ReplaceFileStep {
    enum class Next {
        Report,  // the names are as they were
        RestoreOld,  // the old table is at the backup name: put it back
        Move,  // the old table is gone: the new one is moved in
        ExamineAccess,  // access denied: a folder and a read-only file are told apart
    };
    Next next;
    DWORD error;
};
ReplaceFileStep AfterFailedReplaceFile(DWORD error);

// The read-only attribute on a file keeps it from being replaced. No file
// (INVALID_FILE_ATTRIBUTES) is left to the steps that follow; on a folder
// the attribute means something else.
bool MayReplaceFileWith(DWORD attributes);

// How long, in all, the pauses between attempts on a file that another
// program holds add up to at most: an antivirus scanner or an indexer that
// briefly holds a fresh file lets go well within it.
inline constexpr DWORD kInUseRetryMilliseconds = 2000;

// True for the errors that mean another program holds the file for now.
bool IsInUse(DWORD error);

// Calls `attempt` (ERROR_SUCCESS or its error) until it succeeds or fails for
// another reason than IsInUse, sleeping with `sleep` between attempts, the
// pauses doubling from 5 ms to at most 250 ms and kInUseRetryMilliseconds in
// all. Returns the last attempt's result.
DWORD RetryWhileInUse(const std::function<DWORD()>& attempt, const std::function<void(DWORD)>& sleep);

// The largest piece handed to one WriteConsoleW: older Windows fails a write
// of more than about 64 KB, which 8192 UTF-16 units stay well below.
inline constexpr std::size_t kConsolePieceUnits = 8192;

// Writes all of `text` through `write` (WriteConsoleW's shape: the units,
// their count, the count it took), in pieces of at most kConsolePieceUnits
// that never part a surrogate pair. False once a write fails or takes nothing.
using ConsoleWrite = std::function<bool(const wchar_t* units, DWORD count, DWORD& written)>;
bool WriteConsoleInPieces(std::wstring_view text, const ConsoleWrite& write);

// The key wait: only when standard input is the console, and that console
// has a window that someone can see.
bool WaitsForKey(bool inputIsConsole, bool consoleHasWindow);

// A console closes with the program when the key could be waited for and no
// other process (a shell, a build tool) is attached to it.
bool ClosesWithTheProgram(bool inputIsConsole, bool consoleHasWindow, DWORD attachedProcesses);

}  // namespace strtbl::platform::testing
