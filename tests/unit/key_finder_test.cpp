// The key finder against a plain search: every kernel of the build, any key list, any split.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "other_key_list.h"
#include "scan/entry_keys.h"
#include "scan/key_finder.h"

namespace strtbl {
namespace {

struct Hit {
    std::size_t end;  // offset of the key's last byte in the whole text
    std::size_t key;
    bool operator==(const Hit& other) const { return end == other.end && key == other.key; }
};

// The plain reading: at each offset from `from`, the lowest wanted key that ends there.
template <class KeyList>
std::vector<Hit> PlainHits(std::string_view text, std::uint32_t wanted) {
    std::vector<Hit> hits;
    for (std::size_t end = 0; end < text.size(); ++end) {
        for (std::size_t key = 0; key < KeyList::keys.size(); ++key) {
            const std::string_view bytes = KeyList::keys[key];
            if ((wanted >> key & 1u) == 0 || end + 1 < bytes.size()) continue;
            if (text.substr(end + 1 - bytes.size(), bytes.size()) == bytes) {
                hits.push_back({end, key});
                break;
            }
        }
    }
    return hits;
}

// Every hit as the scanner sees them: chunk by chunk, each chunk in a heap
// buffer of exactly its size, searching on from just past the last hit.
template <class KeyList>
std::vector<Hit> StreamHits(KeyKernel<KeyList> kernel, std::string_view text, std::size_t chunkBytes,
                            std::uint32_t wanted) {
    KeyStream<KeyList> stream(kernel);
    stream.Want(wanted);
    std::vector<Hit> hits;
    for (std::size_t offset = 0; offset < text.size(); offset += chunkBytes) {
        const std::size_t size = std::min(chunkBytes, text.size() - offset);
        const std::unique_ptr<char[]> chunk(new char[size]);
        std::memcpy(chunk.get(), text.data() + offset, size);
        stream.BeginChunk(std::string_view(chunk.get(), size));
        for (std::size_t from = 0; from < size;) {
            const FoundKey found = stream.Find(from, size);
            if (!found.Found()) break;
            hits.push_back({offset + found.end, found.key});
            from = found.end + 1;
        }
        stream.EndChunk();
    }
    return hits;
}

// The same hits from every kernel, whole and in chunks around the widths of
// a vector, a block and the seam, with the text behind 0 to 515 bytes of
// filler so that each hit reaches every lane.
template <class KeyList>
void CheckAgainstPlainSearch(std::string_view name, std::string_view text, std::uint32_t wanted,
                             std::string_view filler) {
    const std::vector<std::size_t> chunkSizes = {1,  2,  5,  9,  10, 15,  16,  17,  31,
                                                 32, 33, 63, 64, 65, 255, 256, 257, 4096};
    for (const NamedKeyKernel<KeyList>& kernel : AvailableKeyKernels<KeyList>()) {
        for (std::size_t padding = 0; padding <= 515; padding += padding < 70 ? 1 : 7) {
            std::string padded;
            while (padded.size() < padding) padded += filler;
            padded.resize(padding);
            padded += text;
            const std::vector<Hit> expected = PlainHits<KeyList>(padded, wanted);
            for (const std::size_t chunk : chunkSizes) {
                SCOPED_TRACE(std::string(name) + ", " + kernel.name + " kernel, " + std::to_string(padding) +
                             " bytes before, chunks of " + std::to_string(chunk));
                ASSERT_EQ(StreamHits<KeyList>(kernel.find, padded, chunk, wanted), expected);
            }
        }
    }
}

constexpr std::uint32_t kAll = ~std::uint32_t{0};
std::uint32_t Keys(std::initializer_list<std::size_t> indices) {
    std::uint32_t keys = 0;
    for (const std::size_t index : indices) keys |= 1u << index;
    return keys;
}

TEST(KeyFinder, FindsWhatAPlainSearchFindsForTheEightKeys) {
    const std::string filler = "e1t2 Messagf1 Copyrighu2 Message7 ";
    struct Case {
        const char* name;
        std::string text;
        std::uint32_t wanted;
    };
    const std::vector<Case> cases = {
        {"every key once", "Message1 Message2 Copyright1 Copyright2 Copyright3 Copyright4 Copyright5 Copyright6", kAll},
        {"keys back to back", "Message1Message2Copyright6Copyright1Message2", kAll},
        {"only the keys still wanted", "Copyright1 Copyright3 Copyright6 Message2 Copyright3", Keys({2, 7})},
        // A found key in the middle of the wanted digits splits their run in two.
        {"wanted finals in two runs", "Copyright3 Copyright1 Copyright3 Copyright6 Copyright4", Keys({2, 3, 6, 7})},
        {"wanted finals in three runs", "Copyright2 Copyright1 Copyright4 Copyright3 Copyright6 Copyright5",
         Keys({2, 4, 6})},
        {"near misses only", "Messagf1 Copyrighu2 Message3 Copyright7 essage1 opyright2 e1 t6", kAll},
        {"stems without their digit", "Message Copyright Message Copyright ", kAll},
        {"a key at the text's first and last bytes", "Copyright6 xx Message1", kAll},
        {"NUL bytes around keys", std::string("\0Message1\0Copyright2\0", 21), kAll},
        {"Message2 alone", "Message1 Message2 Message2", Keys({1})},
    };
    for (const Case& c : cases) CheckAgainstPlainSearch<EntryKeyList>(c.name, c.text, c.wanted, filler);
}

TEST(KeyFinder, ServesAnyKeyList) {
    // Keys of 1 to 8 bytes, stems of their own, a shared stem, and a key
    // that ends where a longer one does: the lower index wins there.
    const std::string filler = "Titlf Subtitl Credit9 Volum itle ";
    struct Case {
        const char* name;
        std::string text;
        std::uint32_t wanted;
    };
    const std::vector<Case> cases = {
        {"each key", "Title Subtitle Credit7 Credit8 Q Volume tle", kAll},
        {"a shorter key inside a longer one", "Subtitle Title tle", kAll},
        {"the shorter key alone", "Subtitle Title tle", Keys({6})},
        {"the one-byte key everywhere", "QQQ aQb Q", Keys({4})},
        {"a shared stem, one final wanted", "Credit7 Credit8 Credit7", Keys({3})},
        {"nothing wanted", "Title Q", 0},
    };
    for (const Case& c : cases) CheckAgainstPlainSearch<OtherKeyList>(c.name, c.text, c.wanted, filler);
}

TEST(KeyFinder, FindsKeysWhoseFinalsAreHighBytes) {
    // Neighbours of each final below and above it, and high bytes as stems' last bytes.
    const std::string filler = "Caf\xe8 Caf\xeb Na\x7e Na\x82 \xfe Ca\xe9 N\x80 ";
    struct Case {
        const char* name;
        std::string text;
        std::uint32_t wanted;
    };
    const std::vector<Case> cases = {
        {"each key", "Caf\xe9 Caf\xea Na\x7f Na\x80 Na\x81 \xff", kAll},
        {"a run across 0x80, its middle found", "Na\x80 Na\x7f Na\x80 Na\x81", Keys({2, 4})},
        {"the one-byte key among the others", "Caf\xe9\xff Na\x81\xff", Keys({0, 5})},
        {"one final of a pair wanted", "Caf\xe9 Caf\xea Caf\xe9", Keys({1})},
    };
    for (const Case& c : cases) CheckAgainstPlainSearch<HighByteKeyList>(c.name, c.text, c.wanted, filler);
}

TEST(KeyFinder, FindsWhatAPlainSearchFindsForEveryWantedSetOfTheEightKeys) {
    // Each key twice, found ones among wanted ones of the same family, and
    // near misses: every one of the 256 sets of keys still wanted.
    const std::string text =
        "Copyright4 Message2 Copyright1 Copyright5 Copyright3 Message1 Copyright6 Copyright2 Copyright7 "
        "Messagf2 Copyright5 Copyright4 Message1 Copyright2 Copyright6 Message2 Copyright3 Copyright1";
    const std::vector<std::size_t> chunkSizes = {7, 64, 4096};
    for (const NamedKeyKernel<EntryKeyList>& kernel : AvailableKeyKernels<EntryKeyList>()) {
        for (std::uint32_t wanted = 0; wanted < 256; ++wanted) {
            for (std::size_t padding = 0; padding <= 33; padding += 3) {
                const std::string padded = std::string(padding, ' ') + text;
                const std::vector<Hit> expected = PlainHits<EntryKeyList>(padded, wanted);
                for (const std::size_t chunk : chunkSizes) {
                    SCOPED_TRACE(std::string(kernel.name) + " kernel, keys wanted " + std::to_string(wanted) + ", " +
                                 std::to_string(padding) + " bytes before, chunks of " + std::to_string(chunk));
                    ASSERT_EQ(StreamHits<EntryKeyList>(kernel.find, padded, chunk, wanted), expected);
                }
            }
        }
    }
}

TEST(KeyFinder, FindsTheSameWhereDenseCandidatesSwitchTheFirstStageAndBack) {
    // Found keys and near stems thick enough that the first stage takes its
    // exact form, keys inside that stretch, then more than the exact form's
    // stretch of plain text, and keys after it, which the first form finds.
    std::string dense;
    for (int i = 0; i < 200; ++i)
        dense += i % 37 == 5 ? "Copyright5 "
                             : "Copyright3 e1t2Messag\x83\x65"
                               "1 ";
    std::string text =
        dense + "Copyright6 Message2 " + std::string(70000, 'x') + " Copyright1 Message1 " + dense + " Copyright4";
    for (const NamedKeyKernel<EntryKeyList>& kernel : AvailableKeyKernels<EntryKeyList>()) {
        for (const std::uint32_t wanted : {kAll, Keys({0, 1, 2, 3, 5, 6, 7}), Keys({0, 2, 5}), Keys({3})}) {
            for (const std::size_t padding : {0, 1, 31, 63}) {
                const std::string padded = std::string(padding, ' ') + text;
                const std::vector<Hit> expected = PlainHits<EntryKeyList>(padded, wanted);
                for (const std::size_t chunk : {std::size_t{4096}, std::size_t{1} << 20}) {
                    SCOPED_TRACE(std::string(kernel.name) + " kernel, keys wanted " + std::to_string(wanted) + ", " +
                                 std::to_string(padding) + " bytes before, chunks of " + std::to_string(chunk));
                    ASSERT_EQ(StreamHits<EntryKeyList>(kernel.find, padded, chunk, wanted), expected);
                }
            }
        }
    }
}

TEST(KeyFinder, TellsFamiliesApartByStemWhereverTheirKeysStandInTheList) {
    const std::string filler = "Nam1 Tag4 Name Ta2 ";
    struct Case {
        const char* name;
        std::string text;
        std::uint32_t wanted;
    };
    const std::vector<Case> cases = {
        {"each key", "Tag2 Name3 Tag3 Name2 Tag1 Name1", kAll},
        {"one family's finals wanted, the other's present", "Tag1 Name1 Tag2 Name2", Keys({0, 2})},
        {"the other family", "Name1 Tag1 Name3 Tag3", Keys({1, 3})},
        {"a final wanted in one family only", "Name2 Tag2 Name2 Tag2", Keys({5})},
        {"the other family's final alone", "Tag2 Name2 Tag2", Keys({2})},
    };
    for (const Case& c : cases) CheckAgainstPlainSearch<InterleavedKeyList>(c.name, c.text, c.wanted, filler);
}

TEST(KeyFinder, ListsTheBuildsKernelsWithThePortableOneLast) {
    // The names the build's kernels go by; the portable one is always there, last.
    const auto kernels = AvailableKeyKernels<EntryKeyList>();
    ASSERT_FALSE(kernels.empty());
    EXPECT_STREQ(kernels.back().name, "portable");
    EXPECT_EQ(BestKeyKernel<EntryKeyList>(), kernels.front().find);
}

TEST(KeyPlan, GroupsKeysByStem) {
    constexpr auto& entries = kKeyPlan<EntryKeyList>;
    static_assert(entries.wellFormed && entries.familyCount == 2 && entries.longestKey == 10);
    EXPECT_EQ(entries.families[0].stem, "Message");
    EXPECT_EQ(entries.families[1].stem, "Copyright");
    constexpr auto& other = kKeyPlan<OtherKeyList>;
    static_assert(other.wellFormed && other.familyCount == 6 && other.longestKey == 8);
    EXPECT_EQ(other.familyOfKey[2], other.familyOfKey[3]);  // Credit7 and Credit8
    EXPECT_EQ(other.families[other.familyOfKey[4]].stem, "");  // Q
    static_assert(entries.asciiFinals && other.asciiFinals && !kKeyPlan<HighByteKeyList>.asciiFinals);
}

}  // namespace
}  // namespace strtbl
