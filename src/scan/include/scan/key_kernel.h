// The one key kernel: where the first wanted key ends, found over 64-byte blocks in vector code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "scan/key_list.h"

namespace strtbl {

// The final bytes of a family's wanted keys as at most two runs of
// consecutive bytes, tested in vector code. Digits 1-6 are one run; a key
// found in the middle of them splits it in two. More runs than two are
// covered by the second run's span, and the exact test below sorts them out.
struct FinalRun {
    unsigned char low = 0;
    unsigned char count = 0;  // 0: the run is empty
};

template <class KeyList>
struct WantedKeys {
    std::uint32_t keys = 0;  // one bit per key index
    std::array<std::array<FinalRun, 2>, kKeyCount<KeyList>> runs{};  // per family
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
            if (current.count != 0 && finals[i] == current.low + current.count) {
                ++current.count;
            } else if (current.count == 0) {
                current = FinalRun{finals[i], 1};
            } else if (run == 0) {
                run = 1;
                wanted.runs[family][1] = FinalRun{finals[i], 1};
            } else {
                current.count = static_cast<unsigned char>(finals[i] - current.low + 1);  // a third run: covered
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

// 0xff at each i where bytes[0 .. Count) stand at at[i .. i + Count).
template <class V, std::size_t Count, std::size_t... I>
inline typename V::Vector AllEqualIn(const unsigned char* at, std::string_view bytes, std::index_sequence<I...>) {
    typename V::Vector all = V::Splat(0xff);
    ((all = V::And(all, V::Equal(V::Load(at + I), V::Splat(static_cast<unsigned char>(bytes[I]))))), ...);
    return all;
}

template <class V, std::size_t Count>
inline typename V::Vector AllEqual(const unsigned char* at, std::string_view bytes) {
    return AllEqualIn<V, Count>(at, bytes, std::make_index_sequence<Count>());
}

// Finds the first end in [from, to) of a wanted key of `KeyList` whose bytes
// all lie in [0, size). Needs kKeyReach <= from <= to <= size and size >=
// kKernelMinimumBytes; reads nothing outside [0, size).
//
// One 64-byte block at a time, the last one moved back to overlap the one
// before, never a second path for the remainder:
//  1. every position whose byte is a wanted final (of any family: one run
//     that spans them all) and whose byte before is the stem's last byte of a
//     family with wanted keys. Ordinary text, and keys no longer wanted,
//     leave this empty; it costs a few operations a vector.
//  2. where a block had such a pair, per family: the pair with the family's
//     own finals and the stem's first byte, then the whole stem;
//  3. for each position that passed both, the exact wanted key.
// `V` is the vector set: Load, Splat, Equal, And, Or, InRun (x - low below
// count, as unsigned bytes, with RunLow and RunCount), and Mask, one bit per
// byte of a vector.
template <class V, class KeyList>
inline FoundKey FindWantedKeyEnd(const unsigned char* data, std::size_t size, std::size_t from,
                                 std::size_t to, const WantedKeys<KeyList>& wanted) {
    using Vector = typename V::Vector;
    constexpr auto& plan = kKeyPlan<KeyList>;
    constexpr std::size_t kFamilies = plan.familyCount;
    constexpr std::size_t kWidth = V::kWidth;
    constexpr std::size_t kVectors = kKernelBlock / kWidth;
    static_assert(kKernelBlock % kWidth == 0 && kWidth <= 32, "whole vectors per block");

    // What the tests compare with, in vectors, once per call. A family with
    // no wanted key takes the stem byte of one that has one, so that stage 1
    // never stops on it.
    struct FamilyTest {
        Vector stemLast, stemFirst, low0, count0, low1, count1;
        bool active, twoRuns;
    };
    std::array<FamilyTest, kFamilies> tests{};
    unsigned unionLow = 0xff;
    unsigned unionHigh = 0;
    std::size_t firstActive = kFamilies;
    bool bareActive = false;  // a wanted key of one byte: every wanted final is a pair
    for (std::size_t family = 0; family < kFamilies; ++family) {
        const auto& runs = wanted.runs[family];
        const bool active = runs[0].count != 0;
        if (active && firstActive == kFamilies) firstActive = family;
        for (const FinalRun& run : runs) {
            if (run.count == 0) continue;
            unionLow = run.low < unionLow ? run.low : unionLow;
            unionHigh = run.low + run.count - 1u > unionHigh ? run.low + run.count - 1u : unionHigh;
        }
        bareActive = bareActive || (active && plan.families[family].stem.empty());
    }
    if (firstActive == kFamilies) return {};
    for (std::size_t family = 0; family < kFamilies; ++family) {
        const auto& runs = wanted.runs[family];
        const std::string_view stem = plan.families[runs[0].count != 0 ? family : firstActive].stem;
        tests[family] = FamilyTest{V::Splat(stem.empty() ? 0 : static_cast<unsigned char>(stem.back())),
                                   V::Splat(stem.empty() ? 0 : static_cast<unsigned char>(stem.front())),
                                   V::RunLow(runs[0].low),
                                   V::RunCount(runs[0].count),
                                   V::RunLow(runs[1].low),
                                   V::RunCount(runs[1].count),
                                   runs[0].count != 0,
                                   runs[1].count != 0};
    }
    const Vector anyLow = V::RunLow(static_cast<unsigned char>(unionLow));
    const Vector anyCount = V::RunCount(static_cast<unsigned char>(unionHigh - unionLow + 1));

    // Stage 1 at the ends at[0 .. kWidth).
    const auto pairs = [&](const unsigned char* at) {
        const Vector finals = V::InRun(V::Load(at), anyLow, anyCount);
        if (bareActive) return finals;
        const Vector before = V::Load(at - 1);
        const Vector stems = ForFamilies<kFamilies>(
            [&](auto family) { return V::Equal(before, tests[decltype(family)::value].stemLast); },
            [](Vector a, Vector b) { return V::Or(a, b); });
        return V::And(finals, stems);
    };
    // Stage 2 for family F: its own pair and its stem's first byte, or, with
    // `whole`, every byte of the stem.
    const auto family = [&](auto index, const unsigned char* at, bool whole) {
        constexpr std::size_t F = decltype(index)::value;
        constexpr std::string_view stem = plan.families[F].stem;
        const FamilyTest& test = tests[F];
        const Vector final = V::Load(at);
        Vector match = V::InRun(final, test.low0, test.count0);
        if (test.twoRuns) match = V::Or(match, V::InRun(final, test.low1, test.count1));
        if constexpr (!stem.empty()) match = V::And(match, V::Equal(V::Load(at - 1), test.stemLast));
        if constexpr (stem.size() >= 2) {
            match = V::And(match, whole ? AllEqual<V, stem.size() - 1>(at - stem.size(), stem)
                                        : V::Equal(V::Load(at - stem.size()), test.stemFirst));
        }
        return match;
    };

    std::size_t next = from;
    while (next < to) {
        const std::size_t base = next < size - kKernelBlock ? next : size - kKernelBlock;
        const unsigned char* const block = data + base;
        // Only the ends in [next, to) of this block count.
        std::uint64_t inRange = ~std::uint64_t{0} << (next - base);
        if (to - base < kKernelBlock) inRange &= (std::uint64_t{1} << (to - base)) - 1;
        next = base + kKernelBlock;

        std::uint64_t any = 0;
        for (std::size_t v = 0; v < kVectors; ++v) {
            any |= static_cast<std::uint64_t>(V::Mask(pairs(block + v * kWidth))) << (v * kWidth);
        }
        if ((any & inRange) == 0) continue;

        std::array<std::uint64_t, kFamilies> ends{};
        std::uint64_t all = 0;
        ForFamilies<kFamilies>(
            [&](auto index) {
                constexpr std::size_t F = decltype(index)::value;
                if (!tests[F].active) return 0;
                std::uint64_t found = 0;
                for (std::size_t v = 0; v < kVectors; ++v) {
                    found |= static_cast<std::uint64_t>(V::Mask(family(index, block + v * kWidth, false)))
                             << (v * kWidth);
                }
                found &= inRange;
                if (found == 0) return 0;
                std::uint64_t whole = 0;
                for (std::size_t v = 0; v < kVectors; ++v) {
                    whole |= static_cast<std::uint64_t>(V::Mask(family(index, block + v * kWidth, true)))
                             << (v * kWidth);
                }
                ends[F] = found & whole;
                all |= ends[F];
                return 0;
            },
            [](int, int) { return 0; });
        // Stage 3, in order of position: the key its final names, if wanted.
        while (all != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctzll(all));
            all &= all - 1;
            for (std::size_t key = 0; key < kKeyCount<KeyList>; ++key) {
                if ((wanted.keys >> key & 1u) == 0 || (ends[plan.familyOfKey[key]] >> bit & 1u) == 0) continue;
                if (block[bit] == static_cast<unsigned char>(KeyList::keys[key].back())) return FoundKey{base + bit, key};
            }
        }
    }
    return {};
}

}  // namespace strtbl
