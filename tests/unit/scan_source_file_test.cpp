// The chunked read over the input seam, with the file system's answers chosen by each case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "scan/entries.h"
#include "scan/scan_source_file.h"

namespace strtbl {
namespace {

// A source served from memory, the fake's own state handed to each call;
// `endless` plays a pipe that never ends.
struct FakeSource {
    bool opens = true;
    platform::FileKind kind = platform::FileKind::Regular;
    std::string bytes;
    bool endless = false;
    int failOnRead = -1;  // the read, counted from 0, that reports an error
    std::int64_t size = -1;  // the size the platform reports; the bytes' own when -1
    int reads = 0;
    std::uintptr_t buffers = 0;  // every buffer address read into, ORed together
    std::vector<std::pair<const char*, std::size_t>> readInto;  // each read's buffer and count, in order
    std::size_t offset = 0;
    bool open = false;

    platform::InputFileSystem FileSystem() {
        return {this,
                [](void* context, const std::string&, platform::InputFile& file) {
                    auto& fake = *static_cast<FakeSource*>(context);
                    if (!fake.opens) return false;
                    fake.open = true;
                    file.descriptor = 3;
                    file.kind = fake.kind;
                    file.size = fake.size >= 0 ? fake.size : static_cast<std::int64_t>(fake.bytes.size());
                    return true;
                },
                [](void* context, platform::InputFile&, char* buffer, std::size_t capacity) -> std::int64_t {
                    auto& fake = *static_cast<FakeSource*>(context);
                    fake.buffers |= reinterpret_cast<std::uintptr_t>(buffer);
                    if (fake.reads++ == fake.failOnRead) return -1;
                    if (fake.endless) {
                        std::fill(buffer, buffer + capacity, 'p');
                        return static_cast<std::int64_t>(capacity);
                    }
                    const std::size_t count = std::min(capacity, fake.bytes.size() - fake.offset);
                    std::copy(fake.bytes.data() + fake.offset, fake.bytes.data() + fake.offset + count, buffer);
                    fake.offset += count;
                    fake.readInto.emplace_back(buffer, count);
                    return static_cast<std::int64_t>(count);
                },
                [](void* context, platform::InputFile&) { static_cast<FakeSource*>(context)->open = false; }};
    }
};

FakeSource Regular(std::string bytes) {
    FakeSource fake;
    fake.bytes = std::move(bytes);
    return fake;
}

TEST(ReadInChunks, HandsOnEveryChunkAndReportsEachWayAReadEnds) {
    // What the consumer does with the second chunk: takes it, runs out of
    // memory, finds it more than a string can hold, or has seen enough and
    // ends the read.
    enum AtSecondChunk { Take, Throw, TooLong, Stop };
    struct Case {
        const char* name;
        FakeSource fake;
        std::int64_t maxBytes;
        AtSecondChunk atSecondChunk;
        LoadResult expected;
        std::string consumed;
        int reads;  // -1: any number
    };
    FakeSource missing = Regular("abc");
    missing.opens = false;
    FakeSource directory = Regular("abc");
    directory.kind = platform::FileKind::Directory;
    FakeSource unknown = Regular("abc");
    unknown.kind = platform::FileKind::Unknown;
    FakeSource readError = Regular("abcdefghij");
    readError.failOnRead = 1;
    FakeSource pipe;
    pipe.kind = platform::FileKind::Stream;
    pipe.endless = true;
    const std::vector<Case> cases = {
        {"whole file", Regular("abcdefghij"), 100, Take, LoadResult::Loaded, "abcdefghij", 4},
        {"not opened", missing, 100, Take, LoadResult::NotOpened, "", 0},
        {"a directory is no file to read", directory, 100, Take, LoadResult::NotOpened, "", 0},
        {"what it is unknown", unknown, 100, Take, LoadResult::NotRead, "", 0},
        {"a regular file over the limit is refused before it is read", Regular("abcdefghij"), 9, Take,
         LoadResult::NotRead, "", 0},
        {"a regular file at the limit", Regular("abcdefghij"), 10, Take, LoadResult::Loaded, "abcdefghij", 4},
        {"read error after the first chunk", readError, 100, Take, LoadResult::NotRead, "abcd", 2},
        // 12 bytes passed the limit of 10: no further read.
        {"a pipe past the limit stops at once", pipe, 10, Take, LoadResult::NotRead, "pppppppp", 3},
        {"no memory while consuming", Regular("abcdefghij"), 100, Throw, LoadResult::NoMemory, "abcd", 2},
        {"more than the consumer can hold", Regular("abcdefghij"), 100, TooLong, LoadResult::NotRead, "abcd", 2},
        {"the consumer has seen enough", pipe, 100, Stop, LoadResult::Loaded, "pppp", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource fake = c.fake;
        std::string consumed;
        int chunks = 0;
        const LoadResult result = ReadInChunks(
            "any", c.maxBytes, 4,
            [&](std::string_view chunk) {
                if (++chunks == 2 && c.atSecondChunk == Throw) throw std::bad_alloc();
                if (chunks == 2 && c.atSecondChunk == TooLong) throw std::length_error("basic_string::append");
                if (chunks == 2 && c.atSecondChunk == Stop) return false;
                consumed += chunk;
                return true;
            },
            fake.FileSystem());
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_FALSE(fake.open) << "the file is closed however the read ends";
        EXPECT_EQ(fake.reads, c.reads);
    }
}

TEST(ReadInChunks, ReadsIntoABufferThatStartsAtAPageBoundary) {
    // Some CPUs copy into a buffer that starts just past a page boundary
    // several times slower, which a plain allocation of a megabyte gives.
    const std::size_t page = platform::PageBytes();
    ASSERT_GE(page, 4096u);
    ASSERT_EQ(page & (page - 1), 0u);
    for (const std::size_t chunk : {std::size_t{16}, kSourceChunkBytes}) {
        SCOPED_TRACE(chunk);
        FakeSource fake = Regular(std::string(3 * chunk, 'x'));
        const platform::InputFileSystem fileSystem = fake.FileSystem();
        EXPECT_EQ(ReadInChunks(
                      "f", kMaxSourceBytes, chunk, [](std::string_view) { return true; }, fileSystem),
                  LoadResult::Loaded);
        EXPECT_EQ(fake.reads, 4);
        EXPECT_EQ(fake.buffers % page, 0u);
    }
}

TEST(ScanSourceFile, StreamsTheFileThroughTheScanner) {
    FakeSource fake = Regular(
        "Message1 \"a\r\nb\" Message2 \"2\" Copyright1 \"c1\" Copyright2 \"c2\" Copyright3 \"c3\" "
        "Copyright4 \"c4\" Copyright5 \"c5\" Copyright6 \"c6\"\r\n");
    EntryScanner scanner;
    ASSERT_EQ(ScanSourceFile("any", scanner, 3, fake.FileSystem()), LoadResult::Loaded);
    ScannedValues values;
    ASSERT_TRUE(scanner.Finish(values).Succeeded());
    EXPECT_EQ(values[0].ToString(), "a\nb");
    EXPECT_EQ(values[7].ToString(), "c6");
    EXPECT_EQ(fake.offset, fake.bytes.size()) << "read to the end";
}

TEST(ScanSourceFile, FindsAKeyAcrossTheSeamOfTheRealChunksWhereverItStarts) {
    // A key whose first byte is any of the last bytes of a real chunk, up to
    // the key's whole length: the search must join that many bytes of one
    // chunk to the next, through the read the programs use.
    struct Case {
        const char* name;
        std::string before;
        std::string key;
        std::string after;
        std::size_t index;
    };
    const Case cases[] = {
        {"Copyright1", "Message1 \"a\" Message2 \"b\" ", "Copyright1 \"seam\"",
         " Copyright2 \"2\" Copyright3 \"3\" Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6\"", 2},
        {"Message2", "Message1 \"a\" ", "Message2 \"seam\"",
         " Copyright1 \"1\" Copyright2 \"2\" Copyright3 \"3\" Copyright4 \"4\" Copyright5 \"5\" Copyright6 \"6\"", 1},
    };
    for (const Case& c : cases) {
        const std::size_t keyLength = c.key.find(' ');
        for (std::size_t inFirst = 0; inFirst <= keyLength; ++inFirst) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(inFirst) + " bytes before the seam");
            const std::size_t start = kSourceChunkBytes - inFirst;
            // The next chunk longer than the few bytes the seam alone would search.
            FakeSource fake = Regular(c.before + std::string(start - c.before.size(), ' ') + c.key + c.after +
                                      std::string(1024, ' '));
            EntryScanner scanner;
            ASSERT_EQ(ScanSourceFile("any", scanner, kSourceChunkBytes, fake.FileSystem()), LoadResult::Loaded);
            EXPECT_GE(fake.reads, 2);
            ScannedValues values;
            ASSERT_TRUE(scanner.Finish(values).Succeeded());
            EXPECT_EQ(values[c.index].ToString(), "seam");
        }
    }
}

TEST(ScanSourceFile, ReadsLargeValuesIntoTheirOwnRoomAndKeepsEveryByte) {
    // Values of several megabytes, read straight into their pieces where
    // they hold no CR LF pair: lone CRs, LF lines, a key inside a value
    // (which stops a stretch mid-chunk), a CR that ends a chunk, and a CR LF
    // pair deep inside one value, after which it is copied as before.
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    std::string crs;
    for (std::size_t i = 0; crs.size() < 3 * kMiB; ++i) crs += i % 100 == 99 ? "line\n" : "a\r";
    std::string lfs(2 * kMiB, 'b');
    for (std::size_t at = 77; at < lfs.size(); at += 80) lfs[at] = '\n';
    std::string text = "Message1 = \"" + crs + " Copyright3 " + crs + "\r\n" + crs + "\"\n";
    text += "Message2 = \"" + lfs + "\"\n";
    text.resize((text.size() / kSourceChunkBytes + 1) * kSourceChunkBytes - 1, ' ');
    text += "\r";  // a CR that ends a chunk, outside any value
    text += "Copyright1 \"" + lfs + "\r\"\nCopyright2 \"2\"\nCopyright4 \"4\"\nCopyright5 \"5\"\nCopyright6 \"6\"\n";
    EntryValues expected;
    ASSERT_TRUE(ExtractEntries(text, expected).Succeeded());
    for (const std::size_t chunk : {kSourceChunkBytes, std::size_t{4099}}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk));
        FakeSource fake = Regular(text);
        EntryScanner scanner;
        ASSERT_EQ(ScanSourceFile("any", scanner, chunk, fake.FileSystem()), LoadResult::Loaded);
        ScannedValues values;
        ASSERT_TRUE(scanner.Finish(values).Succeeded());
        for (std::size_t key = 0; key < kEntryCount; ++key) {
            SCOPED_TRACE(EntryKeys[key]);
            EXPECT_TRUE(values[key].ToString() == expected[key]) << values[key].Size() << " bytes";
        }
        // Message1's value from its first whole piece up to its CR LF pair,
        // about 4 MiB, went into its own room, not the reader's buffer.
        std::size_t placed = 0;
        for (const auto& [buffer, count] : fake.readInto) placed += buffer != fake.readInto.front().first ? count : 0;
        EXPECT_GE(placed, 3 * kMiB);
    }
}

}  // namespace
}  // namespace strtbl
