// The one key kernel: where the first wanted key ends, found over 64-byte blocks in vector code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "scan/key_list.h"

namespace strtbl {

// The final bytes of a family's wanted keys as runs of consecutive bytes,
// tested in vector code. Digits 1-6 are one run; each key found among them
// splits it, so that at most three runs hold any set of the six exactly.
// Finals that would need a fourth run are covered by the third run's span,
// and the last stage sorts them out.
struct FinalRun {
    unsigned char low = 0;
    unsigned char count = 0;  // 0: the run is empty
};

inline constexpr std::size_t kFinalRuns = 3;

template <class KeyList>
struct WantedKeys {
    std::uint32_t keys = 0;  // one bit per key index
    std::array<std::array<FinalRun, kFinalRuns>, kKeyCount<KeyList>> runs{};  // per family
};

template <class KeyList>
constexpr WantedKeys<KeyList> MakeWantedKeys(std::uint32_t keys) {
    constexpr auto& plan = kKeyPlan<KeyList>;
    WantedKeys<KeyList> wanted;
    wanted.keys = keys;
    for (std::size_t family = 0; family < plan.familyCount; ++family) {
        // The family's wanted finals, in order.
        std::array<unsigned char, kKeyCount<KeyList>> finals{};
        std::size_t count = 0;
        for (std::size_t key = 0; key < kKeyCount<KeyList>; ++key) {
            if (plan.familyOfKey[key] != family || (keys >> key & 1u) == 0) continue;
            const auto final = static_cast<unsigned char>(KeyList::keys[key].back());
            std::size_t at = count++;
            for (; at > 0 && finals[at - 1] > final; --at) finals[at] = finals[at - 1];
            finals[at] = final;
        }
        std::size_t run = 0;
        for (std::size_t i = 0; i < count; ++i) {
            FinalRun& current = wanted.runs[family][run];
            if (current.count == 0) {
                current = FinalRun{finals[i], 1};
            } else if (finals[i] == current.low + current.count || run + 1 == kFinalRuns) {
                current.count = static_cast<unsigned char>(finals[i] - current.low + 1);  // the last run spans the rest
            } else {
                wanted.runs[family][++run] = FinalRun{finals[i], 1};
            }
        }
    }
    return wanted;
}

// A key end that the kernel found: `end` is the offset of the key's last byte.
struct FoundKey {
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t end = kNone;
    std::size_t key = 0;
    bool Found() const { return end != kNone; }
};

// The block every kernel works in; the shortest stretch of bytes it reads.
inline constexpr std::size_t kKernelBlock = 64;

template <class KeyList>
inline constexpr std::size_t kKernelMinimumBytes = kKernelBlock + kKeyReach<KeyList>;

// Combines f(F) for every family F with `combine`, each F a compile-time constant.
template <std::size_t Count, class Each, class Combine, std::size_t... F>
inline auto ForFamiliesIn(const Each& each, const Combine& combine, std::index_sequence<F...>) {
    auto result = each(std::integral_constant<std::size_t, 0>{});
    ((result = combine(result, each(std::integral_constant<std::size_t, F + 1>{}))), ...);
    return result;
}

template <std::size_t Count, class Each, class Combine>
inline auto ForFamilies(const Each& each, const Combine& combine) {
    return ForFamiliesIn<Count>(each, combine, std::make_index_sequence<Count - 1>());
}

// FindWantedKeyEnd's search, below, for at most `kRuns` runs of wanted
// finals in a family.
//
// One 64-byte block at a time, the last one moved back to overlap the one
// before, never a second path for the remainder:
//  1. positions whose byte could be a wanted final and whose byte before is
//     a wanted family's stem's last byte. Ordinary text leaves this empty at
//     a few operations a vector. Where blocks pass it often (keys already
//     found, again and again), each family's own wanted finals after its
//     stem's last byte take its place, and where those pass often too (text
//     thick with stem-like bytes), each family's exact test, with its stem's
//     first byte, does for a while.
//  2. where a block passed the first form, each family's exact test;
//  3. at each position that passed, in order, for each family: the key its
//     final names, looked up, if wanted, and its whole stem before it; the
//     lowest such key index where families end alike.
// Keys already found never pass the exact test, whichever keys are wanted.
// `V` is the vector set: Load, Splat, Equal, BothEqual (two equalities at
// once), And, Or, InRun (the bytes in a run [low, low + count), made by
// MakeRun), InAsciiRun (the same for a run that ends at 0x80 or below), and
// Mask, one bit per byte of a vector.
//
// `kRuns` is the most runs of wanted finals that any family has: the tests
// make that many run tests per family, each without a branch, families with
// fewer runs testing empty ones; a family with no wanted key is not tested.
template <class V, class KeyList, std::size_t kRuns>
inline FoundKey FindWantedKeyEndIn(const unsigned char* data, std::size_t size, std::size_t from, std::size_t to,
                                   const WantedKeys<KeyList>& wanted) {
    using Vector = typename V::Vector;
    constexpr auto& plan = kKeyPlan<KeyList>;
    constexpr std::size_t kFamilies = plan.familyCount;
    constexpr std::size_t kWidth = V::kWidth;
    constexpr std::size_t kVectors = kKernelBlock / kWidth;
    static_assert(kKernelBlock % kWidth == 0 && kWidth <= 32, "whole vectors per block");

    // What the tests compare with, in vectors, once per call.
    struct FamilyTest {
        Vector stemLast, stemFirst;
        typename V::Run finals[kFinalRuns];
        std::size_t runs;  // runs of wanted finals; 0: no key of the family is wanted
    };
    std::array<FamilyTest, kFamilies> tests{};
    bool anyWanted = false;
    bool bareWanted = false;  // a wanted key of one byte: every wanted final is a candidate
    unsigned unionLow = 0xff;
    unsigned unionHigh = 0;
    for (std::size_t family = 0; family < kFamilies; ++family) {
        const std::string_view stem = plan.families[family].stem;
        FamilyTest& test = tests[family];
        test.stemLast = V::Splat(stem.empty() ? 0 : static_cast<unsigned char>(stem.back()));
        test.stemFirst = V::Splat(stem.empty() ? 0 : static_cast<unsigned char>(stem.front()));
        test.runs = 0;
        for (std::size_t run = 0; run < kFinalRuns; ++run) {
            const FinalRun& final = wanted.runs[family][run];
            test.finals[run] = V::MakeRun(final.low, final.count);
            if (final.count != 0) test.runs = run + 1;
        }
        anyWanted = anyWanted || test.runs != 0;
        bareWanted = bareWanted || (test.runs != 0 && stem.empty());
        for (const FinalRun& run : wanted.runs[family]) {
            if (run.count == 0) continue;
            unionLow = run.low < unionLow ? run.low : unionLow;
            unionHigh = run.low + run.count - 1u > unionHigh ? run.low + run.count - 1u : unionHigh;
        }
    }
    if (!anyWanted) return {};

    // Where the bytes of `x` lie in `run`: every run of a list whose finals
    // are all below 0x80 ends at 0x80 or below.
    const auto inRun = [](const Vector& x, const typename V::Run& run) {
        if constexpr (plan.asciiFinals) {
            return V::InAsciiRun(x, run);
        } else {
            return V::InRun(x, run);
        }
    };
    // 0xff at each end whose byte is a wanted final of the family.
    const auto finals = [&](const FamilyTest& test, const Vector& final) {
        Vector match = inRun(final, test.finals[0]);
        if constexpr (kRuns > 1) match = V::Or(match, inRun(final, test.finals[1]));
        if constexpr (kRuns > 2) match = V::Or(match, inRun(final, test.finals[2]));
        return match;
    };
    // The first stage in three forms, switched by how often blocks pass it:
    // one run spanning every family's wanted finals after any wanted
    // family's stem's last byte (ordinary text); each family's own pairs
    // (found keys again and again); each family's exact test, with the
    // stem's first byte (text thick with stem-like pairs), after which
    // stage 2 has nothing left to do.
    const typename V::Run unionRun =
        V::MakeRun(static_cast<unsigned char>(unionLow), static_cast<unsigned char>(unionHigh - unionLow + 1));
    // Family F's pairs at the ends at[0 .. kWidth): its own wanted finals
    // after its stem's last byte.
    const auto familyPairs = [&](auto index, const Vector& final, const Vector& before) {
        constexpr std::size_t F = decltype(index)::value;
        const FamilyTest& test = tests[F];
        Vector match = finals(test, final);
        if constexpr (!plan.families[F].stem.empty()) match = V::And(match, V::Equal(before, test.stemLast));
        return match;
    };
    // Family F's exact test there: its pairs with the stem's first byte.
    const auto exact = [&](auto index, const unsigned char* at, const Vector& final, const Vector& before) {
        constexpr std::size_t F = decltype(index)::value;
        constexpr std::string_view stem = plan.families[F].stem;
        const FamilyTest& test = tests[F];
        if constexpr (stem.size() >= 2) {
            return V::And(finals(test, final),
                          V::BothEqual(before, test.stemLast, V::Load(at - stem.size()), test.stemFirst));
        } else {
            return familyPairs(index, final, before);
        }
    };
    const auto loadBefore = [](const unsigned char* at) {
        Vector before{};
        if constexpr (kKeyReach < KeyList >> 0) before = V::Load(at - 1);
        return before;
    };
    // The stems' last bytes the spanning form compares with, one per family;
    // a family with no wanted key repeats a wanted one's, so that the test
    // has no branch.
    Vector spanningStems[kFamilies];
    for (std::size_t family = 0, wantedFamily = 0; family < kFamilies; ++family) {
        while (tests[wantedFamily].runs == 0) ++wantedFamily;
        spanningStems[family] = tests[tests[family].runs != 0 ? family : wantedFamily].stemLast;
    }
    // Stage 1 of the spanning form at at[0 .. kWidth).
    const auto sparse = [&](const unsigned char* at) {
        const Vector finalsOfAny = inRun(V::Load(at), unionRun);
        if (bareWanted) return finalsOfAny;
        const Vector before = loadBefore(at);
        Vector stems = V::Equal(before, spanningStems[0]);
        for (std::size_t family = 1; family < kFamilies; ++family) {
            stems = V::Or(stems, V::Equal(before, spanningStems[family]));
        }
        return V::And(finalsOfAny, stems);
    };
    // Stage 1 of the middle form at at[0 .. kWidth): each family's own
    // wanted finals after its stem's last byte.
    const auto pairs = [&](const unsigned char* at) {
        const Vector final = V::Load(at);
        const Vector before = loadBefore(at);
        Vector any = V::Splat(0);
        ForFamilies<kFamilies>(
            [&](auto index) {
                if (tests[decltype(index)::value].runs != 0) any = V::Or(any, familyPairs(index, final, before));
                return 0;
            },
            [](int, int) { return 0; });
        return any;
    };
    // The ends in the block that pass the stage-1 test `test`: one mask for
    // all its vectors first, which in most blocks is all there is to do.
    const auto passing = [&](const auto& test, const unsigned char* block) -> std::uint64_t {
        Vector joined = test(block);
        for (std::size_t v = 1; v < kVectors; ++v) joined = V::Or(joined, test(block + v * kWidth));
        if (V::Mask(joined) == 0) return 0;
        std::uint64_t any = 0;
        for (std::size_t v = 0; v < kVectors; ++v) {
            any |= static_cast<std::uint64_t>(V::Mask(test(block + v * kWidth))) << (v * kWidth);
        }
        return any;
    };
    // The ends in the block where some family's exact test holds: stage 2
    // of the first two forms, or stage 1 of the exact one.
    const auto exactEnds = [&](const unsigned char* block) {
        Vector ends[kVectors];
        for (std::size_t v = 0; v < kVectors; ++v) {
            const unsigned char* const at = block + v * kWidth;
            const Vector final = V::Load(at);
            const Vector before = loadBefore(at);
            Vector any = V::Splat(0);
            ForFamilies<kFamilies>(
                [&](auto index) {
                    if (tests[decltype(index)::value].runs != 0) any = V::Or(any, exact(index, at, final, before));
                    return 0;
                },
                [](int, int) { return 0; });
            ends[v] = any;
        }
        // One mask of all of them first: most blocks hold no end at all.
        Vector joined = ends[0];
        for (std::size_t v = 1; v < kVectors; ++v) joined = V::Or(joined, ends[v]);
        std::uint64_t all = 0;
        if (V::Mask(joined) == 0) return all;
        for (std::size_t v = 0; v < kVectors; ++v) all |= static_cast<std::uint64_t>(V::Mask(ends[v])) << (v * kWidth);
        return all;
    };
    // Stage 3 at each end in `all`, in order of position: the first wanted
    // key whose whole stem stands before its final, in any family.
    const auto confirm = [&](const unsigned char* block, std::size_t base, std::uint64_t all) -> FoundKey {
        while (all != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctzll(all));
            all &= all - 1;
            std::size_t best = FoundKey::kNone;
            ForFamilies<kFamilies>(
                [&](auto index) {
                    constexpr std::size_t F = decltype(index)::value;
                    constexpr std::string_view stem = plan.families[F].stem;
                    if (tests[F].runs == 0) return 0;
                    const std::size_t key = plan.keyOfFinal[F][block[bit]];
                    if (key == plan.kNoKey || (wanted.keys >> key & 1u) == 0 || key >= best) return 0;
                    if constexpr (!stem.empty()) {
                        if (std::memcmp(block + bit - stem.size(), stem.data(), stem.size()) != 0) return 0;
                    }
                    best = key;
                    return 0;
                },
                [](int, int) { return 0; });
            if (best != FoundKey::kNone) return FoundKey{base + bit, best};
        }
        return {};
    };

    // Each form gives way to the next, dearer and more exact, when 8 of the
    // last 32 blocks passed it; the exact form serves kExactBlocks blocks,
    // then the first form is tried again.
    constexpr std::size_t kExactBlocks = 1024;
    enum Form { kSpanning, kPairs, kExact };
    Form form = kSpanning;
    std::uint32_t passedRecently = 0;  // one bit per block of the present form, newest lowest
    std::size_t exactLeft = 0;
    std::size_t next = from;
    // Whole pairs of blocks in range while neither passes the stage-1 test
    // `test`: most text, at the pace of the vectors.
    const auto skipQuiet = [&](const auto& test) {
        while (next + 2 * kKernelBlock <= to) {
            const unsigned char* const pair = data + next;
            Vector joined = test(pair);
            for (std::size_t v = 1; v < 2 * kVectors; ++v) joined = V::Or(joined, test(pair + v * kWidth));
            if (V::Mask(joined) != 0) return;
            passedRecently <<= 2;
            next += 2 * kKernelBlock;
        }
    };
    while (next < to) {
        if (form == kSpanning) skipQuiet(sparse);
        if (form == kPairs) skipQuiet(pairs);
        if (next >= to) break;
        const std::size_t base = next < size - kKernelBlock ? next : size - kKernelBlock;
        const unsigned char* const block = data + base;
        // Only the ends in [next, to) of this block count.
        std::uint64_t inRange = ~std::uint64_t{0} << (next - base);
        if (to - base < kKernelBlock) inRange &= (std::uint64_t{1} << (to - base)) - 1;
        next = base + kKernelBlock;

        if (form == kExact) {
            if (--exactLeft == 0) form = kSpanning;
        } else {
            const std::uint64_t any = form == kSpanning ? passing(sparse, block) : passing(pairs, block);
            const bool passed = (any & inRange) != 0;
            passedRecently = passedRecently << 1 | static_cast<std::uint32_t>(passed);
            if (!passed) continue;
            if (__builtin_popcount(passedRecently) >= 8) {
                form = form == kSpanning ? kPairs : kExact;
                exactLeft = kExactBlocks;
                passedRecently = 0;
            }
        }
        const std::uint64_t all = exactEnds(block) & inRange;
        if (all == 0) continue;
        const FoundKey found = confirm(block, base, all);
        if (found.Found()) return found;
    }
    return {};
}

// Finds the first end in [from, to) of a wanted key of `KeyList` whose bytes
// all lie in [0, size). Needs kKeyReach <= from <= to <= size and size >=
// kKernelMinimumBytes; reads nothing outside [0, size).
template <class V, class KeyList>
inline FoundKey FindWantedKeyEnd(const unsigned char* data, std::size_t size, std::size_t from, std::size_t to,
                                 const WantedKeys<KeyList>& wanted) {
    std::size_t runs = 0;
    for (const auto& family : wanted.runs) {
        for (std::size_t run = 0; run < kFinalRuns; ++run) {
            if (family[run].count != 0 && run + 1 > runs) runs = run + 1;
        }
    }
    static_assert(kFinalRuns == 3, "one search per number of runs");
    switch (runs) {
        case 0: return {};
        case 1: return FindWantedKeyEndIn<V, KeyList, 1>(data, size, from, to, wanted);
        case 2: return FindWantedKeyEndIn<V, KeyList, 2>(data, size, from, to, wanted);
        default: return FindWantedKeyEndIn<V, KeyList, 3>(data, size, from, to, wanted);
    }
}

}  // namespace strtbl
