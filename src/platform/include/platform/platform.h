// The operating-system seam: every call the converter makes to the OS goes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_rules.h"

namespace strtbl::platform {

// Path rules of the host: which bytes separate directories, which one joins
// the output path, and how double-byte characters are recognised.
PathRules HostPathRules();

// The program's arguments, argv[0] included, in the form every call here
// takes: the bytes as given on POSIX; UTF-8 from the wide command line on
// Windows, so that a name the ANSI code page lacks still names its file.
std::vector<std::string> ProgramArguments(int argc, char* argv[]);

// What an open file is. The rules for each kind (a directory is no source,
// a regular file has a size limit) are applied above this seam.
enum class FileKind {
    Regular,  // `size` is its length
    Directory,
    Stream,  // a pipe, a FIFO, a device: its length shows as it is read
    Unknown,  // what it is could not be learned
};

// A file open for reading, in binary: no byte is translated or dropped.
struct InputFile {
    int descriptor = -1;
    FileKind kind = FileKind::Unknown;
    std::int64_t size = 0;
};

// The primitives of reading a file, as a table of functions so that tests
// can make any one of them fail. `context` is handed to each: the state of a
// test's fake, or nothing for the host's.
struct InputFileSystem {
    void* context;
    // Opens `path` and reports its kind and size; false when it cannot be opened.
    bool (*Open)(void* context, const std::string& path, InputFile& file);
    // Reads up to `capacity` bytes: the count, 0 at the end of the file, or
    // -1 for a read error. An interrupted read is retried.
    std::int64_t (*Read)(void* context, InputFile& file, char* buffer, std::size_t capacity);
    void (*Close)(void* context, InputFile& file);
};

const InputFileSystem& HostInputFileSystem();

// The size of a memory page, a power of two: where read buffers start.
std::size_t PageBytes();

// Memory for one piece of a large value, kValuePieceBytes long, or nullptr
// when there is none. Where the system offers huge pages the piece lies in
// one: a piece filled once costs one page fault instead of hundreds. Freed
// only with FreeValuePiece.
inline constexpr std::size_t kValuePieceBytes = std::size_t{2} << 20;
char* AllocateValuePiece();
void FreeValuePiece(char* piece);

// The first `byte` in bytes[0, count), or nullptr: memchr, as fast as the
// platform's C run-time offers it. Windows' msvcrt looks at one byte at a
// time, which made a large value's search for its closing quote a quarter of
// a conversion; there it is 16 bytes a step.
const char* FindByte(const char* bytes, std::size_t count, char byte);

// An output file under construction: a new temporary file beside its final
// name, replaced into place only once it is complete.
struct PendingFile {
    std::string temporaryPath;
    int descriptor = -1;
};

enum class CreateResult { Created, AlreadyExists, Failed };

// What stands at an output path, as the writer treats it.
enum class OutputTarget {
    Replaceable,  // nothing, a regular file or a link (or a directory, which the
    // replacement then refuses): replaced through a temporary file
    Device,  // a FIFO or a character or block device, or a link to one that may be
    // followed: written as it stands, never replaced
    Refused,  // a socket, or anything else that is neither a file nor a device
};

enum class ReplaceResult {
    Replaced,
    Refused,  // the final path cannot take the file (a directory stands there, say)
    StillInUse,  // another program held a file throughout the bounded retries (Windows)
};

// The primitives the table writer needs, as a table of functions so that
// tests can make any one of them fail; `context` as for InputFileSystem.
struct OutputFileSystem {
    void* context;
    // A tag that sets this run's temporary names apart from those of other
    // runs, also concurrent ones (the process id and the time).
    std::string (*RunTag)(void* context);
    // What stands at `finalPath`: examined without following a final link,
    // then through it. On POSIX a link is followed to a FIFO or a device only
    // when it belongs to the user running the program or to the owner of its
    // folder; any other link is Replaceable, whatever it leads to.
    OutputTarget (*Examine)(void* context, const std::string& finalPath);
    // Opens the device at `finalPath` for writing as it stands: nothing is
    // created, truncated or replaced. False when it cannot be opened, or
    // when what stands there by then is no device that Examine would take
    // as one: on POSIX the entry is examined again, opened without
    // following a link where none stood, and kept only when the file opened
    // is the one examined. Sets the descriptor of `file`; its temporary path
    // stays empty.
    bool (*OpenInPlace)(void* context, const std::string& finalPath, PendingFile& file);
    // Creates `path` as a new, empty file, never opening one that already
    // exists, and open to no one else until KeepIdentity gives it its
    // permissions: on POSIX with mode 0600 (less the umask), on Windows with
    // the folder's inherited ACL, as any new file. Sets the descriptor of
    // `file`.
    CreateResult (*CreateNew)(void* context, const std::string& path, PendingFile& file);
    // Gives the new file `file` the permissions (and on POSIX the owner and
    // group, where this process may set them, owner first) that the table is
    // to have, before any byte is written to it. On POSIX those of a regular
    // file standing at `finalPath` itself, never those of a link's target: a
    // link, or nothing, gives a plain create's (0666 less the umask) and the
    // process's own owner. On Windows the attributes of the file that
    // `finalPath` leads to. Best effort.
    void (*KeepIdentity)(void* context, const std::string& finalPath, PendingFile& file);
    // Writes all `count` bytes; false on any short or failed write.
    bool (*Write)(void* context, PendingFile& file, const char* bytes, std::size_t count);
    // Closes, reporting any write error the system delayed until then; false
    // when it fails. The descriptor is closed on return either way. Nothing
    // is synced to stable storage: like a compiler's output, a table is
    // rebuilt after a power loss rather than made durable on every run.
    bool (*Close)(void* context, PendingFile& file);
    // False when a file stands at `finalPath` that the user may not write
    // (a read-only table, one a checkout keeps read-only until it is opened
    // for edit): it is never replaced. True when nothing stands there.
    bool (*MayReplace)(void* context, const std::string& finalPath);
    // Atomically puts the temporary file in place of `finalPath`. Where
    // another program may briefly hold either file (Windows), it retries
    // for a bounded time.
    ReplaceResult (*Replace)(void* context, const PendingFile& file, const std::string& finalPath);
    // Deletes the temporary file; used after any failure. Retries like Replace.
    void (*Discard)(void* context, PendingFile& file);
    // From now on, until disarmed, an interruption of the program (Ctrl-C,
    // a closed console, on POSIX any signal whose default action ends it,
    // SIGKILL excepted) deletes `path` before the program ends as it would
    // have, once CreateNew has made it: a file of that name that another
    // process made first is never deleted. Called before `path` is created.
    void (*ArmInterruptCleanup)(void* context, const std::string& path);
    // The file is gone or in place: an interruption leaves it alone.
    void (*DisarmInterruptCleanup)(void* context);
};

const OutputFileSystem& HostOutputFileSystem();

// Called once when a program starts. Where the system would end the program
// for a write that cannot go on (POSIX: SIGPIPE for a pipe without a reader,
// SIGXFSZ for a file past the size limit), the write fails instead (EPIPE,
// EFBIG), so that the program reports it and exits with its own status.
// Nothing where no write raises a signal (Windows).
void ReportFailedWritesAsErrors();

// The path that an output named on the command line means. On Windows a
// bare device name ("NUL", "con", "COM1", "CONOUT$") there names the device,
// as a shell user means it; every other path given to this seam, and any
// name with a folder or an extension ("NUL.txt", "CONOUT$.txt"), means a
// file on disk of that name. Elsewhere the argument as given.
std::string OutputArgumentPath(const std::string& argument);

// True when the directory entry at `replacedPath`, which a new table would
// take the place of, is the very file that `readPath` reads (through a link,
// or another spelling of the name on a file system that ignores case):
// replacing it would destroy the source. Files are compared, not names.
bool IsSameFile(const std::string& readPath, const std::string& replacedPath);

// Console output, to standard output or standard error.
enum class Stream { Output, Error };

// How the program's own texts reach each standard stream, decided once when
// the run starts, from what the stream is (a console, a terminal, a pipe),
// the locale and STRTBL_MESSAGE_CHARSET, and handed to every write that
// needs it. It holds what that decision needs while the run lasts.
class Console {
public:
    Console();
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    struct State;  // each platform's own
    const State& HeldState() const { return *state_; }

private:
    std::unique_ptr<State> state_;
};

// `WriteFixedText` takes one of the program's own texts, as its Shift_JIS
// bytes and its UTF-8 form (empty when it has none), and shows it in the
// stream's character set where one must convert; `WriteRawBytes` passes
// bytes (a tool's data) through exactly as they are.
void WriteFixedText(const Console& console, Stream stream, std::string_view shiftJisText, std::string_view utf8Text);
void WriteRawBytes(Stream stream, std::string_view bytes);
// A path or an argument, as `ProgramArguments` gives them: the bytes on
// POSIX; on Windows UTF-16 on a console, the ANSI code page elsewhere. Written
// as given: escaping what a terminal would obey is the caller's (IsTerminal).
void WriteNativeText(const Console& console, Stream stream, std::string_view text);

// The program's texts that are not the fixed messages (strtbl-check's
// findings, --help and --version), written in UTF-8: shown in the locale's
// character set wherever the stream goes, a terminal, a pipe or a file. On
// Windows: UTF-16 on a console, the ANSI code page elsewhere (a character it
// lacks becomes '?').
void WriteLocaleText(const Console& console, Stream stream, std::string_view utf8Text);

// True when `stream` is a terminal (POSIX) or a console (Windows), where a
// person reads it, as decided when `console` was made: a tool whose output
// is data may show it readably there, and exactly everywhere else; names
// shown there have their control characters escaped by the caller, so that
// a file name cannot act on the terminal.
bool IsTerminal(const Console& console, Stream stream);

// One run of Shift_JIS characters (code page 932) as UTF-8. False when any
// of them has no Unicode form, or where the system cannot convert at all
// (a static program without the C library's conversion modules).
bool ShiftJisToUtf8(std::string_view shiftJis, std::string& utf8);

// True when the user's locale is Japanese: on POSIX the first of LC_ALL,
// LC_MESSAGES and LANG that is set; on Windows the user's display language.
bool LocaleIsJapanese();

// The opt-in that converts the fixed texts for pipes and files as well as
// for terminals: this variable set to this value. Build tools capture a
// converter's output through a pipe and show it on a terminal of their own.
inline constexpr const char* kMessageCharsetVariable = "STRTBL_MESSAGE_CHARSET";
inline constexpr std::string_view kMessageCharsetLocale = "locale";

// Flushes standard output; false when anything written to it was lost
// (a full disk, a closed descriptor, a console write that failed), so that
// a tool whose output is its product can fail.
bool FinishStandardOutput(const Console& console);

// Makes standard output carry bytes unchanged, for a tool whose output is
// data. A no-op where there is no text mode.
void UseBinaryStandardOutput();

// Flushes standard output, then, where a console window would vanish with
// the program and take its message along, waits for one key press without
// echo and discards it. On POSIX it never waits: a terminal stays open after
// the program ends. On Windows it waits only when standard input is a
// console that has a window: redirected input or a hidden console (a build
// tool's, a scheduler's) never waits, so a script never hangs. Keys typed
// before the wait are discarded first; the key is read from the console.
void WaitForKey();

// True when the console closes as soon as the program ends, as a window
// opened for a file dropped on the program does: a failure then waits for a
// key, so that its message can be read. Never on POSIX.
bool ConsoleClosesWithTheProgram();

}  // namespace strtbl::platform
