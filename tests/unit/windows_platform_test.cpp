// The Windows file seam, run as a Windows program: what counts as opened, read and replaced.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixed_texts.h"
#include "output/output_path.h"
#include "output/string_table.h"
#include "platform/platform.h"
#include "platform/windows_testing.h"
#include "scan/entries.h"
#include "scan/scan_source_file.h"
#include "texts/utf8_text.h"

namespace strtbl {
namespace {

class WindowsPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        char base[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, base), 0u);
        directory_ = std::string(base) + "strtbl-platform-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(directory_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override {
        // Through the seam's own path form: a name such as NUL.txt means the file.
        for (const std::string& name : created_) DeleteFileW(platform::testing::SystemPath(name).c_str());
        RemoveDirectoryA(directory_.c_str());
    }
    std::string PathOf(const char* name) {
        created_.push_back(directory_ + "\\" + name);
        return created_.back();
    }
    static void MakeFile(const std::string& path, const std::string& bytes) {
        FILE* file = _wfopen(platform::testing::SystemPath(path).c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        ASSERT_EQ(std::fclose(file), 0);
    }
    static std::string ReadBack(const std::string& path) {
        std::string bytes;
        EXPECT_EQ(ReadInChunks(path, 1 << 20, 7,
                               [&](std::string_view chunk) {
                                   bytes += chunk;
                                   return true;
                               }),
                  LoadResult::Loaded);
        return bytes;
    }
    std::string directory_;
    std::vector<std::string> created_;
};

TEST_F(WindowsPlatform, SourcesLoadInBinaryAndValuesReadCrLfAsLf) {
    // Text mode would stop at 0x1A; binary keeps every byte, and the values
    // then read each CR LF pair as LF, as on every platform.
    const std::string path = PathOf("binary.txt");
    const std::string bytes = std::string("\x1a\r\n") +
                              "Message1 \"a\r\nb\" Message2 \"\x1a\" Copyright1 \"1\" Copyright2 \"2\" "
                              "Copyright3 \"3\" Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"c\rd\r\r\n\"";
    MakeFile(path, bytes);
    EXPECT_EQ(ReadBack(path), bytes);
    EntryScanner scanner;
    ASSERT_EQ(ScanSourceFile(path, scanner, 5), LoadResult::Loaded);
    ScannedValues values;
    ASSERT_TRUE(scanner.Finish(values).Succeeded());
    EXPECT_EQ(values[0].ToString(), "a\nb");
    EXPECT_EQ(values[1].ToString(), "\x1a");
    EXPECT_EQ(values[7].ToString(), "c\rd\r\n");
}

TEST_F(WindowsPlatform, AReplacementTakesThePlaceOfAnExistingFile) {
    const std::string target = PathOf("t.DAT");
    MakeFile(target, "old contents");
    const platform::OutputFileSystem& fileSystem = platform::HostOutputFileSystem();
    platform::PendingFile file;
    file.temporaryPath = PathOf("t.DAT.tmp");
    ASSERT_EQ(fileSystem.CreateNew(nullptr, file.temporaryPath, file), platform::CreateResult::Created);
    platform::PendingFile again;
    EXPECT_EQ(fileSystem.CreateNew(nullptr, file.temporaryPath, again), platform::CreateResult::AlreadyExists);
    // Binary: an LF stays one byte.
    EXPECT_TRUE(fileSystem.Write(nullptr, file, "a\nb", 3));
    EXPECT_TRUE(fileSystem.Close(nullptr, file));
    ASSERT_EQ(fileSystem.Replace(nullptr, file, target), platform::ReplaceResult::Replaced);
    EXPECT_EQ(ReadBack(target), "a\nb");
    EXPECT_EQ(GetFileAttributesA(file.temporaryPath.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(WindowsPlatform, ADirectoryAtTheOutputPathIsNotReplaced) {
    const std::string target = PathOf("d.DAT");
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    const platform::OutputFileSystem& fileSystem = platform::HostOutputFileSystem();
    platform::PendingFile file;
    file.temporaryPath = PathOf("d.DAT.tmp");
    ASSERT_EQ(fileSystem.CreateNew(nullptr, file.temporaryPath, file), platform::CreateResult::Created);
    EXPECT_TRUE(fileSystem.Close(nullptr, file));
    // Refused at once: a folder denies access for good, not for now.
    EXPECT_EQ(fileSystem.Replace(nullptr, file, target), platform::ReplaceResult::Refused);
    fileSystem.Discard(nullptr, file);
    EXPECT_EQ(GetFileAttributesA(file.temporaryPath.c_str()), INVALID_FILE_ATTRIBUTES);
    RemoveDirectoryA(target.c_str());
}

// Another program's handle on one of the files, as a reader that opened the
// old table without delete sharing, or a scanner on the fresh file, keeps it.
class HeldFile {
public:
    explicit HeldFile(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() { Release(); }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (Held()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

TEST_F(WindowsPlatform, AReplacementWaitsForAFileThatAnotherProgramHoldsBriefly) {
    const std::string target = PathOf("held.DAT");
    const platform::OutputFileSystem& fileSystem = platform::HostOutputFileSystem();
    struct Case {
        const char* name;
        bool holdTheNewFile;
    };
    const Case cases[] = {{"the old table, held without delete sharing", false},
                          {"the new file, held by a scanner", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFile(target, "old");
        platform::PendingFile file;
        file.temporaryPath = PathOf("held.DAT.tmp");
        ASSERT_EQ(fileSystem.CreateNew(nullptr, file.temporaryPath, file), platform::CreateResult::Created);
        EXPECT_TRUE(fileSystem.Write(nullptr, file, "new", 3));
        EXPECT_TRUE(fileSystem.Close(nullptr, file));
        HeldFile held(c.holdTheNewFile ? file.temporaryPath : target);
        ASSERT_TRUE(held.Held());
        std::thread letGo([&] {
            Sleep(300);
            held.Release();
        });
        EXPECT_EQ(fileSystem.Replace(nullptr, file, target), platform::ReplaceResult::Replaced);
        letGo.join();
        EXPECT_EQ(ReadBack(target), "new");
    }
}

TEST_F(WindowsPlatform, ATableHeldThroughoutIsAFailedWriteThatLeavesItAndNoTemporaryFile) {
    const std::string target = PathOf("kept.DAT");
    MakeFile(target, "old table");
    {
        HeldFile held(target);
        ASSERT_TRUE(held.Held());
        RecordPieces records;
        records[0] = {"new"};
        EXPECT_EQ(WriteStringTable(target, records), WriteResult::NotWritten);
    }
    EXPECT_EQ(ReadBack(target), "old table");
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(PathOf(".strtbl-*").c_str(), &found);
    EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "left: " << (search != INVALID_HANDLE_VALUE ? found.cFileName : "");
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

TEST_F(WindowsPlatform, AReadOnlyTableIsNeverReplaced) {
    const std::string target = PathOf("read-only.DAT");
    MakeFile(target, "old table");
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    RecordPieces records;
    records[0] = {"new"};
    EXPECT_EQ(WriteStringTable(target, records), WriteResult::NotOpened);
    EXPECT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(ReadBack(target), "old table");
}

TEST_F(WindowsPlatform, AFileNamedLikeADeviceIsTheFileOnDisk) {
    // Windows itself would read NUL.txt as the device NUL, COM1.txt as a
    // serial port that never answers, CONIN$.txt as the console's input and
    // COM¹.txt (a superscript one, in UTF-8) as COM1.
    for (const char* name :
         {"NUL.txt", "COM1.txt", "aux.txt", "con", "CONIN$.txt", "conout$", "COM\xc2\xb9.txt", "lpt\xc2\xb3.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = PathOf(name);
        MakeFile(path, "on disk");
        EXPECT_EQ(ReadBack(path), "on disk");
        RecordPieces records;
        records[0] = {"table"};
        EXPECT_EQ(WriteStringTable(path, records), WriteResult::Written);
        EXPECT_EQ(ReadBack(path).size(), 8u * 4 + 5);
    }
}

TEST_F(WindowsPlatform, TheDeviceNamedByABareOutputArgumentIsWrittenAsItStands) {
    const platform::OutputFileSystem& fileSystem = platform::HostOutputFileSystem();
    const std::string device = platform::OutputArgumentPath("nul");
    EXPECT_EQ(fileSystem.Examine(nullptr, device), platform::OutputTarget::Device);
    RecordPieces records;
    records[0] = {"discarded"};
    EXPECT_EQ(WriteStringTable(device, records), WriteResult::Written);
    // A file of the name in a folder is a file.
    EXPECT_EQ(fileSystem.Examine(nullptr, PathOf("NUL")), platform::OutputTarget::Replaceable);
}

TEST_F(WindowsPlatform, AReplacedTableKeepsItsHiddenAndSystemAttributes) {
    struct Case {
        const char* name;
        DWORD before;
        DWORD after;
    };
    const Case cases[] = {
        {"hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
        {"hidden and system, not archived", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
        {"plain", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_ARCHIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = PathOf("attributes.DAT");
        MakeFile(target, "old table");
        ASSERT_TRUE(SetFileAttributesA(target.c_str(), c.before));
        RecordPieces records;
        records[0] = {"new"};
        EXPECT_EQ(WriteStringTable(target, records), WriteResult::Written);
        EXPECT_EQ(GetFileAttributesA(target.c_str()), c.after);
        EXPECT_EQ(ReadBack(target).size(), 8u * 4 + 3);
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA(PathOf(".strtbl-*").c_str(), &found);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "left: " << (search != INVALID_HANDLE_VALUE ? found.cFileName : "");
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
    }
}

TEST_F(WindowsPlatform, IsSameFileSeesOneFileUnderEverySpellingOfItsName) {
    const std::string source = PathOf("title.dat");
    MakeFile(source, "source");
    MakeFile(PathOf("other.DAT"), "other");
    struct Case {
        const char* name;
        std::string replaced;
        bool same;
    };
    const Case cases[] = {
        {"the same name", source, true},
        {"another case", directory_ + "\\title.DAT", true},
        {"forward slashes", directory_ + "/title.dat", true},
        {"another file", directory_ + "\\other.DAT", false},
        {"no such file", directory_ + "\\none.DAT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::IsSameFile(source, c.replaced), c.same);
    }
}

TEST_F(WindowsPlatform, TheConsoleHandlerRemovesAnArmedTemporaryTableEvenWhileItIsOpen) {
    const platform::OutputFileSystem& fileSystem = platform::HostOutputFileSystem();
    struct Case {
        const char* name;
        bool armed;
        bool leftAfterwards;
    };
    const Case cases[] = {{"armed", true, false}, {"disarmed", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::PendingFile file;
        file.temporaryPath = PathOf("t.DAT.tmp");
        fileSystem.ArmInterruptCleanup(nullptr, file.temporaryPath);
        ASSERT_EQ(fileSystem.CreateNew(nullptr, file.temporaryPath, file), platform::CreateResult::Created);
        EXPECT_TRUE(fileSystem.Write(nullptr, file, "part", 4));
        if (!c.armed) fileSystem.DisarmInterruptCleanup(nullptr);
        // What the console calls on Ctrl-C; FALSE lets the default handler end the process.
        EXPECT_EQ(platform::testing::RemoveTemporaryTable(CTRL_C_EVENT), FALSE);
        fileSystem.DisarmInterruptCleanup(nullptr);
        EXPECT_TRUE(fileSystem.Close(nullptr, file));
        EXPECT_EQ(GetFileAttributesA(file.temporaryPath.c_str()) != INVALID_FILE_ATTRIBUTES, c.leftAfterwards);
        DeleteFileA(file.temporaryPath.c_str());
    }
}

// A file of the armed name that another process made first is not this
// run's: Ctrl-C while the writer steps over it leaves it alone.
TEST_F(WindowsPlatform, TheConsoleHandlerNeverDeletesAFileOfTheArmedNameThatAnotherMade) {
    const platform::OutputFileSystem& fileSystem = platform::HostOutputFileSystem();
    platform::PendingFile file;
    file.temporaryPath = PathOf("held.tmp");
    MakeFile(file.temporaryPath, "theirs");
    fileSystem.ArmInterruptCleanup(nullptr, file.temporaryPath);
    EXPECT_EQ(fileSystem.CreateNew(nullptr, file.temporaryPath, file), platform::CreateResult::AlreadyExists);
    EXPECT_EQ(platform::testing::RemoveTemporaryTable(CTRL_C_EVENT), FALSE);
    fileSystem.DisarmInterruptCleanup(nullptr);
    EXPECT_NE(GetFileAttributesA(file.temporaryPath.c_str()), INVALID_FILE_ATTRIBUTES);
    DeleteFileA(file.temporaryPath.c_str());
}

TEST(WindowsDecisions, ConversionFlagsAreOnlyThoseTheCodePageTakes) {
    struct Case {
        UINT codePage;
        DWORD flags;
    };
    const Case cases[] = {
        {932, WC_NO_BEST_FIT_CHARS},
        {1252, WC_NO_BEST_FIT_CHARS},
        {437, WC_NO_BEST_FIT_CHARS},
        {CP_UTF8, 0},
        {54936, 0},
        {CP_UTF7, 0},
        {42, 0},
        {50220, 0},
        {50229, 0},
        {57002, 0},
        {57011, 0},
        {57012, WC_NO_BEST_FIT_CHARS},
        {50000, WC_NO_BEST_FIT_CHARS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(platform::testing::ConversionFlagsFor(c.codePage), c.flags);
    }
    // Each decision as the system takes it: a conversion with those flags succeeds.
    for (const Case& c : cases) {
        if (!IsValidCodePage(c.codePage)) continue;
        SCOPED_TRACE(c.codePage);
        EXPECT_GT(WideCharToMultiByte(c.codePage, c.flags, L"a.txt", 5, nullptr, 0, nullptr, nullptr), 0);
    }
}

TEST(WindowsDecisions, OnlyTheReadOnlyAttributeOfAFileKeepsItFromBeingReplaced) {
    struct Case {
        const char* name;
        DWORD attributes;
        bool mayReplace;
    };
    const Case cases[] = {
        {"no file", INVALID_FILE_ATTRIBUTES, true},
        {"a plain file", FILE_ATTRIBUTE_ARCHIVE, true},
        {"a read-only file", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, false},
        {"a read-only folder: left to the rename", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::testing::MayReplaceFileWith(c.attributes), c.mayReplace);
    }
}

TEST(WindowsDecisions, AFileInUseIsRetriedWithGrowingPausesForABoundedTime) {
    constexpr DWORD kForever = 0xffffffff;  // in use on every attempt
    struct Case {
        const char* name;
        std::vector<DWORD> errors;  // each attempt's result; the last one repeats
        DWORD result;
        std::size_t attempts;
        DWORD slept;
    };
    const Case cases[] = {
        {"succeeds at once", {ERROR_SUCCESS}, ERROR_SUCCESS, 1, 0},
        {"held, then free", {ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED, ERROR_SUCCESS}, ERROR_SUCCESS, 3, 15},
        {"another error is not retried", {ERROR_PATH_NOT_FOUND}, ERROR_PATH_NOT_FOUND, 1, 0},
        {"held throughout", {kForever}, ERROR_SHARING_VIOLATION, 14, platform::testing::kInUseRetryMilliseconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t attempts = 0;
        DWORD slept = 0;
        DWORD longest = 0;
        const DWORD result = platform::testing::RetryWhileInUse(
            [&] {
                const DWORD error = c.errors[std::min(attempts++, c.errors.size() - 1)];
                return error == kForever ? DWORD{ERROR_SHARING_VIOLATION} : error;
            },
            [&](DWORD pause) {
                slept += pause;
                longest = std::max(longest, pause);
            });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(slept, c.slept);
        EXPECT_LE(longest, 250u);
    }
}

platform::testing::FileIdentity Identity(std::uint64_t volume, std::initializer_list<unsigned char> id) {
    platform::testing::FileIdentity identity;
    identity.volume = volume;
    std::copy(id.begin(), id.end(), identity.id.begin());
    return identity;
}

FILE_ID_INFO ExtendedInfo(ULONGLONG volume, std::initializer_list<BYTE> id) {
    FILE_ID_INFO info{};
    info.VolumeSerialNumber = volume;
    std::copy(id.begin(), id.end(), info.FileId.Identifier);
    return info;
}

BY_HANDLE_FILE_INFORMATION BasicInfo(DWORD volume, DWORD high, DWORD low) {
    BY_HANDLE_FILE_INFORMATION info{};
    info.dwVolumeSerialNumber = volume;
    info.nFileIndexHigh = high;
    info.nFileIndexLow = low;
    return info;
}

TEST(WindowsDecisions, FileIdentityPrefersTheLongIdAndNeverTrustsZeros) {
    using platform::testing::IdentityFrom;
    const FILE_ID_INFO refs = ExtendedInfo(7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const FILE_ID_INFO zeros = ExtendedInfo(0, {});
    const BY_HANDLE_FILE_INFORMATION basic = BasicInfo(7, 0x01020304, 0x05060708);
    const BY_HANDLE_FILE_INFORMATION basicZeros = BasicInfo(0, 0, 0);
    const BY_HANDLE_FILE_INFORMATION noShortId = BasicInfo(7, 0xffffffff, 0xffffffff);
    struct Case {
        const char* name;
        platform::testing::FileIdentity got, expected;
    };
    const Case cases[] = {
        {"FileIdInfo first", IdentityFrom(&refs, &basic),
         Identity(7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})},
        {"the index, least significant byte first, without FileIdInfo", IdentityFrom(nullptr, &basic),
         Identity(7, {8, 7, 6, 5, 4, 3, 2, 1})},
        {"the index when FileIdInfo has zeros", IdentityFrom(&zeros, &basic), Identity(7, {8, 7, 6, 5, 4, 3, 2, 1})},
        {"zeros from both", IdentityFrom(&zeros, &basicZeros), Identity(0, {})},
        {"ReFS's all-ones index", IdentityFrom(nullptr, &noShortId), Identity(0, {})},
        {"neither query answered", IdentityFrom(nullptr, nullptr), Identity(0, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got.volume, c.expected.volume);
        EXPECT_EQ(c.got.id, c.expected.id);
    }
}

TEST(WindowsDecisions, AnUnknownIdentityIsNeverTheSameFile) {
    using platform::testing::SameFileIdentity;
    const auto file = Identity(7, {1, 2, 3});
    struct Case {
        const char* name;
        platform::testing::FileIdentity read, replaced;
        bool same;
    };
    const Case cases[] = {
        {"one file", file, file, true},
        {"another id", file, Identity(7, {1, 2, 4}), false},
        {"another volume", file, Identity(8, {1, 2, 3}), false},
        {"both unknown: a drive that reports zeros", Identity(0, {}), Identity(0, {}), false},
        {"a zero id on a known volume", Identity(7, {}), Identity(7, {}), false},
        {"one unknown", file, Identity(0, {}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SameFileIdentity(c.read, c.replaced), c.same);
    }
}

TEST(WindowsDecisions, WithoutIdentitiesOnlyTheSpellingOfTheNamesIsCompared) {
    struct Case {
        const char* name;
        std::wstring read, replaced;
        bool same;
    };
    const Case cases[] = {
        {"one name", L"\\\\?\\C:\\d\\a.DAT", L"\\\\?\\C:\\d\\a.DAT", true},
        {"another case", L"\\\\?\\C:\\d\\a.DAT", L"\\\\?\\c:\\D\\A.dat", true},
        {"another name", L"\\\\?\\C:\\d\\a.DAT", L"\\\\?\\C:\\d\\b.DAT", false},
        {"another folder", L"\\\\?\\C:\\d\\a.DAT", L"\\\\?\\C:\\e\\a.DAT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::testing::SameSpelling(c.read, c.replaced), c.same);
    }
}

TEST(WindowsDecisions, ConsoleWritesGoInPiecesThatKeepCharactersWholeAndFailVisibly) {
    using platform::testing::kConsolePieceUnits;
    const std::size_t piece = kConsolePieceUnits;
    std::wstring pairAtTheBoundary(2 * piece, L'x');
    pairAtTheBoundary[piece - 1] = 0xd83d;  // U+1F600 as its two halves
    pairAtTheBoundary[piece] = 0xde00;
    struct Case {
        const char* name;
        std::wstring text;
        DWORD takesAtMost;  // what each write takes of what it is given
        int failingWrite;  // 0: none
        bool written;
        std::vector<DWORD> pieces;
    };
    const Case cases[] = {
        {"a short text in one write", L"abc", 0xffffffff, 0, true, {3}},
        {"a long argument",
         std::wstring(2 * piece + 100, L'a'),
         0xffffffff,
         0,
         true,
         {DWORD(piece), DWORD(piece), 100}},
        {"a surrogate pair is not parted", pairAtTheBoundary, 0xffffffff, 0, true, {DWORD(piece - 1), DWORD(piece), 1}},
        {"a short write goes on from where it ended", std::wstring(10, L'a'), 4, 0, true, {10, 6, 2}},
        {"a failed write", std::wstring(2 * piece, L'a'), 0xffffffff, 2, false, {DWORD(piece), DWORD(piece)}},
        {"a write that takes nothing", L"abc", 0, 0, false, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<DWORD> pieces;
        std::wstring shown;
        const bool written =
            platform::testing::WriteConsoleInPieces(c.text, [&](const wchar_t* units, DWORD count, DWORD& took) {
                pieces.push_back(count);
                if (static_cast<int>(pieces.size()) == c.failingWrite) return false;
                took = std::min(count, c.takesAtMost);
                shown.append(units, took);
                return true;
            });
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(pieces, c.pieces);
        if (c.written) {
            EXPECT_TRUE(shown == c.text);
        }
    }
}

TEST(WindowsDecisions, TheKeyWaitNeedsAConsoleInputAndAWindow) {
    using platform::testing::ClosesWithTheProgram;
    using platform::testing::WaitsForKey;
    struct Case {
        const char* name;
        bool inputIsConsole, hasWindow;
        DWORD attached;
        bool waits, closes;
    };
    const Case cases[] = {
        {"a window opened for the program", true, true, 1, true, true},
        {"a shell's console", true, true, 2, true, false},
        {"input redirected from a file or NUL", false, true, 1, false, false},
        {"a hidden console (CREATE_NO_WINDOW)", true, false, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WaitsForKey(c.inputIsConsole, c.hasWindow), c.waits);
        EXPECT_EQ(ClosesWithTheProgram(c.inputIsConsole, c.hasWindow, c.attached), c.closes);
    }
}

TEST(WindowsDecisions, SystemPathsAreAbsoluteAndPrefixedUnlessGivenSo) {
    struct Case {
        const char* name;
        std::string path;
        std::wstring expected;
    };
    const Case cases[] = {
        {"a drive path", "C:\\d\\a.txt", L"\\\\?\\C:\\d\\a.txt"},
        {"slashes and dot-dot", "C:/d/../e/a.txt", L"\\\\?\\C:\\e\\a.txt"},
        {"a share", "\\\\server\\share\\a.txt", L"\\\\?\\UNC\\server\\share\\a.txt"},
        {"a trailing dot, dropped as the shell would", "C:\\d\\name.", L"\\\\?\\C:\\d\\name"},
        {"already prefixed: as given, trailing dot and blank kept", "\\\\?\\C:\\d\\name. ", L"\\\\?\\C:\\d\\name. "},
        {"UTF-8 to UTF-16", "C:\\\xe8\xa1\xa8.txt", L"\\\\?\\C:\\\x8868.txt"},
        {"a device name: the file of that name", "C:\\d\\NUL.txt", L"\\\\?\\C:\\d\\NUL.txt"},
        {"a device name, trailing dot and blank dropped", "C:/d/../com1.txt. ", L"\\\\?\\C:\\com1.txt"},
        {"a device name on a share", "\\\\server\\share\\aux", L"\\\\?\\UNC\\server\\share\\aux"},
        {"a console name: the file of that name", "C:\\d\\CONIN$.txt", L"\\\\?\\C:\\d\\CONIN$.txt"},
        {"a console name without an extension", "C:\\d\\conout$", L"\\\\?\\C:\\d\\conout$"},
        {"a port with a superscript digit", "C:\\d\\COM\xc2\xb9.txt", L"\\\\?\\C:\\d\\COM\x00b9.txt"},
        {"a port with a superscript digit, trailing blank dropped", "C:\\d\\LPT\xc2\xb3 ", L"\\\\?\\C:\\d\\LPT\x00b3"},
        {"the device form: as given", "\\\\.\\NUL", L"\\\\.\\NUL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(platform::testing::SystemPath(c.path) == c.expected);
    }
}

TEST(WindowsDecisions, DeviceNamesInAnyCaseWithAnyExtensionAndTrailingDotsOrBlanks) {
    struct Case {
        const wchar_t* name;
        bool device;
    };
    const Case cases[] = {
        {L"NUL", true},         {L"nul.txt", true},   {L"Con", true},         {L"prn.DAT", true}, {L"AUX.tar.gz", true},
        {L"COM1", true},        {L"com9.txt", true},  {L"LPT1.log", true},    {L"lpt9", true},    {L"NUL.", true},
        {L"nul.txt. . ", true}, {L"COM1 .txt", true}, {L"NULL", false},       {L"COM0", false},   {L"COM10", false},
        {L"LPT", false},        {L"xNUL.txt", false}, {L"CONFIG.txt", false}, {L"", false},       {L"..", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::testing::IsDeviceName(c.name), c.device) << ::testing::PrintToString(std::wstring(c.name));
    }
    // The consoles, and the ports with a superscript digit (U+00B9, U+00B2,
    // U+00B3); no other superscript, and no fullwidth digit, is a port.
    const Case consolesAndSuperscripts[] = {
        {L"CONIN$", true},        {L"conin$.txt", true}, {L"CONOUT$", true},          {L"Conout$.log. ", true},
        {L"CONOUT$ .txt", true},  {L"CONIN", false},     {L"CONOUT", false},          {L"CONIN$$", false},
        {L"xCONOUT$", false},     {L"COM\x00b9", true},  {L"com\x00b2.txt", true},    {L"COM\x00b3 .txt. ", true},
        {L"LPT\x00b9.txt", true}, {L"lpt\x00b2", true},  {L"LPT\x00b3.tar.gz", true}, {L"COM\x2074", false},
        {L"LPT\x2070", false},    {L"COM\xff11", false}, {L"COM\x00b9\x00b9", false}, {L"CON\x00b9", false},
    };
    for (const Case& c : consolesAndSuperscripts) {
        EXPECT_EQ(platform::testing::IsDeviceName(c.name), c.device) << ::testing::PrintToString(std::wstring(c.name));
    }
}

TEST(WindowsDecisions, OnlyABareDeviceNameAsOutputArgumentNamesTheDevice) {
    struct Case {
        const char* argument;
        const char* path;
    };
    const Case cases[] = {
        {"NUL", "\\\\.\\NUL"},
        {"con", "\\\\.\\con"},
        {"COM1", "\\\\.\\COM1"},
        {"nul. ", "\\\\.\\nul"},
        {"NUL.txt", "NUL.txt"},
        {"out\\NUL", "out\\NUL"},
        {"C:NUL", "C:NUL"},
        {"title.txt", "title.txt"},
        {"CONOUT$", "\\\\.\\CONOUT$"},
        {"conin$", "\\\\.\\conin$"},
        {"COM\xc2\xb9", "\\\\.\\COM\xc2\xb9"},
        {"lpt\xc2\xb3. ", "\\\\.\\lpt\xc2\xb3"},
        {"CONOUT$.txt", "CONOUT$.txt"},
        {"out\\CONIN$", "out\\CONIN$"},
        {"COM\xc2\xb2.txt", "COM\xc2\xb2.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(platform::OutputArgumentPath(c.argument), c.path);
    }
}

TEST(WindowsDecisions, WhatStandsAtAnOutputPathDecidesHowItIsWritten) {
    using platform::testing::EntryKind;
    const auto tag = [](DWORD attributes, DWORD reparseTag) {
        FILE_ATTRIBUTE_TAG_INFO info{};
        info.FileAttributes = attributes;
        info.ReparseTag = reparseTag;
        return info;
    };
    struct Case {
        const char* name;
        DWORD type;
        std::optional<FILE_ATTRIBUTE_TAG_INFO> tag;
        EntryKind kind;
    };
    const Case cases[] = {
        {"a file", FILE_TYPE_DISK, tag(FILE_ATTRIBUTE_ARCHIVE, 0), EntryKind::Replaceable},
        {"a file whose attributes are unknown", FILE_TYPE_DISK, std::nullopt, EntryKind::Replaceable},
        {"a folder", FILE_TYPE_DISK, tag(FILE_ATTRIBUTE_DIRECTORY, 0), EntryKind::Replaceable},
        {"NUL, CON or a serial port", FILE_TYPE_CHAR, std::nullopt, EntryKind::Device},
        {"a named pipe", FILE_TYPE_PIPE, std::nullopt, EntryKind::Device},
        {"a symbolic link", FILE_TYPE_DISK, tag(FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK), EntryKind::Link},
        {"a junction", FILE_TYPE_DISK,
         tag(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT), EntryKind::Link},
        {"a socket", FILE_TYPE_DISK, tag(FILE_ATTRIBUTE_REPARSE_POINT, platform::testing::kReparseTagUnixSocket),
         EntryKind::Refused},
        {"a deduplicated file", FILE_TYPE_DISK, tag(FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_DEDUP),
         EntryKind::Replaceable},
        {"a handle of no known type", FILE_TYPE_UNKNOWN, std::nullopt, EntryKind::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::testing::OutputEntryKind(c.type, c.tag ? &*c.tag : nullptr), c.kind);
    }
}

TEST(WindowsDecisions, AReplacementKeepsWhatTheOldTableWasAndEveryFailureKeepsTheOldTable) {
    struct KeptCase {
        DWORD old;
        DWORD kept;
    };
    const KeptCase kept[] = {
        {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE},
        {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_ARCHIVE},
        {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
        {FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_SPARSE_FILE | FILE_ATTRIBUTE_COMPRESSED,
         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE},
    };
    for (const KeptCase& c : kept) EXPECT_EQ(platform::testing::KeptAttributes(c.old), c.kept) << c.old;

    EXPECT_FALSE(platform::testing::ReplacesKeepingIdentity(INVALID_FILE_ATTRIBUTES));
    EXPECT_FALSE(platform::testing::ReplacesKeepingIdentity(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_FALSE(platform::testing::ReplacesKeepingIdentity(FILE_ATTRIBUTE_REPARSE_POINT));
    EXPECT_TRUE(platform::testing::ReplacesKeepingIdentity(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

    using Next = platform::testing::ReplaceFileStep::Next;
    struct StepCase {
        DWORD error;
        Next next;
        DWORD reported;
    };
    const StepCase steps[] = {
        {ERROR_UNABLE_TO_REMOVE_REPLACED, Next::Report, ERROR_SHARING_VIOLATION},
        {ERROR_UNABLE_TO_MOVE_REPLACEMENT, Next::Report, ERROR_SHARING_VIOLATION},
        {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, Next::RestoreOld, ERROR_SHARING_VIOLATION},
        {ERROR_FILE_NOT_FOUND, Next::Move, ERROR_FILE_NOT_FOUND},
        {ERROR_ACCESS_DENIED, Next::ExamineAccess, ERROR_ACCESS_DENIED},
        {ERROR_SHARING_VIOLATION, Next::Report, ERROR_SHARING_VIOLATION},
        {ERROR_INVALID_PARAMETER, Next::Report, ERROR_INVALID_PARAMETER},
    };
    for (const StepCase& c : steps) {
        SCOPED_TRACE(c.error);
        const platform::testing::ReplaceFileStep step = platform::testing::AfterFailedReplaceFile(c.error);
        EXPECT_EQ(step.next, c.next);
        EXPECT_EQ(step.error, c.reported);
    }
}

TEST(WindowsArguments, ComeFromTheWideCommandLineAloneWhateverTheNarrowArgvSays) {
    // The narrow argv, parsed from the command line in the ANSI code page,
    // may count the arguments differently: it is never used, not even then.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    ASSERT_NE(wide, nullptr);
    LocalFree(wide);
    char narrow[] = "narrow";
    std::vector<char*> argv(static_cast<std::size_t>(count) + 1, narrow);
    argv.push_back(nullptr);
    const std::vector<std::string> arguments = platform::ProgramArguments(count + 1, argv.data());
    EXPECT_EQ(arguments.size(), static_cast<std::size_t>(count));
    for (const std::string& argument : arguments) EXPECT_NE(argument, "narrow");
    ASSERT_FALSE(arguments.empty());
    EXPECT_NE(arguments[0].find("strtbl_unit_tests"), std::string::npos) << arguments[0];
}

TEST(WindowsPathRules, HostRulesReadUtf8Paths) {
    // Paths are UTF-8 inside the program: no byte of a character is ever a
    // separator, so no lead-byte rule is needed, whatever the code page.
    const PathRules rules = platform::HostPathRules();
    EXPECT_EQ(rules.joiningSeparator, '\\');
    EXPECT_EQ(rules.separators, "\\/");
    EXPECT_EQ(MakeOutputPath("C:/d/a.txt", rules), "C:/d\\a.DAT");
    // 表 (E8 A1 A8) and ソ (E3 82 BD), whose Shift_JIS forms end in 0x5C.
    EXPECT_EQ(MakeOutputPath("d\\\xe8\xa1\xa8\\\xe3\x82\xbd.txt", rules), "d\\\xe8\xa1\xa8\\\xe3\x82\xbd.DAT");
}

// The built-in UTF-8 form of every text against Windows' own conversion
// through UTF-16, from code page 932.
TEST(Utf8FromShiftJis, AgreesWithWindowsOnEveryFixedText) {
    for (const std::string_view text : AllFixedTexts()) {
        SCOPED_TRACE(std::string(text));
        std::wstring wide(text.size() + 1, L'\0');
        const int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                              wide.data(), static_cast<int>(wide.size()));
        ASSERT_TRUE(units > 0 || text.empty());
        std::string expected(text.size() * 4 + 1, '\0');
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, expected.data(),
                                              static_cast<int>(expected.size()), nullptr, nullptr);
        expected.resize(static_cast<std::size_t>(bytes));
        std::string utf8;
        ASSERT_TRUE(Utf8FromShiftJis(text, utf8));
        EXPECT_EQ(utf8, expected);
    }
}

}  // namespace
}  // namespace strtbl
