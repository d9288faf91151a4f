// The OS seam on Linux and other POSIX systems.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_testing.h"

#if defined(__aarch64__) && defined(__ARM_NEON)
#include <arm_neon.h>
#endif

namespace strtbl::platform {

PathRules HostPathRules() { return PosixPathRules(); }

std::vector<std::string> ProgramArguments(int argc, char* argv[]) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int index = 0; index < argc; ++index) arguments.emplace_back(argv[index] != nullptr ? argv[index] : "");
    return arguments;
}

// ---- Reading the source -------------------------------------------------

namespace {

bool OpenInput(void*, const std::string& path, InputFile& file) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    file.descriptor = descriptor;
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        file.kind = FileKind::Unknown;
    } else if (S_ISDIR(status.st_mode)) {
        file.kind = FileKind::Directory;
    } else if (S_ISREG(status.st_mode)) {
        file.kind = FileKind::Regular;
        file.size = static_cast<std::int64_t>(status.st_size);
    } else {
        file.kind = FileKind::Stream;
    }
    return true;
}

std::int64_t ReadInput(void*, InputFile& file, char* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t got = ::read(file.descriptor, buffer, capacity);
        if (got >= 0) return static_cast<std::int64_t>(got);
        if (errno != EINTR) return -1;
    }
}

void CloseInput(void*, InputFile& file) {
    // A read-only descriptor has nothing left to report on close.
    ::close(file.descriptor);
    file.descriptor = -1;
}

const InputFileSystem kHostInputFileSystem{nullptr, OpenInput, ReadInput, CloseInput};

}  // namespace

const InputFileSystem& HostInputFileSystem() { return kHostInputFileSystem; }

#if defined(__aarch64__) && defined(__ARM_NEON) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Four NEON vectors a step, the step's verdict taken from two 64-bit moves
// rather than a reduction across lanes: about as fast as glibc's memchr on
// aarch64 cores, and four to five times faster under qemu, where reductions
// and narrowing shifts are emulated one lane at a time and CI runs this build.
const char* FindByte(const char* bytes, std::size_t count, char byte) {
    const auto* const at0 = reinterpret_cast<const unsigned char*>(bytes);
    const uint8x16_t wanted = vdupq_n_u8(static_cast<unsigned char>(byte));
    const auto matches = [&](std::size_t at) { return vceqq_u8(vld1q_u8(at0 + at), wanted); };
    const auto words = [](uint8x16_t v, std::uint64_t& low, std::uint64_t& high) {
        low = vgetq_lane_u64(vreinterpretq_u64_u8(v), 0);
        high = vgetq_lane_u64(vreinterpretq_u64_u8(v), 1);
    };
    std::size_t at = 0;
    std::uint64_t low = 0, high = 0;
    for (; at + 64 <= count; at += 64) {
        words(vorrq_u8(vorrq_u8(matches(at), matches(at + 16)), vorrq_u8(matches(at + 32), matches(at + 48))), low,
              high);
        if ((low | high) != 0) break;
    }
    // Lane i is byte i of its word: the first match is the lowest set byte.
    for (; at + 16 <= count; at += 16) {
        words(matches(at), low, high);
        if (low != 0) return bytes + at + __builtin_ctzll(low) / 8;
        if (high != 0) return bytes + at + 8 + __builtin_ctzll(high) / 8;
    }
    for (; at < count; ++at) {
        if (bytes[at] == byte) return bytes + at;
    }
    return nullptr;
}
#else
// The C library's own: vectorised in glibc, word-wide in the others.
const char* FindByte(const char* bytes, std::size_t count, char byte) {
    return static_cast<const char*>(std::memchr(bytes, static_cast<unsigned char>(byte), count));
}
#endif

std::size_t PageBytes() {
    const long bytes = ::sysconf(_SC_PAGESIZE);
    return bytes > 0 && (bytes & (bytes - 1)) == 0 ? static_cast<std::size_t>(bytes) : 4096;
}

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// A piece mapped at a boundary of its own size, so that it can be one huge
// page, and offered as one; where the kernel gives none, it is ordinary
// pages all the same.
char* AllocateValuePiece() {
    constexpr std::size_t kBytes = kValuePieceBytes;
    void* const mapped = ::mmap(nullptr, 2 * kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(mapped);
    const std::size_t past = reinterpret_cast<std::uintptr_t>(start) % kBytes;
    char* const aligned = past == 0 ? start : start + (kBytes - past);
    char* const end = start + 2 * kBytes;
    if (aligned > start) ::munmap(start, static_cast<std::size_t>(aligned - start));
    if (end > aligned + kBytes) ::munmap(aligned + kBytes, static_cast<std::size_t>(end - (aligned + kBytes)));
    ::madvise(aligned, kBytes, MADV_HUGEPAGE);  // a hint: refused, it changes nothing
    return aligned;
}

void FreeValuePiece(char* piece) {
    if (piece != nullptr) ::munmap(piece, kValuePieceBytes);
}
#else
char* AllocateValuePiece() { return new (std::nothrow) char[kValuePieceBytes]; }

void FreeValuePiece(char* piece) { delete[] piece; }
#endif

// ---- Writing the table --------------------------------------------------

namespace {

std::string RunTag(void*) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::to_string(::getpid()) + "-" + std::to_string(now.tv_nsec);
}

testing::EntryKind KindOf(mode_t mode) {
    using testing::EntryKind;
    if (S_ISREG(mode)) return EntryKind::Regular;
    if (S_ISDIR(mode)) return EntryKind::Directory;
    if (S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode)) return EntryKind::Device;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Other;
}

// The folder an entry stands in, as the kernel resolves it.
std::string FolderOf(const std::string& path) {
    const std::size_t last = path.find_last_of('/');
    if (last == std::string::npos) return ".";
    return last == 0 ? "/" : path.substr(0, last);
}

// What stands at `path` and how the writer treats it. `seen` is the file a
// write in place would reach: the entry itself, or a link's target.
OutputTarget LookAt(const std::string& path, struct stat& seen, bool& isLink) {
    testing::OutputEntry facts;
    isLink = false;
    if (::lstat(path.c_str(), &seen) != 0) return testing::TargetOf(facts, ::geteuid());
    facts.entry = KindOf(seen.st_mode);
    facts.target = facts.entry;
    if (facts.entry == testing::EntryKind::Link) {
        isLink = true;
        facts.linkOwner = seen.st_uid;
        // No uid: an unknown folder trusts no one but the user.
        struct stat folder {};
        facts.folderOwner = ::stat(FolderOf(path).c_str(), &folder) == 0 ? folder.st_uid : static_cast<uid_t>(-1);
        facts.target = ::stat(path.c_str(), &seen) == 0 ? KindOf(seen.st_mode) : testing::EntryKind::Missing;
    }
    return testing::TargetOf(facts, ::geteuid());
}

OutputTarget Examine(void*, const std::string& finalPath) {
    struct stat seen {};
    bool isLink = false;
    return LookAt(finalPath, seen, isLink);
}

// Examined again, so that the rule holds for what is opened now and not only
// for what stood there at the first look; the open and fstat close the rest
// of the gap. An entry that was no link is opened without following one put
// there since, and a file other than the one examined (another link's
// target, a regular file) is left alone unwritten.
bool OpenInPlace(void*, const std::string& finalPath, PendingFile& file) {
    struct stat seen {};
    bool isLink = false;
    if (LookAt(finalPath, seen, isLink) != OutputTarget::Device) return false;
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (isLink ? 0 : O_NOFOLLOW);
    // A FIFO without a reader waits for one, as any writer to it does.
    int descriptor;
    do {
        descriptor = ::open(finalPath.c_str(), flags);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) return false;
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || KindOf(opened.st_mode) != testing::EntryKind::Device ||
        !testing::SameFileIdentity(opened.st_dev, opened.st_ino, seen.st_dev, seen.st_ino)) {
        ::close(descriptor);
        return false;
    }
    file.descriptor = descriptor;
    return true;
}

// The umask is read only by setting it: put back at once, in a program of
// one thread.
mode_t PlainCreateMode() {
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return 0666 & ~mask;
}

void KeepIdentity(void*, const std::string& finalPath, PendingFile& file) {
    struct stat old {};
    // The entry itself: a link lends nothing, or anyone who may make one
    // would choose the table's group and mode.
    if (::lstat(finalPath.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
        (void)::fchmod(file.descriptor, PlainCreateMode());
        return;
    }
    // The owner first, as a change of owner may clear permission bits. Root
    // may give any owner; any user may give a group of their own.
    if (::fchown(file.descriptor, old.st_uid, old.st_gid) != 0) {
        (void)::fchown(file.descriptor, static_cast<uid_t>(-1), old.st_gid);
    }
    (void)::fchmod(file.descriptor, old.st_mode & 0777);
}

// The temporary table's name, set only while no cleanup is armed, so that the
// handler reads a name that stands still, and how far the cleanup reaches: a
// name is removed only once this run has made the file, never a file of that
// name that another process made first.
std::string interruptedPath;
enum CleanupState : std::sig_atomic_t { kDisarmed, kNamed, kCreated };
volatile std::sig_atomic_t cleanupState = kDisarmed;

CreateResult CreateNew(void*, const std::string& path, PendingFile& file) {
    // Every signal waits while the file is made and told to the cleanup, so
    // that no handler runs between the two: the file is removed once it is
    // this run's, and never while the name is another's (EEXIST).
    sigset_t all;
    sigset_t before;
    ::sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    // 0600: no one else may open it while its owner and mode are still to be
    // set, nor keep a descriptor that would outlive them.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int openError = errno;
    if (descriptor >= 0 && cleanupState == kNamed && path == interruptedPath) cleanupState = kCreated;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (descriptor < 0) return openError == EEXIST ? CreateResult::AlreadyExists : CreateResult::Failed;
    file.descriptor = descriptor;
    return CreateResult::Created;
}

bool Write(void*, PendingFile& file, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t wrote = ::write(file.descriptor, bytes, count);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += wrote;
        count -= static_cast<std::size_t>(wrote);
    }
    return true;
}

bool Close(void*, PendingFile& file) {
    // No buffering above the descriptor, so close reports the last error
    // (a delayed write error on network file systems, say).
    const int result = ::close(file.descriptor);
    file.descriptor = -1;
    return result == 0;
}

// access() asks with the real user's rights, as the kernel would for an open
// for writing: root may write anything, a file without write permission for
// this user is kept. Anything but a refusal (no file, a bad path) is left to
// the steps that follow, which report it themselves.
bool MayReplace(void*, const std::string& finalPath) {
    return ::access(finalPath.c_str(), W_OK) == 0 || errno != EACCES;
}

// No other program can hold a name here: rename never waits.
ReplaceResult Replace(void*, const PendingFile& file, const std::string& finalPath) {
    return ::rename(file.temporaryPath.c_str(), finalPath.c_str()) == 0 ? ReplaceResult::Replaced
                                                                        : ReplaceResult::Refused;
}

void Discard(void*, PendingFile& file) {
    if (file.descriptor >= 0) {
        ::close(file.descriptor);
        file.descriptor = -1;
    }
    ::unlink(file.temporaryPath.c_str());
}

// Every standard signal whose default action ends the program and that can
// be caught; the real-time ones are added by range.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,    SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGSYS,  SIGPROF, SIGVTALRM,
#ifdef SIGPOLL
    SIGPOLL,  // SIGIO on Linux
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

constexpr int kFailedWriteSignals[] = {SIGPIPE, SIGXFSZ};

}  // namespace

testing::SignalRole testing::RoleOf(int signalNumber) {
    for (const int ignored : kFailedWriteSignals) {
        if (signalNumber == ignored) return SignalRole::Ignored;
    }
    for (const int ending : kEndingSignals) {
        if (signalNumber == ending) return SignalRole::RemovesTemporaryTable;
    }
    // The C library keeps the first few real-time signals for itself and
    // starts SIGRTMIN after them.
    if (signalNumber >= SIGRTMIN && signalNumber <= SIGRTMAX) return SignalRole::RemovesTemporaryTable;
    return SignalRole::LeftAlone;
}

// Async-signal-safe: one unlink of a name prepared before the file existed,
// once this run has made that file.
// SA_RESETHAND has put back the default action, and the signal, raised again
// and held until this returns, ends the program as the caller expects. A
// fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE) raised by an instruction ends it
// the same way: the held signal is taken as the handler returns, before the
// instruction runs again.
void testing::RemoveTemporaryTable(int signalNumber) {
    const int savedErrno = errno;
    if (cleanupState == kCreated) ::unlink(interruptedPath.c_str());
    ::raise(signalNumber);
    errno = savedErrno;
}

void ReportFailedWritesAsErrors() {
    for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
        if (testing::RoleOf(signalNumber) == testing::SignalRole::Ignored) ::signal(signalNumber, SIG_IGN);
    }
}

namespace {

// Looked at on every arming, not once: a signal is taken only while its
// action is still the default. One the caller ignored (nohup, a background
// job) stays ignored, and a handler of the process's own (a sanitizer's
// report of a fault, a profiler's timer) stays in place.
void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = testing::RemoveTemporaryTable;
    ::sigemptyset(&action.sa_mask);
    for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
        if (testing::RoleOf(signalNumber) == testing::SignalRole::RemovesTemporaryTable) {
            ::sigaddset(&action.sa_mask, signalNumber);
        }
    }
    // No SA_RESTART: reads and writes retry after EINTR themselves.
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    for (int signalNumber = 1; signalNumber <= SIGRTMAX; ++signalNumber) {
        if (testing::RoleOf(signalNumber) != testing::SignalRole::RemovesTemporaryTable) continue;
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) != 0) continue;
        if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) continue;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

void ArmInterruptCleanup(void*, const std::string& path) {
    cleanupState = kDisarmed;
    // The fences keep the compiler from moving the name's change past the flag.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    interruptedPath = path;
    InstallInterruptHandlers();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    cleanupState = kNamed;  // CreateNew takes it on to kCreated
}

void DisarmInterruptCleanup(void*) {
    cleanupState = kDisarmed;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

const OutputFileSystem kHostOutputFileSystem{
    nullptr, RunTag,     Examine, OpenInPlace, CreateNew,           KeepIdentity,          Write,
    Close,   MayReplace, Replace, Discard,     ArmInterruptCleanup, DisarmInterruptCleanup};

}  // namespace

const OutputFileSystem& HostOutputFileSystem() { return kHostOutputFileSystem; }

// A device is named by its path, /dev/null say: nothing is told apart here.
std::string OutputArgumentPath(const std::string& argument) { return argument; }

bool IsSameFile(const std::string& readPath, const std::string& replacedPath) {
    // The source through any links, as it is read; the output entry itself,
    // as rename replaces it: a link there is replaced, not what it names.
    struct stat read {};
    struct stat replaced {};
    return ::stat(readPath.c_str(), &read) == 0 && ::lstat(replacedPath.c_str(), &replaced) == 0 &&
           testing::SameFileIdentity(read.st_dev, read.st_ino, replaced.st_dev, replaced.st_ino);
}

// ---- Console ------------------------------------------------------------

namespace {

// Upper case without '-' or '_': "utf-8", "UTF8" and "Shift_JIS" compare alike.
std::string Normalised(std::string_view codeset) {
    std::string name;
    for (const char c : codeset) {
        if (c == '-' || c == '_') continue;
        name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return name;
}

}  // namespace

testing::TerminalForm testing::FormForCodeset(std::string_view codeset) {
    if (codeset.empty()) return TerminalForm::ShiftJis;
    const std::string name = Normalised(codeset);
    // Built into the program: no conversion module has to be found at run
    // time, which a static program or another glibc may lack.
    if (name == "UTF8") return TerminalForm::Utf8;
    if (name == "SHIFTJIS" || name == "SJIS" || name == "CP932" || name == "WINDOWS31J" || name == "MSKANJI") {
        return TerminalForm::ShiftJis;
    }
    return TerminalForm::Converted;
}

bool testing::SameFileIdentity(dev_t readDevice, ino_t readInode, dev_t replacedDevice, ino_t replacedInode) {
    return readDevice == replacedDevice && readInode == replacedInode;
}

bool testing::MayFollowLink(uid_t linkOwner, uid_t folderOwner, uid_t effectiveUser) {
    return linkOwner == effectiveUser || linkOwner == folderOwner;
}

OutputTarget testing::TargetOf(const OutputEntry& entry, uid_t effectiveUser) {
    const bool isLink = entry.entry == EntryKind::Link;
    const EntryKind kind = isLink ? entry.target : entry.entry;
    switch (kind) {
        case EntryKind::Missing:  // a dangling link is replaced as a file would be
        case EntryKind::Regular:
        case EntryKind::Directory:
        case EntryKind::Link: return OutputTarget::Replaceable;
        case EntryKind::Device:
        case EntryKind::Other: break;
    }
    if (isLink && !MayFollowLink(entry.linkOwner, entry.folderOwner, effectiveUser)) return OutputTarget::Replaceable;
    return kind == EntryKind::Device ? OutputTarget::Device : OutputTarget::Refused;
}

namespace {

// The codeset of the first of LC_ALL, LC_CTYPE and LANG that is set, as
// setlocale would choose: "ja_JP.UTF-8@x" names "UTF-8". Empty for none.
std::string CodesetNamedByEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view locale = value;
        const std::size_t dot = locale.find('.');
        if (dot == std::string_view::npos) return {};
        return std::string(locale.substr(dot + 1, locale.find('@', dot) - dot - 1));
    }
    return {};
}

// The character set of the environment's locale. The locale is looked at and
// put back: the program's own stays "C". (newlocale would leave it alone,
// but a static program's newlocale does not read the locale's character set.)
std::string LocaleCodeset() {
    const std::string programs = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* name = ::nl_langinfo(CODESET);
        std::string codeset = name != nullptr ? name : "";
        std::setlocale(LC_CTYPE, programs.c_str());
        return codeset;
    }
    // The locale's files are missing or unreadable to this program (a static
    // program on another glibc, another byte order): the character set the
    // variables name is still the terminal's.
    return CodesetNamedByEnvironment();
}

// One iconv conversion, opened once for the run.
class Converter {
public:
    Converter() = default;
    ~Converter() {
        if (converter_ != kNoConverter) ::iconv_close(converter_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Open(const std::string& to, const char* from) {
        converter_ = ::iconv_open(to.c_str(), from);
        return IsOpen();
    }
    bool IsOpen() const { return converter_ != kNoConverter; }

    // False when any character cannot be converted: the caller writes the text as it is.
    bool Convert(std::string_view text, std::string& converted) const {
        ::iconv(converter_, nullptr, nullptr, nullptr, nullptr);
        converted.assign(text.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* out = converted.data();
        std::size_t outLeft = converted.size();
        if (::iconv(converter_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) ||
            ::iconv(converter_, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            return false;
        }
        converted.resize(converted.size() - outLeft);
        return true;
    }

private:
    // iconv_open's own failure value, which only a cast can spell.
    static inline const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
    iconv_t converter_ = kNoConverter;
};

std::FILE* StreamFile(Stream stream) { return stream == Stream::Error ? stderr : stdout; }

}  // namespace

void WriteRawBytes(Stream stream, std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), StreamFile(stream));
}

// How a terminal shows the program's texts, decided once from the locale.
// Pipes and files get the exact Shift_JIS bytes, unless the caller set
// STRTBL_MESSAGE_CHARSET=locale: then they are converted as for a terminal.
class TerminalText {
public:
    // A terminal always gets the texts in its character set; a pipe or a
    // file only when the caller opted in.
    explicit TerminalText(int descriptor) {
        if (!::isatty(descriptor) && !OptedIn()) return;
        const std::string codeset = LocaleCodeset();
        form_ = testing::FormForCodeset(codeset);
        // "CP932" is the code page the texts are written in; plain Shift_JIS
        // differs only in characters the texts do not use.
        if (form_ == Form::Converted && !converter_.Open(codeset, "CP932")) form_ = Form::ShiftJis;
    }

    void Write(Stream stream, std::string_view shiftJisText, std::string_view utf8Text) const {
        std::string converted;
        if (form_ == Form::Utf8 && (!utf8Text.empty() || shiftJisText.empty())) {
            WriteRawBytes(stream, utf8Text);
        } else if (form_ == Form::Converted && converter_.Convert(shiftJisText, converted)) {
            WriteRawBytes(stream, converted);
        } else {
            WriteRawBytes(stream, shiftJisText);  // as they are, never a failed run
        }
    }

private:
    using Form = testing::TerminalForm;

    static bool OptedIn() {
        const char* value = std::getenv(kMessageCharsetVariable);
        return value != nullptr && value == kMessageCharsetLocale;
    }

    Form form_ = Form::ShiftJis;
    Converter converter_;
};

// The program's other texts, written in UTF-8: shown in the locale's
// character set wherever they go, a terminal, a pipe or a file.
class LocaleText {
public:
    LocaleText() {
        const std::string codeset = LocaleCodeset();
        // No character set named: UTF-8, what every current system uses.
        if (!codeset.empty() && Normalised(codeset) != "UTF8") converter_.Open(codeset, "UTF-8");
    }

    void Write(Stream stream, std::string_view utf8Text) const {
        std::string converted;
        // A text the character set cannot hold goes out as UTF-8: never a failed run.
        WriteRawBytes(stream, converter_.IsOpen() && converter_.Convert(utf8Text, converted) ? converted : utf8Text);
    }

private:
    Converter converter_;
};

struct Console::State {
    TerminalText output{STDOUT_FILENO};
    TerminalText errors{STDERR_FILENO};
    LocaleText locale;
    bool outputOnTerminal = ::isatty(STDOUT_FILENO) == 1;
    bool errorsOnTerminal = ::isatty(STDERR_FILENO) == 1;
};

Console::Console() : state_(std::make_unique<State>()) {}
Console::~Console() = default;

void WriteNativeText(const Console&, Stream stream, std::string_view text) {
    WriteRawBytes(stream, text);  // paths are bytes here
}

void WriteFixedText(const Console& console, Stream stream, std::string_view shiftJisText, std::string_view utf8Text) {
    const Console::State& state = console.HeldState();
    (stream == Stream::Error ? state.errors : state.output).Write(stream, shiftJisText, utf8Text);
}

bool IsTerminal(const Console& console, Stream stream) {
    const Console::State& state = console.HeldState();
    return stream == Stream::Error ? state.errorsOnTerminal : state.outputOnTerminal;
}

bool ShiftJisToUtf8(std::string_view shiftJis, std::string& utf8) {
    static Converter converter;
    static const bool opened = converter.Open("UTF-8", "CP932");
    return opened && converter.Convert(shiftJis, utf8);
}

void WriteLocaleText(const Console& console, Stream stream, std::string_view utf8Text) {
    console.HeldState().locale.Write(stream, utf8Text);
}

// The language of LC_ALL, LC_MESSAGES or LANG, the first that is set, as
// gettext takes it: "ja_JP.UTF-8" and "ja" are Japanese, "C" is not.
bool LocaleIsJapanese() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view locale = value;
        return locale.substr(0, locale.find_first_of("_.@")) == "ja";
    }
    return false;
}

bool FinishStandardOutput(const Console&) { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

void UseBinaryStandardOutput() {}  // POSIX streams never translate bytes

bool ConsoleClosesWithTheProgram() { return false; }  // a terminal outlives its programs

// A terminal stays open after the program ends, so its message stays on the
// screen: nothing to wait for, and a script or a build never hangs here.
void WaitForKey() { std::fflush(stdout); }

}  // namespace strtbl::platform
