// Reading files through the host's own seam: one table of cases for every platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "input/read_in_chunks.h"

namespace strtbl {
namespace {

TEST(HostFiles, ReadInChunksSortsFilesByWhatCanBeRead) {
    namespace fs = std::filesystem;
    const fs::path directory = fs::path(::testing::TempDir()) / "strtbl-host-files";
    fs::remove_all(directory);
    ASSERT_TRUE(fs::create_directories(directory));
    const std::string eleven = (directory / "eleven.txt").string();
    std::ofstream(eleven, std::ios::binary) << "0123456789\n";
    struct Case {
        const char* name;
        std::string path;
        std::int64_t maxBytes;
        LoadResult expected;
    };
    const Case cases[] = {
        {"regular file", eleven, 100, LoadResult::Loaded},
        {"exactly at the limit", eleven, 11, LoadResult::Loaded},
        {"over the limit", eleven, 10, LoadResult::NotRead},
        {"missing", (directory / "missing.txt").string(), 100, LoadResult::NotOpened},
        {"directory", directory.string(), 100, LoadResult::NotOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        EXPECT_EQ(ReadInChunks(c.path, c.maxBytes, 4,
                               [&](std::string_view chunk) {
                                   bytes += chunk;
                                   return true;
                               }),
                  c.expected);
        if (c.expected == LoadResult::Loaded) {
            EXPECT_EQ(bytes, "0123456789\n");
        }
    }
    fs::remove_all(directory);
}

}  // namespace
}  // namespace strtbl
