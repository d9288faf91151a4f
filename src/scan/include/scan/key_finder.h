// The key finder: the first place where a wanted key ends, in a text that arrives in chunks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "scan/kernels.h"
#include "scan/key_kernel.h"
#include "scan/key_list.h"

namespace strtbl {

// Finds wanted keys in a text fed chunk by chunk, also keys that straddle
// chunks. One kernel serves every byte: the body of a chunk directly, and the
// seam between chunks (and a chunk too short for the kernel's block) through
// a small buffer that joins the last bytes before the chunk to its first ones.
// Pure: bytes in, positions out; what a found key means is the caller's.
template <class KeyList>
class KeyStream {
public:
    static constexpr std::size_t kReach = kKeyReach<KeyList>;
    static_assert(kKeyPlan<KeyList>.wellFormed && kKeyCount<KeyList> > 0,
                  "keys are non-empty, distinct, without NUL bytes, at most 32");

    explicit KeyStream(KeyKernel<KeyList> kernel = BestKeyKernel<KeyList>()) : kernel_(kernel) {}

    // The keys that count from now on, one bit per index.
    void Want(std::uint32_t keys) {
        if (keys != wanted_.keys) wanted_ = MakeWantedKeys<KeyList>(keys);
    }

    // The chunk that Find searches, until EndChunk.
    void BeginChunk(std::string_view chunk) {
        data_ = reinterpret_cast<const unsigned char*>(chunk.data());
        size_ = chunk.size();
        // The bytes before the chunk are NUL before the text began, which no key holds.
        std::memcpy(seam_.data(), tail_.data(), kReach);
        joined_ = size_ < kShortChunk ? size_ : (size_ < kReach ? size_ : kReach);
        if (joined_ > 0) std::memcpy(seam_.data() + kReach, data_, joined_);
    }

    // The first end in [from, to) of the chunk at which a wanted key ends;
    // the key may begin in an earlier chunk.
    FoundKey Find(std::size_t from, std::size_t to) const {
        if (wanted_.keys == 0 || from >= to) return {};
        if (from < joined_) {
            const std::size_t stop = to < joined_ ? to : joined_;
            FoundKey found = kernel_(seam_.data(), seam_.size(), kReach + from, kReach + stop, wanted_);
            if (found.Found()) {
                found.end -= kReach;
                return found;
            }
            from = stop;
        }
        if (from >= to) return {};
        return kernel_(data_, size_, from, to, wanted_);
    }

    // Keeps the chunk's last bytes for a key that the next chunk completes.
    void EndChunk() {
        if (size_ == 0) return;
        if (size_ >= kReach) {
            std::memcpy(tail_.data(), data_ + size_ - kReach, kReach);
        } else {
            std::memmove(tail_.data(), tail_.data() + size_, kReach - size_);
            std::memcpy(tail_.data() + kReach - size_, data_, size_);
        }
    }

private:
    // A chunk shorter than this is searched whole in the seam buffer, so
    // that the kernel always has its block and the bytes before it.
    static constexpr std::size_t kShortChunk = 4 * kKernelBlock;
    static_assert(kShortChunk >= kKernelMinimumBytes<KeyList>, "a direct search has the kernel's bytes");

    KeyKernel<KeyList> kernel_;
    WantedKeys<KeyList> wanted_{};
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t joined_ = 0;  // the chunk's bytes searched in the seam buffer
    std::array<unsigned char, kReach> tail_{};
    // The last kReach bytes before the chunk, then its first `joined_`, then
    // room for the kernel's block.
    std::array<unsigned char, kReach + kShortChunk + kKernelBlock> seam_{};
};

}  // namespace strtbl
