// The Windows file seam, run as a Windows program: what counts as opened, read and replaced.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "fixed_texts.h"
#include "output/output_path.h"
#include "platform/platform.h"
#include "platform/windows_testing.h"
#include "scan/entries.h"
#include "scan/source_text.h"
#include "texts/utf8_text.h"

namespace strtbl {
namespace {

class WindowsPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        char base[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, base), 0u);
        directory_ = std::string(base) + "strtbl-platform-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(directory_.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
    }
    void TearDown() override {
        for (const std::string& name : created_) DeleteFileA(name.c_str());
        RemoveDirectoryA(directory_.c_str());
    }
    std::string PathOf(const char* name) {
        created_.push_back(directory_ + "\\" + name);
        return created_.back();
    }
    static void MakeFile(const std::string& path, const std::string& bytes) {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        ASSERT_EQ(std::fclose(file), 0);
    }
    static std::string ReadBack(const std::string& path) {
        std::string bytes;
        EXPECT_EQ(ReadInChunks(path, 1 << 20, 7, [&](std::string_view chunk) { bytes += chunk; }),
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
    ASSERT_EQ(LoadSourceText(path, scanner, 5), LoadResult::Loaded);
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
    ASSERT_TRUE(fileSystem.Replace(nullptr, file, target));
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
    EXPECT_FALSE(fileSystem.Replace(nullptr, file, target));
    fileSystem.Discard(nullptr, file);
    EXPECT_EQ(GetFileAttributesA(file.temporaryPath.c_str()), INVALID_FILE_ATTRIBUTES);
    RemoveDirectoryA(target.c_str());
}

TEST_F(WindowsPlatform, IsSameFileSeesOneFileUnderEverySpellingOfItsName) {
    const std::string source = PathOf("title.dat");
    MakeFile(source, "source");
    MakeFile(PathOf("other.DAT"), "other");
    struct Case { const char* name; std::string replaced; bool same; };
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
    struct Case { const char* name; bool armed; bool leftAfterwards; };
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
