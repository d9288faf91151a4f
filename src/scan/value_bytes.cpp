// Value bytes held in pieces that never move, and the CR LF pairs dropped on the way in.
#include "scan/value_bytes.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/platform.h"
#include "scan/kernels.h"

namespace strtbl {

namespace {

// Small values stay small; a large one grows in pieces of at most
// kLargestPieceBytes, so that nothing is ever copied to grow it and the last
// piece wastes little.
constexpr std::size_t kFirstPieceBytes = 256;

}  // namespace

ValueBytes::PieceMemory::PieceMemory(std::size_t capacity)
    : bytes_(capacity == platform::kValuePieceBytes ? platform::AllocateValuePiece()
                                                    : new (std::nothrow) char[capacity]),
      capacity_(capacity) {
    if (bytes_ == nullptr) throw std::bad_alloc();  // as any allocation of the value fails
}

ValueBytes::PieceMemory::~PieceMemory() {
    if (capacity_ == platform::kValuePieceBytes) {
        platform::FreeValuePiece(bytes_);
    } else {
        delete[] bytes_;
    }
}

ValueBytes::Piece& ValueBytes::PieceWithRoom(std::size_t wanted) {
    if (!pieces_.empty() && pieces_.back().size < pieces_.back().capacity) return pieces_.back();
    const std::size_t grown = pieces_.empty() ? kFirstPieceBytes : 2 * pieces_.back().capacity;
    const std::size_t capacity = std::min(kLargestPieceBytes, std::max(grown, wanted));
    // Not value-initialised: every byte handed out is written first.
    pieces_.push_back(Piece{PieceMemory(capacity), 0, capacity});
    return pieces_.back();
}

void ValueBytes::Append(const char* bytes, std::size_t count) {
    GiveUpRoomHolding(bytes);
    while (count > 0) {
        Piece& piece = PieceWithRoom(count);
        const std::size_t taken = std::min(count, piece.capacity - piece.size);
        std::memcpy(piece.bytes.get() + piece.size, bytes, taken);
        piece.size += taken;
        size_ += taken;
        bytes += taken;
        count -= taken;
    }
}

void ValueBytes::AppendWithoutCrBeforeLf(const char* bytes, std::size_t count) {
    GiveUpRoomHolding(bytes);
    const CrLfDropper drop = BestCrLfDropper();
    std::size_t read = 0;
    while (read < count) {
        Piece& piece = PieceWithRoom(count - read);
        const std::size_t end = read + std::min(count - read, piece.capacity - piece.size);
        char* const out = piece.bytes.get() + piece.size;
        std::size_t written = 0;
        while (read < end) {
            const std::size_t stretch = std::min(end - read, kCrCheckBytes);
            // No CR LF pair starts in a stretch without a CR, or without an
            // LF in it and the byte after it: copied whole.
            const std::size_t followed = std::min(stretch + 1, count - read);
            if (platform::FindByte(bytes + read, stretch, '\r') == nullptr ||
                platform::FindByte(bytes + read, followed, '\n') == nullptr) {
                std::memcpy(out + written, bytes + read, stretch);
                written += stretch;
                read += stretch;
                continue;
            }
            // The bytes whose follower is known go through the dropper; the
            // last byte of all is kept, whatever it is.
            const std::size_t stop = read + stretch;
            const std::size_t lookahead = std::min(stop, count - 1);
            written += drop(bytes + read, lookahead - read, out + written);
            read = lookahead;
            for (; read < stop; ++read) out[written++] = bytes[read];
        }
        piece.size += written;
        size_ += written;
    }
}

std::pair<char*, std::size_t> ValueBytes::PlaceForRead(bool afterHeldCr) {
    if (placesGivenUp_) return {nullptr, 0};
    if (afterHeldCr) {
        // One byte is kept free before the read for the CR, appended once its follower is known.
        if (pieces_.empty() || pieces_.back().capacity - pieces_.back().size < 2) return {nullptr, 0};
        Piece& piece = pieces_.back();
        return {piece.bytes.get() + piece.size + 1, piece.capacity - piece.size - 1};
    }
    if (pieces_.empty() || pieces_.back().size == pieces_.back().capacity) {
        // Only a value already past a whole piece gets one before its bytes
        // come: a small value never holds a piece it does not fill.
        if (size_ < kLargestPieceBytes) return {nullptr, 0};
        PieceWithRoom(kLargestPieceBytes);
    }
    Piece& piece = pieces_.back();
    return {piece.bytes.get() + piece.size, piece.capacity - piece.size};
}

bool ValueBytes::TakeInPlace(const char* bytes, std::size_t count) {
    if (count == 0 || pieces_.empty()) return false;
    Piece& piece = pieces_.back();
    if (bytes != piece.bytes.get() + piece.size || count > piece.capacity - piece.size) return false;
    // A CR LF pair is an LF after a CR: each LF's byte before it is looked at.
    if (platform::FindByte(bytes, count, '\r') != nullptr) {
        const char* const end = bytes + count;
        for (const char* at = bytes + 1; at < end; ++at) {
            at = platform::FindByte(at, static_cast<std::size_t>(end - at), '\n');
            if (at == nullptr) break;
            if (at[-1] == '\r') return false;
        }
    }
    piece.size += count;
    size_ += count;
    return true;
}

void ValueBytes::GiveUpRoomHolding(const char* bytes) {
    if (pieces_.empty()) return;
    Piece& piece = pieces_.back();
    const char* const room = piece.bytes.get() + piece.size;
    if (bytes >= room && bytes < piece.bytes.get() + piece.capacity) {
        // The bytes lie in the room they would be copied into: the value
        // goes on in new room, and reads go to the reader's buffer again.
        placesGivenUp_ = true;
        piece.capacity = piece.size;
    }
}

std::vector<std::string_view> ValueBytes::Pieces() const {
    std::vector<std::string_view> pieces;
    pieces.reserve(pieces_.size());
    for (const Piece& piece : pieces_) pieces.emplace_back(piece.bytes.get(), piece.size);
    return pieces;
}

std::string ValueBytes::ToString() const {
    std::string whole;
    whole.reserve(size_);
    for (const Piece& piece : pieces_) whole.append(piece.bytes.get(), piece.size);
    return whole;
}

}  // namespace strtbl
