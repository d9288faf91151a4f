// The POSIX file seam: what counts as opened, read, and how new tables are created.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "fixed_texts.h"
#include "platform/platform.h"
#include "run/utf8_text.h"
#include "scan/source_text.h"

namespace strtbl {
namespace {

class PosixPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/strtbl-platform-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + directory_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string PathOf(const char* name) const { return directory_ + "/" + name; }
    void MakeFile(const std::string& path, const std::string& bytes) const {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        ASSERT_EQ(std::fclose(file), 0);
    }
    std::string directory_;
};

TEST_F(PosixPlatform, ReadInChunksSortsSourcesByWhatCanBeRead) {
    MakeFile(PathOf("eleven"), "0123456789\n");
    struct Case { const char* name; std::string path; std::int64_t maxBytes; LoadResult expected; };
    const Case cases[] = {
        {"regular file", PathOf("eleven"), 100, LoadResult::Loaded},
        {"exactly at the limit", PathOf("eleven"), 11, LoadResult::Loaded},
        {"over the limit", PathOf("eleven"), 10, LoadResult::NotRead},
        {"missing", PathOf("missing"), 100, LoadResult::NotOpened},
        {"directory", directory_, 100, LoadResult::NotOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        EXPECT_EQ(ReadInChunks(c.path, c.maxBytes, 4, [&](std::string_view chunk) { bytes += chunk; }),
                  c.expected);
        if (c.expected == LoadResult::Loaded) EXPECT_EQ(bytes, "0123456789\n");
    }
}

TEST_F(PosixPlatform, AFifoIsReadToItsEnd) {
    const std::string fifo = PathOf("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // More than one pipe buffer and more than one chunk.
    const std::string sent(200 * 1024, 'q');
    std::thread writer([&] { MakeFile(fifo, sent); });
    std::string bytes;
    const LoadResult result =
        ReadInChunks(fifo, 1 << 30, 64 * 1024, [&](std::string_view chunk) { bytes += chunk; });
    writer.join();
    EXPECT_EQ(result, LoadResult::Loaded);
    EXPECT_EQ(bytes.size(), sent.size());
    EXPECT_EQ(bytes, sent);
}

TEST_F(PosixPlatform, AnOversizedSourceIsRefusedWithoutReadingIt) {
    const std::string sparse = PathOf("sparse");
    MakeFile(sparse, "");
    // One byte more than a signed 32-bit count can hold; sparse, so it costs no disk.
    ASSERT_EQ(::truncate(sparse.c_str(), kMaxSourceBytes + 1), 0);
    std::size_t consumed = 0;
    EXPECT_EQ(ReadInChunks(sparse, kMaxSourceBytes, kSourceChunkBytes,
                           [&](std::string_view chunk) { consumed += chunk.size(); }),
              LoadResult::NotRead);
    EXPECT_EQ(consumed, 0u) << "refused before any of it was read";
}

TEST_F(PosixPlatform, NewFilesGetThePlainCreatePermissionsAndNeverReuseAName) {
    const mode_t previous = ::umask(022);
    const std::string temporary = PathOf("t.DAT.tmp");
    const std::string target = PathOf("t.DAT");
    const platform::OutputFileSystem& fileSystem = platform::HostOutputFileSystem();
    platform::PendingFile file;
    const platform::CreateResult created = fileSystem.CreateNew(temporary, file);
    ::umask(previous);
    ASSERT_EQ(created, platform::CreateResult::Created);
    file.temporaryPath = temporary;
    platform::PendingFile again;
    EXPECT_EQ(fileSystem.CreateNew(temporary, again), platform::CreateResult::AlreadyExists);
    EXPECT_EQ(fileSystem.CreateNew(PathOf("missing/t.DAT"), again), platform::CreateResult::Failed);

    EXPECT_TRUE(fileSystem.Write(file, "ab", 2));
    EXPECT_TRUE(fileSystem.Close(file));
    ASSERT_TRUE(fileSystem.Replace(file, target));
    struct stat status;
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    EXPECT_EQ(status.st_size, 2);
    EXPECT_NE(::access(temporary.c_str(), F_OK), 0) << "the temporary name is gone";
}

// The built-in UTF-8 form of every text against glibc's own conversion. A
// static cross build may find no conversion modules at run time (the reason
// the form is built in); the native build always does.
TEST(Utf8FromShiftJis, AgreesWithIconvOnEveryFixedText) {
    const iconv_t converter = ::iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP932 conversion here";
    for (const std::string_view text : AllFixedTexts()) {
        SCOPED_TRACE(std::string(text));
        std::string expected(text.size() * 4, '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* out = expected.data();
        std::size_t outLeft = expected.size();
        ASSERT_NE(::iconv(converter, &in, &inLeft, &out, &outLeft), static_cast<std::size_t>(-1));
        expected.resize(expected.size() - outLeft);
        std::string utf8;
        ASSERT_TRUE(Utf8FromShiftJis(text, utf8));
        EXPECT_EQ(utf8, expected);
    }
    ::iconv_close(converter);
}

}  // namespace
}  // namespace strtbl
