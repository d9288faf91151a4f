// Value bytes held in pieces that never move, and the CR LF pairs dropped on the way in.
#include "scan/value_bytes.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "scan/kernels.h"

namespace strtbl {

namespace {

// Small values stay small; a large one grows in pieces of at most
// kLargestPieceBytes, so that nothing is ever copied to grow it and the last
// piece wastes little.
constexpr std::size_t kFirstPieceBytes = 256;

}  // namespace

ValueBytes::PieceMemory::PieceMemory(std::size_t capacity)
    : bytes_(capacity == platform::kValuePieceBytes ? platform::AllocateValuePiece() : new (std::nothrow) char[capacity]),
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
            if (std::memchr(bytes + read, '\r', stretch) == nullptr ||
                std::memchr(bytes + read, '\n', followed) == nullptr) {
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
