// The chunked read over the input seam, with the file system's answers chosen by each case.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "scan/source_text.h"

namespace strtbl {
namespace {

// A source served from memory; `endless` plays a pipe that never ends.
struct FakeSource {
    // The cases below fill these fields by position, up to failOnRead, so a field moved or put in
    // between changes what they mean. The open call hands this result straight back.
    platform::OpenResult openResult = platform::OpenResult::Opened;
    std::string bytes;
    bool endless = false;
    int failOnRead = -1;  // the read, counted from 0, that reports an error
    int reads = 0;
    std::size_t offset = 0;
    bool open = false;
};
// The functions in kFakeInput capture nothing and take no context, so they reach the fake through
// this pointer. Each test must set it to a live FakeSource before it reads.
FakeSource* source = nullptr;

const platform::InputFileSystem kFakeInput{
    [](const std::string&, std::int64_t, platform::InputFile& file) {
        // A refused open leaves `open` false and sets no descriptor.
        if (source->openResult == platform::OpenResult::Opened) {
            source->open = true;
            file.descriptor = 3;
        }
        return source->openResult;
    },
    [](platform::InputFile&, char* buffer, std::size_t capacity) -> std::int64_t {
        // The count goes up before the outcome is known, so a failing read counts too: with
        // failOnRead 1 the second read fails and reads ends at 2.
        if (source->reads++ == source->failOnRead) return -1;
        if (source->endless) {
            std::fill(buffer, buffer + capacity, 'p');
            return static_cast<std::int64_t>(capacity);
        }
        // The offset never passes the size, so the subtraction cannot wrap. Once all bytes are
        // served the count is 0, which stands for the end of the file.
        const std::size_t count = std::min(capacity, source->bytes.size() - source->offset);
        std::copy(source->bytes.data() + source->offset, source->bytes.data() + source->offset + count, buffer);
        source->offset += count;
        return static_cast<std::int64_t>(count);
    },
    [](platform::InputFile&) { source->open = false; },
};

TEST(ReadInChunks, HandsOnEveryChunkAndReportsEachWayAReadEnds) {
    struct Case {
        const char* name;
        FakeSource fake;
        std::int64_t maxBytes;
        bool throwOnSecondChunk;
        LoadResult expected;
        std::string consumed;
    };
    // Chunks hold 4 bytes, so "abcdefghij" arrives as abcd, efgh, ij. The pipe hands on 4 and then
    // 8 bytes; the third read makes 12, over the limit of 10, and that chunk is not consumed.
    const std::vector<Case> cases = {
        {"whole file", {platform::OpenResult::Opened, "abcdefghij"}, 100, false, LoadResult::Loaded, "abcdefghij"},
        {"not opened", {platform::OpenResult::NotOpened, "abc"}, 100, false, LoadResult::NotOpened, ""},
        {"refused when opened", {platform::OpenResult::NotRead, "abc"}, 100, false, LoadResult::NotRead, ""},
        {"read error after the first chunk", {platform::OpenResult::Opened, "abcdefghij", false, 1}, 100,
         false, LoadResult::NotRead, "abcd"},
        {"a pipe past the limit stops at once", {platform::OpenResult::Opened, "", true}, 10, false,
         LoadResult::NotRead, "pppppppp"},
        {"no memory while consuming", {platform::OpenResult::Opened, "abcdefghij"}, 100, true,
         LoadResult::NotRead, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource fake = c.fake;
        source = &fake;
        std::string consumed;
        int chunks = 0;
        const LoadResult result = ReadInChunks("any", c.maxBytes, 4, [&](std::string_view chunk) {
            // Throws before appending, so the first chunk alone is kept. Without
            // throwOnSecondChunk the counter stays at 0.
            if (c.throwOnSecondChunk && ++chunks == 2) throw std::bad_alloc();
            consumed += chunk;
        }, kFakeInput);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_FALSE(fake.open) << "the file is closed however the read ends";
        if (c.fake.endless) EXPECT_EQ(fake.reads, 3) << "12 bytes passed the limit of 10: no further read";
    }
}

TEST(LoadSourceText, StreamsTheFileThroughTheScanner) {
    FakeSource fake{platform::OpenResult::Opened,
                    "Message1 \"a\r\nb\" Message2 \"2\" Copyright1 \"c1\" Copyright2 \"c2\" Copyright3 \"c3\" "
                    "Copyright4 \"c4\" Copyright5 \"c5\" Copyright6 \"c6\"\r\n"};
    source = &fake;
    EntryScanner scanner;
    // Chunks of 3 bytes cut through keys and values. The CR is byte 11 and ends the fourth chunk,
    // the LF is byte 12 and starts the fifth, so the pair must be joined across the seam to give
    // "a\nb".
    ASSERT_EQ(LoadSourceText("any", scanner, 3, kFakeInput), LoadResult::Loaded);
    ScannedValues values;
    ASSERT_TRUE(scanner.Finish(values).Succeeded());
    EXPECT_EQ(values[0].ToString(), "a\nb");
    EXPECT_EQ(values[7].ToString(), "c6");
    EXPECT_EQ(fake.offset, fake.bytes.size()) << "read to the end";
}

}  // namespace
}  // namespace strtbl
