// What the key search knows of a key list before it runs: the keys grouped by stem, and its reach.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace strtbl {

// A key list is a type with `static constexpr std::array<std::string_view, N> keys`.
//
// The search groups keys by their stem, every byte but the last: "Message1"
// and "Message2" share "Message", so one vector test of the stem serves both,
// and the last byte, the key's final, tells them apart. Any list works: keys
// of any length, each its own stem or sharing one.
struct KeyFamily {
    std::string_view stem;
    std::size_t firstKey = 0;  // the lowest key index of the family
};

template <std::size_t KeyCount>
struct KeyPlan {
    std::array<KeyFamily, KeyCount> families{};
    std::size_t familyCount = 0;
    std::array<std::size_t, KeyCount> familyOfKey{};
    // For each family and each byte, the index of the family's key that ends
    // in that byte, or kNoKey.
    static constexpr unsigned char kNoKey = 0xff;
    std::array<std::array<unsigned char, 256>, KeyCount> keyOfFinal{};
    std::size_t longestKey = 0;
    // Every key's final below 0x80, as in the eight keys: every run of
    // finals then ends at 0x80 or below, which some vector sets test faster.
    bool asciiFinals = true;
    bool wellFormed = true;  // no empty key, no NUL byte, no key twice, at most 32 keys
};

template <std::size_t KeyCount>
constexpr KeyPlan<KeyCount> MakeKeyPlan(const std::array<std::string_view, KeyCount>& keys) {
    KeyPlan<KeyCount> plan;
    if (KeyCount > 32) plan.wellFormed = false;  // wanted keys travel as one bit each
    for (auto& finals : plan.keyOfFinal) {
        for (unsigned char& key : finals) key = plan.kNoKey;
    }
    for (std::size_t index = 0; index < KeyCount; ++index) {
        const std::string_view key = keys[index];
        if (key.empty()) {
            plan.wellFormed = false;
            return plan;
        }
        // A NUL never belongs to a key: the search pads with NUL bytes.
        for (const char byte : key) plan.wellFormed = plan.wellFormed && byte != '\0';
        for (std::size_t other = 0; other < index; ++other) plan.wellFormed = plan.wellFormed && keys[other] != key;
        if (key.size() > plan.longestKey) plan.longestKey = key.size();
        const std::string_view stem = key.substr(0, key.size() - 1);
        std::size_t family = 0;
        while (family < plan.familyCount && plan.families[family].stem != stem) ++family;
        if (family == plan.familyCount) {
            plan.families[family] = KeyFamily{stem, index};
            ++plan.familyCount;
        }
        plan.familyOfKey[index] = family;
        if (static_cast<unsigned char>(key.back()) >= 0x80) plan.asciiFinals = false;
        plan.keyOfFinal[family][static_cast<unsigned char>(key.back())] = static_cast<unsigned char>(index);
    }
    return plan;
}

// The plan of `KeyList`, checked when the list is first used.
template <class KeyList>
inline constexpr auto kKeyPlan = MakeKeyPlan(KeyList::keys);

template <class KeyList>
inline constexpr std::size_t kKeyCount = KeyList::keys.size();

// Bytes before a key's last byte that the search may look back at.
template <class KeyList>
inline constexpr std::size_t kKeyReach = kKeyPlan<KeyList>.longestKey - 1;

}  // namespace strtbl
