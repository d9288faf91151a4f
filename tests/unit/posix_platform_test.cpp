// The POSIX file seam: what counts as opened, read, and how new tables are created.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "fixed_texts.h"
#include "outcome/conversion.h"
#include "output/string_table.h"
#include "platform/platform.h"
#include "platform/posix_testing.h"
#include "scan/scan_source_file.h"
#include "texts/utf8_text.h"

namespace strtbl {
namespace {

// Runs the POSIX file code against real files, pipes, signals and device nodes in a fresh
// directory for each test, which TearDown removes with its content. Tests steer the writer by
// copying the host's set of file functions and replacing single entries. Where a signal or a
// resource limit would hit the whole process, the work runs in a forked child, and the parent
// judges its wait status and the files left behind. Cases that need another user's files or a
// device node run only as root. The PosixDecisions tests at the end need no files, as they pass
// made-up values to the decisions themselves.
class PosixPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        // An array of its own, not a pointer to a literal: mkdtemp writes the unique name over the
        // six X characters, and creates the directory for this user only.
        char pattern[] = "/tmp/strtbl-platform-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
        // The single quotes keep the path one word for the shell; neither the pattern nor what
        // mkdtemp puts into it contains a quote.
        std::string command = "rm -rf '" + directory_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string PathOf(const char* name) const { return directory_ + "/" + name; }
    // An ASSERT leaves only this function: the test is marked as failed, but its caller goes on.
    // For a FIFO the fopen waits until a reader has opened it, so such a call needs a thread of
    // its own.
    void MakeFile(const std::string& path, const std::string& bytes) const {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        // Checked like the write, since buffered bytes may reach the file only here.
        ASSERT_EQ(std::fclose(file), 0);
    }
    // Reads through ReadInChunks with a limit of 16 MiB. The load result is dropped, so a caller
    // learns of a failure from the bytes it compares.
    std::string Contents(const std::string& path) const {
        std::string bytes;
        ReadInChunks(path, 1 << 24, 4096, [&](std::string_view chunk) {
            bytes += chunk;
            return true;
        });
        return bytes;
    }
    // Lists hidden names too, because a temporary table may start with a dot; only the two entries
    // for the directory itself and its parent are left out.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        DIR* directory = ::opendir(directory_.c_str());
        for (dirent* entry = ::readdir(directory); entry != nullptr; entry = ::readdir(directory)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.insert(entry->d_name);
            }
        }
        ::closedir(directory);
        return names;
    }
    // Holds no trailing slash; PathOf puts it in.
    std::string directory_;
};

TEST_F(PosixPlatform, AFifoIsReadToItsEnd) {
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // More than one pipe buffer and more than one chunk.
    const std::string sent(std::size_t{200} * 1024, 'q');
    // Opening a FIFO waits for the other side, and the pipe holds less than what is sent, so
    // writing and reading have to run at the same time.
    std::thread writer([&] { MakeFile(fifo, sent); });
    std::string bytes;
    const LoadResult result = ReadInChunks(fifo, 1 << 30, std::size_t{64} * 1024, [&](std::string_view chunk) {
        bytes += chunk;
        return true;
    });
    // Joined before the checks: the thread uses locals by reference, and destroying a std::thread
    // that was not joined ends the program.
    writer.join();
    EXPECT_EQ(result, LoadResult::Loaded);
    // The sizes are compared first, so that a short read shows as two numbers and not only as two
    // long strings.
    EXPECT_EQ(bytes.size(), sent.size());
    EXPECT_EQ(bytes, sent);
}

TEST_F(PosixPlatform, AnOversizedSourceIsRefusedWithoutReadingIt) {
    const std::string sparse = PathOf("sparse");
    MakeFile(sparse, "");
    // One byte more than a signed 32-bit count can hold; sparse, so it costs no disk.
    ASSERT_EQ(::truncate(sparse.c_str(), kMaxSourceBytes + 1), 0);
    // The host's own primitives, with every read counted.
    int readsCounted = 0;
    platform::InputFileSystem counting = platform::HostInputFileSystem();
    // The replacement below is stored as a plain function pointer and so cannot capture anything;
    // the counter reaches it through this pointer.
    counting.context = &readsCounted;
    counting.Read = [](void* context, platform::InputFile& file, char* buffer, std::size_t capacity) {
        ++*static_cast<int*>(context);
        const platform::InputFileSystem& host = platform::HostInputFileSystem();
        // The host gets its own context back, not the counter, which it knows nothing about.
        return host.Read(host.context, file, buffer, capacity);
    };
    std::size_t consumed = 0;
    EXPECT_EQ(ReadInChunks(
                  sparse, kMaxSourceBytes, kSourceChunkBytes,
                  [&](std::string_view chunk) {
                      consumed += chunk.size();
                      return true;
                  },
                  counting),
              LoadResult::NotRead);
    EXPECT_EQ(readsCounted, 0) << "refused before any of it was read";
    EXPECT_EQ(consumed, 0u);
}

// A handler without SA_RESTART, as the interruption cleanup installs: a
// blocked read or write sees EINTR and must go on.
void Nothing(int) {}

// Gives SIGUSR1 a handler that does nothing for as long as the object lives, and starts threads
// that signal the thread that built it. Build it in the thread that is going to block, and join
// the returned threads before it goes: they read target_, and a signal that arrives after the old
// action is back would by default end the process.
class Interruptions {
public:
    Interruptions() : target_(::pthread_self()) {
        // The braces zero sa_flags, which leaves SA_RESTART off: a blocked call then returns with
        // EINTR instead of being restarted by the kernel.
        struct sigaction action {};
        action.sa_handler = Nothing;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &previous_);
    }
    ~Interruptions() { ::sigaction(SIGUSR1, &previous_, nullptr); }
    // Signals the calling thread every few milliseconds for a while, so that
    // at least one signal lands while it is blocked, then runs `then`.
    template <typename Then>
    std::thread SignalThen(Then then) {
        // Takes a copy of the callback, as the thread outlives this call. Twenty signals five
        // milliseconds apart give the caller about 100 ms in which to block before the callback
        // runs.
        return std::thread([this, then] {
            for (int i = 0; i < 20; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ::pthread_kill(target_, SIGUSR1);
            }
            then();
        });
    }

    // Signals the calling thread every millisecond until `done`.
    std::thread SignalUntil(const std::atomic<bool>& done) {
        // The flag is held by reference, so it must outlive the thread: the caller sets it and
        // then joins.
        return std::thread([this, &done] {
            while (!done) {
                ::pthread_kill(target_, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }

private:
    pthread_t target_;
    // The action found at construction, which the destructor puts back.
    struct sigaction previous_ {};
};

TEST_F(PosixPlatform, ABlockedReadGoesOnAfterAnInterruption) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    Interruptions interruptions;
    // The pipe stays empty until the last signal has been sent, so the read below is still waiting
    // while they arrive and has to start over after each one that interrupts it.
    std::thread writer = interruptions.SignalThen([&] { ASSERT_EQ(::write(pipe[1], "abc", 3), 3); });
    platform::InputFile file{pipe[0]};
    char buffer[8];
    // There is room for eight bytes, but a read from a pipe returns with what is there, which is
    // 3.
    const std::int64_t got = platform::HostInputFileSystem().Read(nullptr, file, buffer, sizeof buffer);
    writer.join();
    EXPECT_EQ(got, 3);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST_F(PosixPlatform, ABlockedWriteGoesOnAfterAnInterruption) {
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // Fill the pipe, so that the next write blocks before moving a byte.
    ASSERT_EQ(::fcntl(pipe[1], F_SETFL, O_NONBLOCK), 0);
    std::size_t filled = 0;
    char block[4096] = {};
    // Ends when the pipe is full, as a non-blocking write then fails instead of waiting. filled
    // counts the zero bytes that will come out ahead of the test's own.
    for (ssize_t wrote; (wrote = ::write(pipe[1], block, sizeof block)) > 0;) filled += static_cast<std::size_t>(wrote);
    // Blocking again, so that the write under test has to wait for the reader.
    ASSERT_EQ(::fcntl(pipe[1], F_SETFL, 0), 0);

    // Bytes that differ from their neighbours, so that a write resumed at the
    // wrong place cannot pass for the right one.
    std::string sent(std::size_t{100} * 1024, '\0');
    // The pattern repeats every 23 bytes, which divides no power of two, so a write resumed one
    // block off cannot match: 1024 % 23 is 12 and 4096 % 23 is 2.
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 23);
    std::string drained;
    Interruptions interruptions;
    // Signals go on while the reader drains the pipe slowly, so that the write
    // is interrupted after moving some of its bytes and must resume after them.
    std::atomic<bool> done{false};
    std::thread signaller = interruptions.SignalUntil(done);
    // Starts late, so that the write meets a full pipe, and then drains it in small steps with
    // pauses, so that room appears bit by bit while signals keep coming.
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        char buffer[1024];
        // Ends with the last expected byte; the check for end of file covers a write that stopped
        // early, which would otherwise leave this thread waiting.
        while (drained.size() < filled + sent.size()) {
            const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
            if (got <= 0) break;
            drained.append(buffer, static_cast<std::size_t>(got));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    platform::PendingFile file;
    // Only the descriptor is set: the bytes go into the pipe itself, and no temporary file takes
    // part.
    file.descriptor = pipe[1];
    EXPECT_TRUE(platform::HostOutputFileSystem().Write(nullptr, file, sent.data(), sent.size()));
    ::close(pipe[1]);  // the reader sees the end, also after a write that gave up
    reader.join();
    // Set only after the reader is through, so signals go on for the whole write. The signalling
    // thread is joined before the Interruptions object puts the old handler back.
    done = true;
    signaller.join();
    // Fatal, because compare throws when drained is shorter than the start position it is given.
    ASSERT_EQ(drained.size(), filled + sent.size());
    EXPECT_TRUE(drained.compare(filled, sent.size(), sent) == 0) << "every byte once, in order";
    ::close(pipe[0]);
}

TEST_F(PosixPlatform, AFailedCloseIsAFailedWrite) {
    MakeFile(PathOf("t.DAT"), "old");
    // close() fails when the descriptor is already gone: the writer must not
    // take that for success.
    platform::OutputFileSystem failingClose = platform::HostOutputFileSystem();
    // Closes the descriptor and then has the host close it again, so the failure comes from the
    // host's own close and takes the path that a real one would.
    failingClose.Close = [](void* context, platform::PendingFile& file) {
        ::close(file.descriptor);
        return platform::HostOutputFileSystem().Close(context, file);
    };
    // The writer has to find out before it renames: a table whose close failed may not take the
    // old one's place, and its temporary file has to go as well.
    EXPECT_EQ(WriteStringTable(PathOf("t.DAT"), PiecesOf(EntryValues{}), failingClose), WriteResult::NotWritten);
    EXPECT_EQ(Names(), std::set<std::string>{"t.DAT"});
    std::string bytes;
    ReadInChunks(PathOf("t.DAT"), 100, 16, [&](std::string_view chunk) {
        bytes += chunk;
        return true;
    });
    EXPECT_EQ(bytes, "old");
}

// Returns at once, so a process that still has this handler in place lives through the signal.
void OwnHandler(int) {}

// True when `signalNumber`, raised at its default action, ends a process here.
// An emulator for another machine (qemu) keeps the last real-time signals
// for itself: a program under it never receives them.
bool EndsAProcessHere(int signalNumber) {
    // Empties the output buffers before the fork, so that the child holds no copy of text still
    // waiting to be printed.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    // Without a child there is no answer; true lets the case run instead of leaving it out.
    if (child < 0) return true;
    if (child == 0) {
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        ::_exit(0);
    }
    int status = 0;
    // A child that outlived the raise reaches _exit(0), so only an end by signal counts as
    // delivered.
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

TEST_F(PosixPlatform, AnInterruptedWriteLeavesNoTemporaryTableAndEndsByItsSignal) {
    // What the signal's action is when the write starts: the default, ignored
    // by the caller (nohup), or a handler the process installed itself (a
    // sanitizer's, a profiler's).
    enum class Before { Default, Ignored, Handled };
    struct Case {
        const char* name;
        int signal;
        Before before;
    };
    const Case cases[] = {
        {"SIGINT", SIGINT, Before::Default},
        {"SIGTERM", SIGTERM, Before::Default},
        {"SIGHUP", SIGHUP, Before::Default},
        {"SIGQUIT", SIGQUIT, Before::Default},
        {"SIGALRM", SIGALRM, Before::Default},
        {"SIGUSR1", SIGUSR1, Before::Default},
        {"SIGUSR2", SIGUSR2, Before::Default},
        {"SIGVTALRM", SIGVTALRM, Before::Default},
        {"SIGPROF", SIGPROF, Before::Default},
        {"SIGTRAP", SIGTRAP, Before::Default},
        {"SIGSYS", SIGSYS, Before::Default},
        {"SIGBUS", SIGBUS, Before::Default},
        {"SIGSEGV", SIGSEGV, Before::Default},
        {"SIGILL", SIGILL, Before::Default},
        {"SIGFPE", SIGFPE, Before::Default},
        {"SIGABRT", SIGABRT, Before::Default},
        {"SIGPOLL", SIGPOLL, Before::Default},
        {"SIGSTKFLT", SIGSTKFLT, Before::Default},
        {"SIGPWR", SIGPWR, Before::Default},
        {"SIGXCPU", SIGXCPU, Before::Default},
        {"SIGRTMIN", SIGRTMIN, Before::Default},
        {"SIGRTMIN+1", SIGRTMIN + 1, Before::Default},
        {"SIGRTMAX", SIGRTMAX, Before::Default},
        {"SIGINT ignored by the caller", SIGINT, Before::Ignored},
        {"SIGUSR1 ignored by the caller", SIGUSR1, Before::Ignored},
        {"SIGUSR2 with a handler of the process's own", SIGUSR2, Before::Handled},
        {"SIGSEGV with a handler of the process's own", SIGSEGV, Before::Handled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!EndsAProcessHere(c.signal)) {
            std::printf("%s: left out, as this machine (an emulator) never delivers it\n", c.name);
            continue;
        }
        MakeFile(PathOf("t.DAT"), "old");
        // The replaced Write reads the signal's number through its context. The fork gives the
        // child its own copy at the same address.
        int signalDuringWrite = c.signal;
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Several of these signals dump core at their default action; a limit of zero keeps
            // core files from piling up.
            const rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            // Set here whatever this process inherited: the writer looks again each time it arms.
            ::signal(c.signal, c.before == Before::Ignored   ? SIG_IGN
                               : c.before == Before::Handled ? OwnHandler
                                                             : SIG_DFL);
            // The host's primitives, with the signal raised in the middle of the table.
            platform::OutputFileSystem interrupted = platform::HostOutputFileSystem();
            interrupted.context = &signalDuringWrite;
            // Raised when the temporary table already exists but is not finished. raise returns
            // only after a handler has run, so a cleanup that ends the process does so before the
            // host's write is reached.
            interrupted.Write = [](void* context, platform::PendingFile& file, const char* bytes, std::size_t count) {
                ::raise(*static_cast<int*>(context));
                return platform::HostOutputFileSystem().Write(nullptr, file, bytes, count);
            };
            const WriteResult result = WriteStringTable(PathOf("t.DAT"), PiecesOf(EntryValues{}), interrupted);
            ::_exit(result == WriteResult::Written ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(Names(), std::set<std::string>{"t.DAT"}) << "no temporary table is left";
        const std::string bytes = Contents(PathOf("t.DAT"));
        // A signal that was ignored or had a handler must stay that way: the write completes, and
        // eight empty records are 32 zero bytes. At the default action the old table stays, and
        // the child must end by the same signal, not by an exit code.
        if (c.before != Before::Default) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the signal did not end the write";
            EXPECT_EQ(bytes, std::string(32, '\0'));
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
            EXPECT_EQ(WTERMSIG(status), c.signal) << "the caller sees the usual status";
            EXPECT_EQ(bytes, "old");
        }
    }
}

// A signal while the writer steps over a temporary name that another process
// holds (an interrupted run's, another user's in a shared folder) leaves that
// file alone: the cleanup reaches only the file this run made.
TEST_F(PosixPlatform, AnInterruptionNeverRemovesAFileOfTheTemporaryNameThatAnotherMade) {
    struct Case {
        const char* name;
        bool madeByThisRun;
        bool leftAfterwards;
    };
    const Case cases[] = {{"another's file of that name", false, true}, {"the run's own file", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string temporary = PathOf(".strtbl-held");
        ::unlink(temporary.c_str());
        // In the other case the name stays free, so that the child's CreateNew makes the file
        // itself.
        if (!c.madeByThisRun) MakeFile(temporary, "theirs");
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const platform::OutputFileSystem& fileSystem = platform::HostOutputFileSystem();
            platform::PendingFile file;
            // Armed with the name before the file exists. The other order would leave a moment in
            // which a signal ends the run with the new file left behind. The price is that the
            // name alone proves nothing, and the cleanup has to know whether CreateNew succeeded.
            fileSystem.ArmInterruptCleanup(nullptr, temporary);
            const platform::CreateResult created = fileSystem.CreateNew(nullptr, temporary, file);
            const platform::CreateResult expected =
                c.madeByThisRun ? platform::CreateResult::Created : platform::CreateResult::AlreadyExists;
            // The exit codes tell the failures apart: 2 for a create that ended otherwise than
            // planned, 3 further down for a SIGTERM that did not end the process. The parent
            // accepts neither, as it asks for an end by SIGTERM.
            if (created != expected) ::_exit(2);
            ::raise(SIGTERM);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
        EXPECT_EQ(::access(temporary.c_str(), F_OK) == 0, c.leftAfterwards);
        if (c.leftAfterwards) {
            EXPECT_EQ(Contents(temporary), "theirs");
        }
        ::unlink(temporary.c_str());
    }
}

// In a child of the test's own: a program's write to a pipe without a reader
// and past the file-size limit, after the start that every main makes.
int WriteToAPipeWithoutAReader(const std::string&) {
    int pipe[2];
    // The read end is closed first, so each write to the pipe raises SIGPIPE or, with that
    // ignored, fails with EPIPE. The result becomes the child's exit status: 2 when the setup
    // failed, 3 when the lost output went unnoticed, 0 when it was reported.
    if (::pipe(pipe) != 0 || ::close(pipe[0]) != 0 || ::dup2(pipe[1], STDOUT_FILENO) < 0) return 2;
    const platform::Console console;
    platform::WriteRawBytes(platform::Stream::Output, std::string(std::size_t{1} << 20, 's'));
    // The write's own result is not looked at: it is the finishing step that must answer false for
    // output that was lost.
    return platform::FinishStandardOutput(console) ? 3 : 0;
}

// Half of the 200 KiB that the two writers below try to store, so the file can begin normally and
// the limit is met in the middle of it.
constexpr rlim_t kHundredKilobytes = rlim_t{100} * 1024;
const rlimit kFileSizeLimit{kHundredKilobytes, kHundredKilobytes};

// Meant for a child process: the hard limit is lowered too, and an ordinary user cannot raise it
// again. Returns 2 for a failed setup, 3 when the write was taken for complete, and 0 when it was
// reported as not written.
int WriteATablePastTheSizeLimit(const std::string& path) {
    if (::setrlimit(RLIMIT_FSIZE, &kFileSizeLimit) != 0) return 2;
    RecordPieces records;
    const std::string value(std::size_t{200} * 1024, 'v');
    records[0] = {value};
    return WriteStringTable(path, records) == WriteResult::NotWritten ? 0 : 3;
}

int WriteAWholeFilePastTheSizeLimit(const std::string& path) {
    if (::setrlimit(RLIMIT_FSIZE, &kFileSizeLimit) != 0) return 2;
    return WriteWholeFile(path, std::string(std::size_t{200} * 1024, 'v')) == WriteResult::NotWritten ? 0 : 3;
}

TEST_F(PosixPlatform, AWriteTheSystemWouldEndTheProgramForFailsAsAWrite) {
    struct Case {
        const char* name;
        // Runs in the child with the path of the old table; what it returns becomes the exit
        // status, and 0 stands for a failure that was reported.
        int (*write)(const std::string& path);
    };
    const Case cases[] = {
        {"standard output into a pipe without a reader (SIGPIPE)", WriteToAPipeWithoutAReader},
        {"a table past the file-size limit (SIGXFSZ)", WriteATablePastTheSizeLimit},
        {"strtbl-dump's file past the file-size limit (SIGXFSZ)", WriteAWholeFilePastTheSizeLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFile(PathOf("t.DAT"), "old");
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Has to come before the write: at their default action SIGPIPE and SIGXFSZ end the
            // process, and the write could not return an error.
            platform::ReportFailedWritesAsErrors();
            ::_exit(c.write(PathOf("t.DAT")));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The usual way to fail here is an end by signal, so the message gives the signal's
        // number; the exit status means something only after this check.
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the write is reported as failed";
        EXPECT_EQ(Names(), std::set<std::string>{"t.DAT"}) << "no temporary table is left";
        EXPECT_EQ(Contents(PathOf("t.DAT")), "old");
    }
}

TEST_F(PosixPlatform, IsSameFileComparesFilesNotNames) {
    MakeFile(PathOf("a.txt"), "a");
    MakeFile(PathOf("b.txt"), "b");
    ASSERT_EQ(::link(PathOf("a.txt").c_str(), PathOf("hard.DAT").c_str()), 0);
    ASSERT_EQ(::symlink("a.txt", PathOf("soft.DAT").c_str()), 0);
    MakeFile(PathOf("link.DAT"), "the source's own text");
    ASSERT_EQ(::symlink("link.DAT", PathOf("link.txt").c_str()), 0);
    struct Case {
        const char* name;
        std::string read;
        std::string replaced;
        bool same;
    };
    // The two paths are looked at differently. The one to read is followed through links, as
    // opening it would do; the one to replace is not, because a rename replaces the link itself.
    // So link.txt and link.DAT are one file, whereas soft.DAT read and replaced under the same
    // name is two: a.txt and the link. A name that does not exist, on either side, equals nothing.
    const Case cases[] = {
        {"one name", PathOf("a.txt"), PathOf("a.txt"), true},
        {"another spelling of the path", PathOf("a.txt"), directory_ + "/./a.txt", true},
        {"a hard link", PathOf("a.txt"), PathOf("hard.DAT"), true},
        {"a source read through a link at the output path: the link is replaced", PathOf("soft.DAT"),
         PathOf("soft.DAT"), false},
        {"a source that is a link to its own table path", PathOf("link.txt"), PathOf("link.DAT"), true},
        {"a link to the source at the output path is replaced, the source untouched", PathOf("a.txt"),
         PathOf("soft.DAT"), false},
        {"two files", PathOf("a.txt"), PathOf("b.txt"), false},
        {"no output yet", PathOf("a.txt"), PathOf("a.DAT"), false},
        {"no source", PathOf("none.txt"), PathOf("a.txt"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::IsSameFile(c.read, c.replaced), c.same);
    }
}

TEST_F(PosixPlatform, NewFilesAreOpenToNoOneElseAndNeverReuseAName) {
    // Under this mask a plain create would give 0644, so the 0600 found at the end shows that
    // CreateNew asks for less by itself.
    const mode_t previous = ::umask(022);
    const std::string temporary = PathOf("t.DAT.tmp");
    const std::string target = PathOf("t.DAT");
    const platform::OutputFileSystem& fileSystem = platform::HostOutputFileSystem();
    platform::PendingFile file;
    const platform::CreateResult created = fileSystem.CreateNew(nullptr, temporary, file);
    ::umask(previous);
    ASSERT_EQ(created, platform::CreateResult::Created);
    // Filled in by hand, as Replace is given only the file and the target and has to learn from
    // the file which name to move.
    file.temporaryPath = temporary;
    platform::PendingFile again;
    // A taken name and a missing directory must be told apart, since only the first can be cured
    // by trying another name.
    EXPECT_EQ(fileSystem.CreateNew(nullptr, temporary, again), platform::CreateResult::AlreadyExists);
    EXPECT_EQ(fileSystem.CreateNew(nullptr, PathOf("missing/t.DAT"), again), platform::CreateResult::Failed);

    EXPECT_TRUE(fileSystem.Write(nullptr, file, "ab", 2));
    EXPECT_TRUE(fileSystem.Close(nullptr, file));
    // The last of three steps: the bytes are written and the descriptor closed before the name
    // changes, so the target never shows an unfinished file.
    ASSERT_EQ(fileSystem.Replace(nullptr, file, target), platform::ReplaceResult::Replaced);
    struct stat status;
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "KeepIdentity gives the final mode; CreateNew alone keeps others out";
    EXPECT_EQ(status.st_size, 2);
    EXPECT_NE(::access(temporary.c_str(), F_OK), 0) << "the temporary name is gone";
}

TEST_F(PosixPlatform, ExamineTellsFilesFromDevicesWithoutFollowingTheLastLinkFirst) {
    using platform::OutputTarget;
    const bool root = ::geteuid() == 0;
    MakeFile(PathOf("file.DAT"), "old");
    ASSERT_EQ(::mkdir(PathOf("folder.DAT").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(PathOf("fifo.DAT").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("file.DAT", PathOf("to-file.DAT").c_str()), 0);
    ASSERT_EQ(::symlink("fifo.DAT", PathOf("to-fifo.DAT").c_str()), 0);
    ASSERT_EQ(::symlink("nothing.DAT", PathOf("dangling.DAT").c_str()), 0);
    // Binding is what creates a socket's entry in a directory; the test needs that entry only, and
    // nothing connects to it.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = PathOf("socket.DAT");
    // sun_path is a short array of fixed size. A path strictly shorter than it leaves room for the
    // closing zero, which the copy below includes.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::symlink("socket.DAT", PathOf("to-socket.DAT").c_str()), 0);
    if (root) {
        ASSERT_EQ(::mknod(PathOf("null.DAT").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    }

    struct Case {
        const char* name;
        OutputTarget expected;
    };
    // Replaceable covers more than regular files: a free name, a folder and a link that leads
    // nowhere count as well. A link takes the answer of its target when that is a FIFO or a
    // socket, here with links made by the user who runs the test.
    std::vector<Case> cases = {
        {"none.DAT", OutputTarget::Replaceable},     {"file.DAT", OutputTarget::Replaceable},
        {"folder.DAT", OutputTarget::Replaceable},   {"to-file.DAT", OutputTarget::Replaceable},
        {"dangling.DAT", OutputTarget::Replaceable}, {"fifo.DAT", OutputTarget::Device},
        {"to-fifo.DAT", OutputTarget::Device},       {"socket.DAT", OutputTarget::Refused},
        {"to-socket.DAT", OutputTarget::Refused},
    };
    if (root) cases.push_back({"null.DAT", OutputTarget::Device});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::HostOutputFileSystem().Examine(nullptr, PathOf(c.name)), c.expected);
    }
    ::close(listener);
}

// A reader holds the FIFO open: it gets the whole table (which the pipe's
// buffer holds, so no thread is needed), and the FIFO stays a FIFO.
TEST_F(PosixPlatform, ATableIsWrittenIntoAFifoAsItStands) {
    const std::string fifo = PathOf("t.DAT");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Non-blocking, because an open for reading would otherwise wait for a writer. It has to come
    // before the write, whose own open needs a reader to be there.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    RecordPieces records;
    records[0] = {"abc"};
    EXPECT_EQ(WriteStringTable(fifo, records), WriteResult::Written);
    std::string received;
    char buffer[4096];
    // The writer has closed its side by now, so the read returns 0 once the pipe is empty, and the
    // loop ends without waiting.
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(reader);
    // A record is its length in four bytes, highest first, and then its value: 4 + 3 bytes for
    // "abc" and seven empty records of four bytes make 35.
    EXPECT_EQ(received, std::string("\0\0\0\x03"
                                    "abc",
                                    7) +
                            std::string(28, '\0'));
    struct stat status;
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(Names(), std::set<std::string>{"t.DAT"}) << "no temporary file";
}

// Device nodes of this test's own (as root): the null device takes the table
// and stays a device; the full device refuses it, which is a failed write.
TEST_F(PosixPlatform, ADeviceIsWrittenAsItStandsAndItsWriteErrorsAreFailedWrites) {
    if (::geteuid() != 0) GTEST_SKIP() << "making device nodes needs root";
    struct Case {
        const char* name;
        unsigned minor;
        WriteResult expected;
    };
    // On Linux the memory devices have major number 1: minor 3 discards what it is given, and
    // minor 7 fails each write as if the disk were full.
    const Case cases[] = {{"null.DAT", 3, WriteResult::Written}, {"full.DAT", 7, WriteResult::NotWritten}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string device = PathOf(c.name);
        ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, c.minor)), 0);
        RecordPieces records;
        records[0] = {"abc"};
        EXPECT_EQ(WriteStringTable(device, records), c.expected);
        struct stat status;
        // lstat with the device numbers shows that the entry is still the same node; a rename over
        // it would have left a regular file.
        ASSERT_EQ(::lstat(device.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
        EXPECT_EQ(::major(status.st_rdev), 1u);
        EXPECT_EQ(::minor(status.st_rdev), c.minor);
    }
    EXPECT_EQ(Names(), (std::set<std::string>{"full.DAT", "null.DAT"})) << "no temporary file";
}

TEST_F(PosixPlatform, WritingInPlaceNeverOpensARegularFile) {
    MakeFile(PathOf("t.DAT"), "old table");
    platform::PendingFile file;
    // Writing into a regular file itself would destroy the old table before the new one is
    // complete, so such a file has to go through a temporary one. The descriptor stays -1, which
    // leaves the caller nothing to close.
    EXPECT_FALSE(platform::HostOutputFileSystem().OpenInPlace(nullptr, PathOf("t.DAT"), file));
    EXPECT_EQ(file.descriptor, -1);
}

// The replaced table's permission bits, under any umask; as root, its owner
// and group too (an ordinary user keeps their own).
TEST_F(PosixPlatform, AReplacedTableKeepsItsPermissionsOwnerAndGroup) {
    const bool root = ::geteuid() == 0;
    const std::string target = PathOf("t.DAT");
    MakeFile(target, "old table");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // As root the table gets an owner other than the running user, so keeping it takes a real
    // change of owner. Without root the ids are the user's own, and a new file has the user id
    // anyway.
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
    }
    // A plain create under this mask gives 0644, so a result of 0640 can only come from the old
    // table.
    const mode_t previous = ::umask(022);
    RecordPieces records;
    records[0] = {"abc"};
    const WriteResult result = WriteStringTable(target, records);
    ::umask(previous);
    ASSERT_EQ(result, WriteResult::Written);
    struct stat status;
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_uid, owner);
    EXPECT_EQ(status.st_gid, group);
    EXPECT_EQ(status.st_size, 35);
}

TEST_F(PosixPlatform, AFileTheUserMayNotWriteIsNeverReplaced) {
    // Root may write any file, as an open for writing would.
    const bool root = ::geteuid() == 0;
    const std::string writable = PathOf("writable.DAT");
    const std::string readOnly = PathOf("read-only.DAT");
    MakeFile(writable, "w");
    MakeFile(readOnly, "r");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    struct Case {
        const char* name;
        std::string path;
        bool mayReplace;
    };
    // A rename asks for rights to the directory and not to the file, so without this question a
    // read-only table would be replaced all the same. Where no file stands in the way the answer
    // is true, and a missing directory is left to show when the temporary file is created.
    const Case cases[] = {
        {"no file there", PathOf("none.DAT"), true},
        {"a writable file", writable, true},
        {"a read-only file", readOnly, root},
        {"a missing directory: left to the create", PathOf("missing/t.DAT"), true},
    };
    const platform::OutputFileSystem& fileSystem = platform::HostOutputFileSystem();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileSystem.MayReplace(nullptr, c.path), c.mayReplace);
    }
}

// Used as bare numbers: changing an owner takes any id, whether or not an account for it exists on
// this machine.
constexpr uid_t kNobody = 65534;
constexpr uid_t kDaemon = 1;

// The table of one three-byte value, as the tests below write it.
const std::string kSmallTable = std::string(
                                    "\0\0\0\x03"
                                    "abc",
                                    7) +
                                std::string(28, '\0');

// Links that another user could have made, in folders of this test's own
// (as root, beside the user nobody): followed to the FIFO or the device only
// when the link is root's own or the folder owner's; replaced by a regular
// file otherwise, the FIFO never opened and the device never written.
TEST_F(PosixPlatform, OnlyATrustedLinkIsFollowedToAFifoOrADevice) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of another user and device nodes need root";
    enum class Target { Fifo, FullDevice };
    struct Case {
        const char* name;
        // Together with the mode and the link's owner this decides whether the link is followed.
        // Each case gives the link's owner the target too.
        uid_t folderOwner;
        mode_t folderMode;
        uid_t linkOwner;
        Target target;
        bool wholeFile;  // strtbl-dump's -o writer rather than the table's
        bool followed;
    };
    const Case cases[] = {
        {"root's own link in a shared sticky folder", 0, 01777, 0, Target::Fifo, false, true},
        {"root's own link to a device", 0, 01777, 0, Target::FullDevice, false, true},
        {"another user's link to a FIFO in a shared sticky folder", 0, 01777, kNobody, Target::Fifo, false, false},
        {"another user's link to a FIFO in a folder all may write", 0, 0777, kNobody, Target::Fifo, false, false},
        {"another user's link to a device", 0, 01777, kNobody, Target::FullDevice, false, false},
        {"the folder owner's link", kNobody, 0755, kNobody, Target::Fifo, false, true},
        {"a third user's link in another user's sticky folder", kNobody, 01777, kDaemon, Target::Fifo, false, false},
        {"another user's link, for strtbl-dump -o", 0, 01777, kNobody, Target::Fifo, true, false},
        {"root's own link, for strtbl-dump -o", 0, 01777, 0, Target::Fifo, true, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, as the owner, the mode and the entries left behind differ from
        // one to the next.
        const std::string folder = PathOf(("case" + std::to_string(index++)).c_str());
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
        // Set in a step of its own, because the umask cuts the mode given to mkdir and would take
        // write permission from the shared folders.
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        const std::string target = folder + "/target";
        const std::string output = folder + "/t.DAT";
        int reader = -1;
        if (c.target == Target::Fifo) {
            ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
            // Opened before the write and without blocking, so a writer that does follow the link
            // finds a reader and cannot hang.
            reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(reader, 0);
        } else {
            ASSERT_EQ(::mknod(target.c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0);
        }
        ASSERT_EQ(::lchown(target.c_str(), c.linkOwner, c.linkOwner), 0);
        ASSERT_EQ(::symlink("target", output.c_str()), 0);
        // lchown changes the link itself; chown would follow it and leave the link with root, and
        // the cases of other users would test nothing.
        ASSERT_EQ(::lchown(output.c_str(), c.linkOwner, c.linkOwner), 0);

        const platform::OutputFileSystem& host = platform::HostOutputFileSystem();
        EXPECT_EQ(host.Examine(nullptr, output),
                  c.followed ? platform::OutputTarget::Device : platform::OutputTarget::Replaceable);
        // Asked separately from Examine, as the entry at the path may change between the two
        // calls; opening has to decide by itself.
        platform::PendingFile opened;
        EXPECT_EQ(host.OpenInPlace(nullptr, output, opened), c.followed) << "the rule holds when opening too";
        // Closed with nothing written, so whatever the reader receives comes from the write below.
        if (opened.descriptor >= 0) ::close(opened.descriptor);

        RecordPieces records;
        records[0] = {"abc"};
        const std::string expected = c.wholeFile ? std::string("source") : kSmallTable;
        // Fixes what a new file gets: 0666 without the bits of 022 is 0644, which the replaced
        // links are checked for further down.
        const mode_t previousMask = ::umask(022);
        const WriteResult result = c.wholeFile ? WriteWholeFile(output, "source") : WriteStringTable(output, records);
        ::umask(previousMask);

        struct stat entry {};
        // lstat for the output and the target alike, so that a link shows as a link and not as
        // what it points to.
        ASSERT_EQ(::lstat(output.c_str(), &entry), 0);
        struct stat left {};
        ASSERT_EQ(::lstat(target.c_str(), &left), 0);
        EXPECT_TRUE(c.target == Target::Fifo ? S_ISFIFO(left.st_mode) : S_ISCHR(left.st_mode))
            << "the target stays what it was";
        std::string received;
        if (reader >= 0) {
            char buffer[256];
            // Does not wait: with the writer gone, or never there, the read from the FIFO returns
            // 0.
            for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
                received.append(buffer, static_cast<std::size_t>(got));
            }
            ::close(reader);
        }
        if (c.followed) {
            // The full device refuses every byte: a write that reached it fails.
            EXPECT_EQ(result, c.target == Target::Fifo ? WriteResult::Written : WriteResult::NotWritten);
            EXPECT_TRUE(S_ISLNK(entry.st_mode)) << "a followed link stays";
            if (c.target == Target::Fifo) {
                EXPECT_EQ(received, expected);
            }
        } else {
            EXPECT_EQ(result, WriteResult::Written);
            EXPECT_EQ(received, "") << "the FIFO was never written";
            // Read only when a file: reading a FIFO would wait for a writer.
            ASSERT_TRUE(S_ISREG(entry.st_mode)) << "the link is replaced by a file";
            EXPECT_EQ(Contents(output), expected);
            EXPECT_EQ(entry.st_uid, 0u) << "a new file's owner, not the link's";
            EXPECT_EQ(entry.st_mode & 07777, 0644u) << "a new file's mode";
        }
    }
}

// The host's primitives, with the temporary table's mode looked at on its
// descriptor when it is created and when its first byte is written.
struct ModesSeen {
    mode_t atCreation = 0;
    mode_t atFirstWrite = 0;
    // Counts the calls, so that only the first one records a mode.
    int writes = 0;
};

// Returns the host's functions with two of them wrapped. They reach seen through the context
// pointer, so seen must outlive each use of the result.
platform::OutputFileSystem WatchingModes(ModesSeen& seen) {
    platform::OutputFileSystem watching = platform::HostOutputFileSystem();
    watching.context = &seen;
    watching.CreateNew = [](void* context, const std::string& path, platform::PendingFile& file) {
        const platform::CreateResult result = platform::HostOutputFileSystem().CreateNew(nullptr, path, file);
        struct stat status {};
        // The mode is asked of the open descriptor, not of the name, so it is that of the very
        // file just created.
        if (result == platform::CreateResult::Created && ::fstat(file.descriptor, &status) == 0) {
            static_cast<ModesSeen*>(context)->atCreation = status.st_mode & 07777;
        }
        return result;
    };
    watching.Write = [](void* context, platform::PendingFile& file, const char* bytes, std::size_t count) {
        ModesSeen& modes = *static_cast<ModesSeen*>(context);
        struct stat status {};
        // The mode is read before the host is called, so it is the one in force while the file is
        // still empty. The counter goes up on each call, as it stands first in the condition.
        if (modes.writes++ == 0 && ::fstat(file.descriptor, &status) == 0) modes.atFirstWrite = status.st_mode & 07777;
        return platform::HostOutputFileSystem().Write(nullptr, file, bytes, count);
    };
    return watching;
}

// Created with no bit for group or others whatever the umask; before the
// first byte, the mode of a regular file at the path itself (lstat: a link's
// target lends nothing), or else a plain create's.
TEST_F(PosixPlatform, TheTemporaryTableIsOpenToNoOneElseUntilItTakesItsMode) {
    enum class Standing { Nothing, Table, LinkToAFile };
    struct Case {
        const char* name;
        mode_t umask;
        Standing standing;
        mode_t standingMode;
        mode_t atCreation;
        mode_t atFirstWrite;
    };
    // A plain create's mode is 0666 without the umask's bits, and the creation's is 0600 without
    // them. Umask 027 gives 0640 and 0600; umask 277 also takes the owner's write bit and gives
    // 0400 for both. The mode of a standing table is taken over whole: 0604 stays 0604 under umask
    // 077. A link lends nothing, so 0640 behind a link gives 0644 under umask 022.
    const Case cases[] = {
        {"nothing there, umask 022", 022, Standing::Nothing, 0, 0600, 0644},
        {"nothing there, umask 000", 0, Standing::Nothing, 0, 0600, 0666},
        {"nothing there, umask 027", 027, Standing::Nothing, 0, 0600, 0640},
        {"nothing there, umask 077", 077, Standing::Nothing, 0, 0600, 0600},
        {"nothing there, umask 277", 0277, Standing::Nothing, 0, 0400, 0400},
        {"a 0600 table, umask 000", 0, Standing::Table, 0600, 0600, 0600},
        {"a 0640 table, umask 022", 022, Standing::Table, 0640, 0600, 0640},
        {"a 0604 table, umask 077", 077, Standing::Table, 0604, 0600, 0604},
        {"a link to a 0640 file, umask 022", 022, Standing::LinkToAFile, 0640, 0600, 0644},
        {"a link to a 0600 file, umask 000", 0, Standing::LinkToAFile, 0600, 0600, 0666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = PathOf("t.DAT");
        // The cases share one directory, so both names are cleared before each; unlink on a name
        // that is not there just fails.
        const std::string linked = PathOf("linked");
        ::unlink(output.c_str());
        ::unlink(linked.c_str());
        if (c.standing == Standing::Table) {
            MakeFile(output, "old");
            ASSERT_EQ(::chmod(output.c_str(), c.standingMode), 0);
        } else if (c.standing == Standing::LinkToAFile) {
            MakeFile(linked, "old");
            ASSERT_EQ(::chmod(linked.c_str(), c.standingMode), 0);
            ASSERT_EQ(::symlink("linked", output.c_str()), 0);
        }
        ModesSeen seen;
        RecordPieces records;
        records[0] = {"abc"};
        // The mask belongs to the whole process, so it is set right around the write and put back
        // before an ASSERT can leave the test.
        const mode_t previousMask = ::umask(c.umask);
        const WriteResult result = WriteStringTable(output, records, WatchingModes(seen));
        ::umask(previousMask);
        ASSERT_EQ(result, WriteResult::Written);
        EXPECT_EQ(seen.atCreation, c.atCreation);
        EXPECT_EQ(seen.atFirstWrite, c.atFirstWrite);
        struct stat entry {};
        ASSERT_EQ(::lstat(output.c_str(), &entry), 0);
        EXPECT_TRUE(S_ISREG(entry.st_mode));
        EXPECT_EQ(entry.st_mode & 07777, c.atFirstWrite) << "the mode stays through the rename";
        EXPECT_EQ(Contents(output), kSmallTable);
        if (c.standing == Standing::LinkToAFile) {
            // Shows that neither the mode nor the bytes went through the link: the rename replaced
            // only the entry at the output path.
            struct stat target {};
            ASSERT_EQ(::stat(linked.c_str(), &target), 0);
            EXPECT_EQ(target.st_mode & 07777, c.standingMode) << "the link's target is left alone";
            EXPECT_EQ(Contents(linked), "old");
        }
    }
}

// As root: a regular file at the path lends its owner and group; a link to
// one of another user and group lends nothing, and the table is root's.
TEST_F(PosixPlatform, AReplacedLinkLendsTheTableNoOwnerOrGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "files of another owner need root";
    struct Case {
        const char* name;
        bool link;
        bool wholeFile;
        // The owner, group and mode expected of the new table, not those of the file made
        // beforehand, which in each case belongs to nobody with mode 0640.
        uid_t owner;
        gid_t group;
        mode_t mode;
    };
    const Case cases[] = {
        {"another user's table", false, false, kNobody, kNobody, 0640},
        {"a link to another user's file of another group", true, false, 0, 0, 0644},
        {"a link to another user's file, for strtbl-dump -o", true, true, 0, 0, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = PathOf("t.DAT");
        const std::string linked = PathOf("linked");
        ::unlink(output.c_str());
        ::unlink(linked.c_str());
        // The file that is given to the other user: the table itself, or the one that the link at
        // the output path leads to.
        const std::string& standing = c.link ? linked : output;
        MakeFile(standing, "old");
        ASSERT_EQ(::chown(standing.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(standing.c_str(), 0640), 0);
        if (c.link) {
            ASSERT_EQ(::symlink("linked", output.c_str()), 0);
        }
        RecordPieces records;
        records[0] = {"abc"};
        // Makes the two sources of the mode differ: 0640 can only be taken from the old table, and
        // 0644 is a new file's.
        const mode_t previousMask = ::umask(022);
        const WriteResult result = c.wholeFile ? WriteWholeFile(output, "source") : WriteStringTable(output, records);
        ::umask(previousMask);
        ASSERT_EQ(result, WriteResult::Written);
        struct stat entry {};
        ASSERT_EQ(::lstat(output.c_str(), &entry), 0);
        EXPECT_TRUE(S_ISREG(entry.st_mode));
        EXPECT_EQ(entry.st_uid, c.owner);
        EXPECT_EQ(entry.st_gid, c.group);
        EXPECT_EQ(entry.st_mode & 07777, c.mode);
        if (c.link) {
            struct stat target {};
            ASSERT_EQ(::stat(linked.c_str(), &target), 0);
            EXPECT_EQ(target.st_uid, kNobody);
            EXPECT_EQ(target.st_gid, kNobody);
            EXPECT_EQ(target.st_mode & 07777, 0640u);
            EXPECT_EQ(Contents(linked), "old");
        }
    }
}

TEST(PosixDecisions, ALinkIsFollowedOnlyWhenItsOwnerRunsTheProgramOrOwnsTheFolder) {
    using platform::OutputTarget;
    using platform::testing::EntryKind;
    struct Case {
        const char* name;
        EntryKind entry;
        EntryKind target;
        uid_t linkOwner;
        uid_t folderOwner;
        uid_t effectiveUser;
        OutputTarget expected;
    };
    // A link that leads to a file, a folder or nothing is Replaceable. One that leads to a device
    // or a socket counts as its target only if its owner is the effective user or the folder's
    // owner; otherwise the link itself gets replaced, so another user's link to a socket is
    // Replaceable and not Refused. Root has no special standing as a link's owner: its link in
    // another's folder is not followed when that user runs the program.
    const Case cases[] = {
        {"nothing there", EntryKind::Missing, EntryKind::Missing, 0, 0, 0, OutputTarget::Replaceable},
        {"a regular file", EntryKind::Regular, EntryKind::Regular, 0, 0, 0, OutputTarget::Replaceable},
        {"a folder", EntryKind::Directory, EntryKind::Directory, 0, 0, 0, OutputTarget::Replaceable},
        {"a FIFO or a device itself", EntryKind::Device, EntryKind::Device, 0, 0, 1000, OutputTarget::Device},
        {"a socket itself", EntryKind::Other, EntryKind::Other, 0, 0, 1000, OutputTarget::Refused},
        {"a dangling link", EntryKind::Link, EntryKind::Missing, 1000, 0, 1000, OutputTarget::Replaceable},
        {"the user's link to a file", EntryKind::Link, EntryKind::Regular, 1000, 0, 1000, OutputTarget::Replaceable},
        {"another's link to a file", EntryKind::Link, EntryKind::Regular, kNobody, 0, 0, OutputTarget::Replaceable},
        {"another's link to a folder", EntryKind::Link, EntryKind::Directory, kNobody, 0, 0, OutputTarget::Replaceable},
        {"the user's link to a device", EntryKind::Link, EntryKind::Device, 1000, 0, 1000, OutputTarget::Device},
        {"root's link to a device, run by root", EntryKind::Link, EntryKind::Device, 0, kNobody, 0,
         OutputTarget::Device},
        {"the folder owner's link to a device", EntryKind::Link, EntryKind::Device, kNobody, kNobody, 0,
         OutputTarget::Device},
        {"another's link to a device in root's folder", EntryKind::Link, EntryKind::Device, kNobody, 0, 0,
         OutputTarget::Replaceable},
        {"another's link to a device in the user's folder", EntryKind::Link, EntryKind::Device, kNobody, 1000, 1000,
         OutputTarget::Replaceable},
        {"root's link to a device in another's folder, run by that user", EntryKind::Link, EntryKind::Device, 0,
         kNobody, kNobody, OutputTarget::Replaceable},
        {"the user's link to a socket", EntryKind::Link, EntryKind::Other, 1000, 0, 1000, OutputTarget::Refused},
        {"another's link to a socket", EntryKind::Link, EntryKind::Other, kNobody, 0, 0, OutputTarget::Replaceable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a link both kinds are the same, as looking at the entry and following it lead to
        // one thing.
        platform::testing::OutputEntry entry;
        entry.entry = c.entry;
        entry.target = c.target;
        entry.linkOwner = c.linkOwner;
        entry.folderOwner = c.folderOwner;
        EXPECT_EQ(platform::testing::TargetOf(entry, c.effectiveUser), c.expected);
    }
}

TEST(PosixDecisions, EverySignalThatEndsTheProgramRemovesTheTemporaryTable) {
    using platform::testing::SignalRole;
    struct Case {
        const char* name;
        int signal;
        SignalRole role;
    };
    // Three groups. SIGPIPE and SIGXFSZ arise from a write and are ignored, so the write returns
    // an error instead. Signals whose default action ends the process, the real-time ones
    // included, remove the temporary table. Left alone are those that do not end it, the two that
    // cannot be caught, and numbers that are no signal for a program to use. SIGIO has the same
    // number on Linux as the SIGPOLL of the test above.
    const Case cases[] = {
        {"SIGPIPE", SIGPIPE, SignalRole::Ignored},
        {"SIGXFSZ", SIGXFSZ, SignalRole::Ignored},
        {"SIGHUP", SIGHUP, SignalRole::RemovesTemporaryTable},
        {"SIGINT", SIGINT, SignalRole::RemovesTemporaryTable},
        {"SIGQUIT", SIGQUIT, SignalRole::RemovesTemporaryTable},
        {"SIGILL", SIGILL, SignalRole::RemovesTemporaryTable},
        {"SIGTRAP", SIGTRAP, SignalRole::RemovesTemporaryTable},
        {"SIGABRT", SIGABRT, SignalRole::RemovesTemporaryTable},
        {"SIGBUS", SIGBUS, SignalRole::RemovesTemporaryTable},
        {"SIGFPE", SIGFPE, SignalRole::RemovesTemporaryTable},
        {"SIGUSR1", SIGUSR1, SignalRole::RemovesTemporaryTable},
        {"SIGSEGV", SIGSEGV, SignalRole::RemovesTemporaryTable},
        {"SIGUSR2", SIGUSR2, SignalRole::RemovesTemporaryTable},
        {"SIGALRM", SIGALRM, SignalRole::RemovesTemporaryTable},
        {"SIGTERM", SIGTERM, SignalRole::RemovesTemporaryTable},
        {"SIGSTKFLT", SIGSTKFLT, SignalRole::RemovesTemporaryTable},
        {"SIGXCPU", SIGXCPU, SignalRole::RemovesTemporaryTable},
        {"SIGVTALRM", SIGVTALRM, SignalRole::RemovesTemporaryTable},
        {"SIGPROF", SIGPROF, SignalRole::RemovesTemporaryTable},
        {"SIGIO", SIGIO, SignalRole::RemovesTemporaryTable},
        {"SIGPWR", SIGPWR, SignalRole::RemovesTemporaryTable},
        {"SIGSYS", SIGSYS, SignalRole::RemovesTemporaryTable},
        {"SIGRTMIN", SIGRTMIN, SignalRole::RemovesTemporaryTable},
        {"SIGRTMIN+5", SIGRTMIN + 5, SignalRole::RemovesTemporaryTable},
        {"SIGRTMAX-1", SIGRTMAX - 1, SignalRole::RemovesTemporaryTable},
        {"SIGRTMAX", SIGRTMAX, SignalRole::RemovesTemporaryTable},
        {"SIGKILL: cannot be caught", SIGKILL, SignalRole::LeftAlone},
        {"SIGSTOP: cannot be caught", SIGSTOP, SignalRole::LeftAlone},
        {"SIGCHLD", SIGCHLD, SignalRole::LeftAlone},
        {"SIGCONT", SIGCONT, SignalRole::LeftAlone},
        {"SIGTSTP", SIGTSTP, SignalRole::LeftAlone},
        {"SIGTTIN", SIGTTIN, SignalRole::LeftAlone},
        {"SIGTTOU", SIGTTOU, SignalRole::LeftAlone},
        {"SIGURG", SIGURG, SignalRole::LeftAlone},
        {"SIGWINCH", SIGWINCH, SignalRole::LeftAlone},
        {"the C library's own, below SIGRTMIN", SIGRTMIN - 1, SignalRole::LeftAlone},
        {"no signal", 0, SignalRole::LeftAlone},
        {"past SIGRTMAX", SIGRTMAX + 1, SignalRole::LeftAlone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::testing::RoleOf(c.signal), c.role);
    }
}

TEST(PosixDecisions, ATerminalsCodesetChoosesHowTextsReachIt) {
    using platform::testing::TerminalForm;
    struct Case {
        const char* codeset;
        TerminalForm form;
    };
    // The spelling of UTF-8 may lack its hyphen, and several names mean the code page of the fixed
    // texts. An empty codeset falls into that group as well, so the texts then go out in the form
    // they are stored in; other names call for a conversion.
    const Case cases[] = {
        {"UTF-8", TerminalForm::Utf8},
        {"utf8", TerminalForm::Utf8},
        {"UTF8", TerminalForm::Utf8},
        {"Shift_JIS", TerminalForm::ShiftJis},
        {"SJIS", TerminalForm::ShiftJis},
        {"CP932", TerminalForm::ShiftJis},
        {"WINDOWS-31J", TerminalForm::ShiftJis},
        {"EUC-JP", TerminalForm::Converted},
        {"ISO-8859-1", TerminalForm::Converted},
        {"", TerminalForm::ShiftJis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codeset);
        EXPECT_EQ(platform::testing::FormForCodeset(c.codeset), c.form);
    }
}

// The arguments are two pairs of device and inode number. An inode number is unique only within
// its file system, so both halves must match.
TEST(PosixDecisions, OneFileIsOneDeviceAndOneInode) {
    EXPECT_TRUE(platform::testing::SameFileIdentity(5, 42, 5, 42));
    EXPECT_FALSE(platform::testing::SameFileIdentity(5, 42, 6, 42)) << "one inode number on two file systems";
    EXPECT_FALSE(platform::testing::SameFileIdentity(5, 42, 5, 43));
}

// The built-in UTF-8 form of every text against glibc's own conversion. A
// static cross build may find no conversion modules at run time (the reason
// the form is built in); the native build always does.
TEST(Utf8FromShiftJis, AgreesWithIconvOnEveryFixedText) {
    const iconv_t converter = ::iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr): iconv's failure value
        GTEST_SKIP() << "no CP932 conversion here";
    }
    for (const std::string_view text : AllFixedTexts()) {
        SCOPED_TRACE(std::string(text));
        // Four bytes of room for each byte of input is more than any text can need: a single byte
        // becomes at most three bytes of UTF-8, and a pair of bytes has room for eight.
        std::string expected(text.size() * 4, '\0');
        // iconv's parameter is not const, though it only reads the input. It also moves both
        // pointers and lowers both counts, hence the separate variables.
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* out = expected.data();
        std::size_t outLeft = expected.size();
        // Only the value -1 means failure; other results count characters converted in a way that
        // cannot be reversed, and are accepted here.
        ASSERT_NE(::iconv(converter, &in, &inLeft, &out, &outLeft), static_cast<std::size_t>(-1));
        // outLeft is the room not used. For 10 bytes of text there are 40 to begin with, and if 25
        // are left the result is 15 bytes long.
        expected.resize(expected.size() - outLeft);
        std::string utf8;
        ASSERT_TRUE(Utf8FromShiftJis(text, utf8));
        EXPECT_EQ(utf8, expected);
    }
    ::iconv_close(converter);
}

}  // namespace
}  // namespace strtbl
