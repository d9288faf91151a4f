// A value's bytes, as the scanner captures them: pieces filled in place, never moved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace strtbl {

// A value's bytes, held in pieces that are filled in place and never moved,
// so that a value of any size grows without a copy or a second buffer.
class ValueBytes {
public:
    void Append(const char* bytes, std::size_t count);
    // Appends `bytes` with each CR directly followed by an LF dropped. A CR
    // that ends `bytes` is kept: the caller holds one back when its follower
    // is still unknown.
    void AppendWithoutCrBeforeLf(const char* bytes, std::size_t count);

    // Room at the end of the value where the next bytes may be read, so that
    // TakeInPlace keeps them without a copy; empty when there is none to
    // offer. A value past one whole piece gets a new piece for it. With
    // `afterHeldCr`, one byte is left before the room for the CR the caller
    // holds back, which Append then puts there.
    std::pair<char*, std::size_t> PlaceForRead(bool afterHeldCr);
    // Keeps `count` bytes that a read put exactly at the value's end, if
    // they hold no CR LF pair; false otherwise, for the caller to append them.
    // Appending bytes that lie in the room gives the room up for good: they
    // are then copied, translated, into new room.
    bool TakeInPlace(const char* bytes, std::size_t count);

    std::size_t Size() const { return size_; }
    std::vector<std::string_view> Pieces() const;
    std::string ToString() const;

private:
    // A piece's memory: the largest pieces come from the platform, which
    // can put them in huge pages; smaller ones from the heap.
    class PieceMemory {
    public:
        explicit PieceMemory(std::size_t capacity);
        ~PieceMemory();
        PieceMemory(PieceMemory&& other) noexcept : bytes_(other.bytes_), capacity_(other.capacity_) {
            other.bytes_ = nullptr;
        }
        PieceMemory(const PieceMemory&) = delete;
        PieceMemory& operator=(const PieceMemory&) = delete;
        PieceMemory& operator=(PieceMemory&&) = delete;
        char* get() const { return bytes_; }

    private:
        char* bytes_;
        std::size_t capacity_;
    };
    struct Piece {
        PieceMemory bytes;
        std::size_t size = 0;
        std::size_t capacity = 0;
    };
    // Room for at least one more byte at the end of the last piece.
    Piece& PieceWithRoom(std::size_t wanted);
    // Ends the last piece where it is filled if `bytes` lie in its room.
    void GiveUpRoomHolding(const char* bytes);

    std::vector<Piece> pieces_;
    std::size_t size_ = 0;
    bool placesGivenUp_ = false;  // bytes read into the room were copied: no more places
};

// The stretch checked for a CR at once (most of a value has none and is
// copied whole), and the largest piece: named here so that tests reach their
// edges.
inline constexpr std::size_t kCrCheckBytes = 4096;
inline constexpr std::size_t kLargestPieceBytes = platform::kValuePieceBytes;

}  // namespace strtbl
