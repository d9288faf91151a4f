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

// Finds the first end in [from, to) of a wanted key of `KeyList` whose bytes
// all lie in [0, size). Needs kKeyReach <= from <= to <= size and size >=
// kKernelMinimumBytes; reads nothing outside [0, size).
//
// One 64-byte block at a time, the last one moved back to overlap the one
// before, never a second path for the remainder:
//  1. every position whose byte is one of a family's wanted finals, exactly,
//     and whose byte before is that family's stem's last byte. Ordinary
//     text, and keys already found, leave this empty at a few operations a
//     vector, whichever keys are still wanted.
//  2. where a block had such a pair, per family: those pairs that also have
//     the stem's first byte;
//  3. at each position that passed both, in order, the rest of the stem,
//     and the key its final names, looked up: the lowest wanted key index
//     where families end alike.
// `V` is the vector set: Load, Splat, Equal, And, Or, InRun (the bytes in a
// run [low, low + count), made by MakeRun), and Mask, one bit per byte of a
// vector.
template <class V, class KeyList>
inline FoundKey FindWantedKeyEnd(const unsigned char* data, std::size_t size, std::size_t from,
                                 std::size_t to, const WantedKeys<KeyList>& wanted) {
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
    }
    if (!anyWanted) return {};

    // 0xff at each end whose byte is a wanted final of the family.
    const auto finals = [](const FamilyTest& test, const Vector& final) {
        Vector match = V::InRun(final, test.finals[0]);
        if (test.runs > 1) match = V::Or(match, V::InRun(final, test.finals[1]));
        if (test.runs > 2) match = V::Or(match, V::InRun(final, test.finals[2]));
        return match;
    };
    // Stage 1 at the ends at[0 .. kWidth): the pairs of every family.
    // Stage 1 at the ends at[0 .. kWidth): each family's pairs, kept in
    // `pairOf` for stage 2, and all of them.
    const auto pairs = [&](const unsigned char* at, Vector* pairOf) {
        const Vector final = V::Load(at);
        Vector before{};
        if constexpr (kKeyReach<KeyList> > 0) before = V::Load(at - 1);
        Vector any = V::Splat(0);
        ForFamilies<kFamilies>(
            [&](auto index) {
                constexpr std::size_t F = decltype(index)::value;
                const FamilyTest& test = tests[F];
                if (test.runs == 0) return 0;
                Vector match = finals(test, final);
                if constexpr (!plan.families[F].stem.empty()) match = V::And(match, V::Equal(before, test.stemLast));
                pairOf[F] = match;
                any = V::Or(any, match);
                return 0;
            },
            [](int, int) { return 0; });
        return any;
    };

    std::size_t next = from;
    while (next < to) {
        const std::size_t base = next < size - kKernelBlock ? next : size - kKernelBlock;
        const unsigned char* const block = data + base;
        // Only the ends in [next, to) of this block count.
        std::uint64_t inRange = ~std::uint64_t{0} << (next - base);
        if (to - base < kKernelBlock) inRange &= (std::uint64_t{1} << (to - base)) - 1;
        next = base + kKernelBlock;

        Vector pairOf[kVectors][kFamilies];
        std::uint64_t any = 0;
        for (std::size_t v = 0; v < kVectors; ++v) {
            any |= static_cast<std::uint64_t>(V::Mask(pairs(block + v * kWidth, pairOf[v]))) << (v * kWidth);
        }
        if ((any & inRange) == 0) continue;

        // Stage 2 for each family: its pairs that also have the stem's first byte.
        std::array<std::uint64_t, kFamilies> ends{};
        std::uint64_t all = 0;
        ForFamilies<kFamilies>(
            [&](auto index) {
                constexpr std::size_t F = decltype(index)::value;
                constexpr std::string_view stem = plan.families[F].stem;
                if (tests[F].runs == 0) return 0;
                std::uint64_t found = 0;
                for (std::size_t v = 0; v < kVectors; ++v) {
                    Vector match = pairOf[v][F];
                    if constexpr (stem.size() >= 2) {
                        match = V::And(match, V::Equal(V::Load(block + v * kWidth - stem.size()), tests[F].stemFirst));
                    }
                    found |= static_cast<std::uint64_t>(V::Mask(match)) << (v * kWidth);
                }
                ends[F] = found & inRange;
                all |= ends[F];
                return 0;
            },
            [](int, int) { return 0; });
        // Stage 3, in order of position.
        while (all != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctzll(all));
            all &= all - 1;
            std::size_t best = FoundKey::kNone;
            ForFamilies<kFamilies>(
                [&](auto index) {
                    constexpr std::size_t F = decltype(index)::value;
                    constexpr std::string_view stem = plan.families[F].stem;
                    if ((ends[F] >> bit & 1u) == 0) return 0;
                    // The stem's first and last bytes passed stage 2; the bytes between them remain.
                    if constexpr (stem.size() >= 3) {
                        if (std::memcmp(block + bit - stem.size() + 1, stem.data() + 1, stem.size() - 2) != 0) return 0;
                    }
                    const std::size_t key = plan.keyOfFinal[F][block[bit]];
                    if (key != plan.kNoKey && (wanted.keys >> key & 1u) != 0 && key < best) best = key;
                    return 0;
                },
                [](int, int) { return 0; });
            if (best != FoundKey::kNone) return FoundKey{base + bit, best};
        }
    }
    return {};
}

}  // namespace strtbl
