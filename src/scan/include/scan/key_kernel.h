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
// finals in a family: one call's state and its steps.
//
// One 64-byte block at a time, the last one moved back to overlap the one
// before, never a second path for the remainder:
//  1. positions whose byte could be a wanted final and whose byte before is
//     a wanted family's stem's last byte (Spanning). Ordinary text leaves
//     this empty at a few operations a vector. Where blocks pass it often
//     (keys already found, again and again), each family's own wanted finals
//     after its stem's last byte take its place (Pairs), and where those pass
//     often too (text thick with stem-like bytes), each family's exact test,
//     with its stem's first byte, does for a while (ExactEnds).
//  2. where a block passed the first form, each family's exact test;
//  3. at each position that passed, in order, for each family: the key its
//     final names, looked up, if wanted, and its whole stem before it; the
//     lowest such key index where families end alike (Confirm).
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
class KeySearch {
    using Vector = typename V::Vector;
    using Run = typename V::Run;
    static constexpr auto& plan = kKeyPlan<KeyList>;
    static constexpr std::size_t kFamilies = plan.familyCount;
    static constexpr std::size_t kWidth = V::kWidth;
    static constexpr std::size_t kVectors = kKernelBlock / kWidth;
    static_assert(kKernelBlock % kWidth == 0 && kWidth <= 32, "whole vectors per block");

public:
    // The first wanted key end in [from, to) of `data`'s `size` bytes. The
    // search's tests are this call's own, so that the compiler keeps them
    // apart from the bytes it reads.
    static FoundKey Find(const unsigned char* data, std::size_t size, std::size_t from, std::size_t to,
                         const WantedKeys<KeyList>& wanted) {
        const KeySearch search(data, size, wanted);
        return search.Search(from, to);
    }

private:
    KeySearch(const unsigned char* data, std::size_t size, const WantedKeys<KeyList>& wanted)
        : data_(data), size_(size), wanted_(wanted) {
        unsigned unionLow = 0xff;
        unsigned unionHigh = 0;
        for (std::size_t family = 0; family < kFamilies; ++family) {
            const std::string_view stem = plan.families[family].stem;
            FamilyTest& test = tests_[family];
            test.stemLast = V::Splat(stem.empty() ? 0 : static_cast<unsigned char>(stem.back()));
            test.stemFirst = V::Splat(stem.empty() ? 0 : static_cast<unsigned char>(stem.front()));
            test.runs = 0;
            for (std::size_t run = 0; run < kFinalRuns; ++run) {
                const FinalRun& final = wanted.runs[family][run];
                test.finals[run] = V::MakeRun(final.low, final.count);
                if (final.count != 0) test.runs = run + 1;
            }
            anyWanted_ = anyWanted_ || test.runs != 0;
            bareWanted_ = bareWanted_ || (test.runs != 0 && stem.empty());
            for (const FinalRun& run : wanted.runs[family]) {
                if (run.count == 0) continue;
                unionLow = run.low < unionLow ? run.low : unionLow;
                unionHigh = run.low + run.count - 1u > unionHigh ? run.low + run.count - 1u : unionHigh;
            }
        }
        if (!anyWanted_) return;
        unionRun_ =
            V::MakeRun(static_cast<unsigned char>(unionLow), static_cast<unsigned char>(unionHigh - unionLow + 1));
        // A family with no wanted key repeats a wanted one's stem, so that
        // the spanning test has no branch.
        for (std::size_t family = 0, wantedFamily = 0; family < kFamilies; ++family) {
            while (tests_[wantedFamily].runs == 0) ++wantedFamily;
            spanningStems_[family] = tests_[tests_[family].runs != 0 ? family : wantedFamily].stemLast;
        }
    }

    // The search itself, from the tests made once.
    [[gnu::always_inline]] FoundKey Search(std::size_t from, std::size_t to) const {
        if (!anyWanted_) return {};
        // The search's moving state is the call's own: held apart from the
        // bytes it reads, it stays in registers.
        Cursor cursor{from};
        while (cursor.next < to) {
            if (cursor.form == kSpanning)
                SkipQuiet(cursor, to, [this](const unsigned char* at) { return Spanning(at); });
            if (cursor.form == kPairs) SkipQuiet(cursor, to, [this](const unsigned char* at) { return Pairs(at); });
            if (cursor.next >= to) break;
            const std::size_t base = cursor.next < size_ - kKernelBlock ? cursor.next : size_ - kKernelBlock;
            const unsigned char* const block = data_ + base;
            // Only the ends in [next, to) of this block count.
            std::uint64_t inRange = ~std::uint64_t{0} << (cursor.next - base);
            if (to - base < kKernelBlock) inRange &= (std::uint64_t{1} << (to - base)) - 1;
            cursor.next = base + kKernelBlock;
            if (!PassesFirstStage(cursor, block, inRange)) continue;
            const std::uint64_t all = ExactEnds(block) & inRange;
            if (all == 0) continue;
            const FoundKey found = Confirm(block, base, all);
            if (found.Found()) return found;
        }
        return {};
    }

private:
    // Every step is inlined into Find: the search is one loop, with its tests
    // in registers, as if written out in one function.

    // What the tests compare with, in vectors, once per call.
    struct FamilyTest {
        Vector stemLast, stemFirst;
        Run finals[kFinalRuns];
        std::size_t runs;  // runs of wanted finals; 0: no key of the family is wanted
    };
    // The first stage's forms, switched by how often blocks pass it. Each
    // gives way to the next, dearer and more exact, when 8 of the last 32
    // blocks passed it; the exact form serves kExactBlocks blocks, then the
    // spanning form is tried again.
    enum Form { kSpanning, kPairs, kExact };
    static constexpr std::size_t kExactBlocks = 1024;
    struct Cursor {
        std::size_t next;  // the first end not yet looked at
        Form form = kSpanning;
        std::uint32_t passedRecently = 0;  // one bit per block of the present form, newest lowest
        std::size_t exactLeft = 0;
    };

    // Where the bytes of `x` lie in `run`: every run of a list whose finals
    // are all below 0x80 ends at 0x80 or below.
    static Vector InRun(const Vector& x, const Run& run) {
        if constexpr (plan.asciiFinals) {
            return V::InAsciiRun(x, run);
        } else {
            return V::InRun(x, run);
        }
    }
    // 0xff at each end whose byte is a wanted final of the family.
    static Vector Finals(const FamilyTest& test, const Vector& final) {
        Vector match = InRun(final, test.finals[0]);
        if constexpr (kRuns > 1) match = V::Or(match, InRun(final, test.finals[1]));
        if constexpr (kRuns > 2) match = V::Or(match, InRun(final, test.finals[2]));
        return match;
    }
    static Vector LoadBefore(const unsigned char* at) {
        Vector before{};
        if constexpr (kKeyReach < KeyList >> 0) before = V::Load(at - 1);
        return before;
    }
    // Family F's pairs at the ends at[0 .. kWidth): its own wanted finals
    // after its stem's last byte.
    template <std::size_t F>
    Vector FamilyPairs(const Vector& final, const Vector& before) const {
        const FamilyTest& test = tests_[F];
        Vector match = Finals(test, final);
        if constexpr (!plan.families[F].stem.empty()) match = V::And(match, V::Equal(before, test.stemLast));
        return match;
    }
    // Family F's exact test there: its pairs with the stem's first byte.
    template <std::size_t F>
    Vector Exact(const unsigned char* at, const Vector& final, const Vector& before) const {
        constexpr std::string_view stem = plan.families[F].stem;
        const FamilyTest& test = tests_[F];
        if constexpr (stem.size() >= 2) {
            return V::And(Finals(test, final),
                          V::BothEqual(before, test.stemLast, V::Load(at - stem.size()), test.stemFirst));
        } else {
            return FamilyPairs<F>(final, before);
        }
    }
    // The spanning form of stage 1 at at[0 .. kWidth): one run spanning every
    // family's wanted finals, after any wanted family's stem's last byte.
    Vector Spanning(const unsigned char* at) const {
        const Vector finalsOfAny = InRun(V::Load(at), unionRun_);
        if (bareWanted_) return finalsOfAny;
        const Vector before = LoadBefore(at);
        Vector stems = V::Equal(before, spanningStems_[0]);
        for (std::size_t family = 1; family < kFamilies; ++family) {
            stems = V::Or(stems, V::Equal(before, spanningStems_[family]));
        }
        return V::And(finalsOfAny, stems);
    }
    // The pairs form of stage 1 at at[0 .. kWidth): each wanted family's own
    // finals after its stem's last byte. It and AnyExact below stay two
    // loops: joined through one template, GCC inlines the pairs form into the
    // search as well, and the portable build's dense shapes take half as long
    // again.
    Vector Pairs(const unsigned char* at) const {
        const Vector final = V::Load(at);
        const Vector before = LoadBefore(at);
        Vector any = V::Splat(0);
        ForFamilies<kFamilies>(
            [&](auto index) {
                constexpr std::size_t F = decltype(index)::value;
                if (tests_[F].runs != 0) any = V::Or(any, FamilyPairs<F>(final, before));
                return 0;
            },
            [](int, int) { return 0; });
        return any;
    }
    // Any wanted family's exact test at at[0 .. kWidth).
    Vector AnyExact(const unsigned char* at) const {
        const Vector final = V::Load(at);
        const Vector before = LoadBefore(at);
        Vector any = V::Splat(0);
        ForFamilies<kFamilies>(
            [&](auto index) {
                constexpr std::size_t F = decltype(index)::value;
                if (tests_[F].runs != 0) any = V::Or(any, Exact<F>(at, final, before));
                return 0;
            },
            [](int, int) { return 0; });
        return any;
    }
    // The ends in the block that pass the stage-1 test `test`: one mask for
    // all its vectors first, which in most blocks is all there is to do; the
    // rare block that passes is tested again for its ends.
    template <class Test>
    static std::uint64_t Passing(const Test& test, const unsigned char* block) {
        Vector joined = test(block);
        for (std::size_t v = 1; v < kVectors; ++v) joined = V::Or(joined, test(block + v * kWidth));
        if (V::Mask(joined) == 0) return 0;
        std::uint64_t any = 0;
        for (std::size_t v = 0; v < kVectors; ++v) {
            any |= static_cast<std::uint64_t>(V::Mask(test(block + v * kWidth))) << (v * kWidth);
        }
        return any;
    }
    // The ends in the block where some family's exact test holds: stage 2
    // of the first two forms, or stage 1 of the exact one. Its vectors are
    // kept: a block that reaches here has ends more often than not.
    std::uint64_t ExactEnds(const unsigned char* block) const {
        Vector ends[kVectors];
        for (std::size_t v = 0; v < kVectors; ++v) ends[v] = AnyExact(block + v * kWidth);
        Vector joined = ends[0];
        for (std::size_t v = 1; v < kVectors; ++v) joined = V::Or(joined, ends[v]);
        std::uint64_t all = 0;
        if (V::Mask(joined) == 0) return all;
        for (std::size_t v = 0; v < kVectors; ++v) all |= static_cast<std::uint64_t>(V::Mask(ends[v])) << (v * kWidth);
        return all;
    }
    // Stage 1 in the present form for the block's ends in `inRange`, and the
    // switch between forms; true when stage 2 is to look at the block.
    bool PassesFirstStage(Cursor& cursor, const unsigned char* block, std::uint64_t inRange) const {
        if (cursor.form == kExact) {
            if (--cursor.exactLeft == 0) cursor.form = kSpanning;
            return true;
        }
        const std::uint64_t any = cursor.form == kSpanning
                                      ? Passing([this](const unsigned char* at) { return Spanning(at); }, block)
                                      : Passing([this](const unsigned char* at) { return Pairs(at); }, block);
        const bool passed = (any & inRange) != 0;
        cursor.passedRecently = cursor.passedRecently << 1 | static_cast<std::uint32_t>(passed);
        if (passed && __builtin_popcount(cursor.passedRecently) >= 8) {
            cursor.form = cursor.form == kSpanning ? kPairs : kExact;
            cursor.exactLeft = kExactBlocks;
            cursor.passedRecently = 0;
        }
        return passed;
    }
    // Skips whole pairs of blocks before `to` while neither passes the
    // stage-1 test `test`: most text, at the pace of the vectors.
    template <class Test>
    void SkipQuiet(Cursor& cursor, std::size_t to, const Test& test) const {
        while (cursor.next + 2 * kKernelBlock <= to) {
            const unsigned char* const pair = data_ + cursor.next;
            Vector joined = test(pair);
            for (std::size_t v = 1; v < 2 * kVectors; ++v) joined = V::Or(joined, test(pair + v * kWidth));
            if (V::Mask(joined) != 0) return;
            cursor.passedRecently <<= 2;
            cursor.next += 2 * kKernelBlock;
        }
    }
    // Stage 3 at each end in `all`, in order of position: the first wanted
    // key whose whole stem stands before its final, in any family.
    FoundKey Confirm(const unsigned char* block, std::size_t base, std::uint64_t all) const {
        while (all != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctzll(all));
            all &= all - 1;
            std::size_t best = FoundKey::kNone;
            ForFamilies<kFamilies>(
                [&](auto index) {
                    constexpr std::size_t F = decltype(index)::value;
                    constexpr std::string_view stem = plan.families[F].stem;
                    if (tests_[F].runs == 0) return 0;
                    const std::size_t key = plan.keyOfFinal[F][block[bit]];
                    if (key == plan.kNoKey || (wanted_.keys >> key & 1u) == 0 || key >= best) return 0;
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
    }

    const unsigned char* data_;
    std::size_t size_;
    const WantedKeys<KeyList>& wanted_;
    std::array<FamilyTest, kFamilies> tests_{};
    Run unionRun_{};
    Vector spanningStems_[kFamilies]{};
    bool anyWanted_ = false;
    bool bareWanted_ = false;  // a wanted key of one byte: every wanted final is a candidate
};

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
        case 1: return KeySearch<V, KeyList, 1>::Find(data, size, from, to, wanted);
        case 2: return KeySearch<V, KeyList, 2>::Find(data, size, from, to, wanted);
        default: return KeySearch<V, KeyList, 3>::Find(data, size, from, to, wanted);
    }
}

}  // namespace strtbl
