// Reading files through the host's own seam: one table of cases for every platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "input/read_in_chunks.h"
#include "platform/platform.h"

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

// The platform's byte search, at every place of a stretch that starts at
// every alignment, across the widths it steps by: the first match or none.
TEST(HostFiles, FindByteFindsTheFirstMatchOrNone) {
    std::string bytes(300, 'a');
    for (std::size_t start = 0; start < 16; ++start) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16},
                                        std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{200}}) {
            const char* const from = bytes.data() + start;
            EXPECT_EQ(platform::FindByte(from, count, '"'), nullptr) << start << " " << count;
            for (std::size_t at = 0; at < count; ++at) {
                bytes[start + at] = '"';
                bytes[start + count - 1] = '"';  // a later match must not win
                EXPECT_EQ(platform::FindByte(from, count, '"'), from + at) << start << " " << count << " " << at;
                bytes[start + at] = 'a';
                bytes[start + count - 1] = 'a';
            }
            bytes[start + count] = '"';  // just past the end: not looked at
            EXPECT_EQ(platform::FindByte(from, count, '"'), nullptr) << start << " " << count;
            bytes[start + count] = 'a';
        }
    }
    const char high[] = {'\x01', '\xff', '\x80'};
    EXPECT_EQ(platform::FindByte(high, 3, '\x80'), high + 2) << "bytes above 0x7f";
}

}  // namespace
}  // namespace strtbl
