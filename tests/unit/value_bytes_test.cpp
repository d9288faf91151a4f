// Value bytes: CR LF pairs dropped at every offset around the CR check's stretch and the pieces' edges.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scan/kernels.h"
#include "scan/value_bytes.h"

namespace strtbl {
namespace {

// The plain reading: each CR directly followed by an LF is dropped.
std::string Translated(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out += bytes[i];
    }
    return out;
}

TEST(ValueBytes, DropsACrLfPairAtEveryOffsetAroundTheCrCheckAndThePieceEdges) {
    // A value appended in one call fills pieces of kLargestPieceBytes; the
    // CR check looks at kCrCheckBytes at a time; a small first call makes a
    // first piece of 256 bytes.
    const std::vector<std::size_t> edges = {256, kCrCheckBytes, 2 * kCrCheckBytes, kLargestPieceBytes,
                                            2 * kLargestPieceBytes};
    for (const std::size_t edge : edges) {
        for (std::size_t at = edge - 3; at <= edge + 3; ++at) {
            std::string value(edge + 64, 'x');
            value[at] = '\r';
            value[at + 1] = '\n';
            for (const std::size_t split : {std::size_t{0}, at, at + 1}) {  // one call, or the pair across two
                SCOPED_TRACE("CR at " + std::to_string(at) + ", split at " + std::to_string(split));
                ValueBytes bytes;
                if (split == 0) {
                    bytes.AppendWithoutCrBeforeLf(value.data(), value.size());
                } else {
                    // The caller holds a CR that ends a call back until its follower is known.
                    const bool crLast = value[split - 1] == '\r';
                    bytes.AppendWithoutCrBeforeLf(value.data(), split - (crLast ? 1 : 0));
                    if (crLast && value[split] != '\n') bytes.Append("\r", 1);
                    bytes.AppendWithoutCrBeforeLf(value.data() + split, value.size() - split);
                }
                ASSERT_EQ(bytes.ToString(), Translated(value));
                ASSERT_EQ(bytes.Size(), value.size() - 1);
            }
        }
    }
}

TEST(CrLfDropper, EveryKernelDropsWhatThePlainLoopDrops) {
    // The plain rule, one byte at a time, as the oracle of every kernel.
    const auto expectedOf = [](const char* in, std::size_t count) {
        std::string kept;
        for (std::size_t i = 0; i < count; ++i) {
            if (!(in[i] == '\r' && in[i + 1] == '\n')) kept += in[i];
        }
        return kept;
    };
    // CR, LF and other bytes drawn densely, and sparsely (stretches without a
    // CR, which kernels copy whole), at every length up to 100 and every
    // start: the vector kernels' blocks and their remainder.
    struct Input {
        const char* name;
        std::array<char, 16> choices;
    };
    const Input inputs[] = {
        {"dense", {'\r', '\n', 'a', '\r', '\r', '\n', 'a', '\r', '\r', '\n', 'a', '\r', '\r', '\n', 'a', '\r'}},
        {"sparse", {'\r', '\n', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n'}},
    };
    for (const Input& from : inputs) {
        std::uint32_t state = 12345;
        std::string input(200, '\0');
        for (char& byte : input) {
            state = state * 1103515245u + 12345u;
            byte = from.choices[state >> 16 & 15];
        }
        for (const NamedCrLfDropper& dropper : AvailableCrLfDroppers()) {
            for (std::size_t start = 0; start < 17; ++start) {
                for (std::size_t count = 0; start + count < input.size() && count <= 100; ++count) {
                    SCOPED_TRACE(std::string(dropper.name) + ", " + from.name + ", " + std::to_string(count) +
                                 " bytes from " + std::to_string(start));
                    // Room for exactly `count` bytes, with a guard after it.
                    std::string got(count + 1, '#');
                    const std::size_t written = dropper.drop(input.data() + start, count, got.data());
                    ASSERT_EQ(got[count], '#') << "wrote past its room";
                    got.resize(written);
                    ASSERT_EQ(got, expectedOf(input.data() + start, count));
                }
            }
        }
    }
    // The plain loop itself: the last byte's follower decides it.
    std::string out(4, '\0');
    EXPECT_EQ(DropCrBeforeLfPortable("a\r\nb\r", 4, out.data()), 3u);
    EXPECT_EQ(out.substr(0, 3), "a\nb");
}

}  // namespace
}  // namespace strtbl
