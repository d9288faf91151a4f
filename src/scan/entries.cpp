// The streaming extraction: a filter on the pairs of bytes that can end a key, quotes by memchr.
#include "scan/entries.h"

#include <algorithm>
#include <cstring>

namespace strtbl {

// ---- Value bytes --------------------------------------------------------

namespace {

// Small values stay small; a large one grows in pieces of at most 1 MiB, so
// that nothing is ever copied to grow it and the last piece wastes little.
constexpr std::size_t kFirstPieceBytes = 256;
constexpr std::size_t kLargestPieceBytes = std::size_t{1} << 20;
// Stretches checked for a CR at once: most of a value has none and is copied whole.
constexpr std::size_t kCrCheckBytes = 4096;

}  // namespace

ValueBytes::Piece& ValueBytes::PieceWithRoom(std::size_t wanted) {
    if (!pieces_.empty() && pieces_.back().size < pieces_.back().capacity) return pieces_.back();
    const std::size_t grown = pieces_.empty() ? kFirstPieceBytes : 2 * pieces_.back().capacity;
    const std::size_t capacity = std::min(kLargestPieceBytes, std::max(grown, wanted));
    // Not value-initialised: every byte handed out is written first.
    pieces_.push_back(Piece{std::unique_ptr<char[]>(new char[capacity]), 0, capacity});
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
    std::size_t read = 0;
    while (read < count) {
        Piece& piece = PieceWithRoom(count - read);
        const std::size_t end = read + std::min(count - read, piece.capacity - piece.size);
        char* const out = piece.bytes.get() + piece.size;
        std::size_t written = 0;
        while (read < end) {
            const std::size_t stretch = std::min(end - read, kCrCheckBytes);
            if (std::memchr(bytes + read, '\r', stretch) == nullptr) {
                std::memcpy(out + written, bytes + read, stretch);
                written += stretch;
                read += stretch;
                continue;
            }
            // Every byte is stored; the count moves past it unless it is a
            // CR with an LF after it. No branch on the text's bytes.
            const std::size_t stop = read + stretch;
            const std::size_t lookahead = std::min(stop, count - 1);
            for (; read < lookahead; ++read) {
                const char byte = bytes[read];
                out[written] = byte;
                written += static_cast<std::size_t>(!(byte == '\r' && bytes[read + 1] == '\n'));
            }
            for (; read < stop; ++read) out[written++] = bytes[read];  // the last byte: kept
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

// ---- Which pairs of bytes end a key -------------------------------------

namespace {

constexpr unsigned Bit(std::size_t keyIndex) { return 1u << keyIndex; }
constexpr unsigned kAllKeys = Bit(kEntryCount) - 1;
constexpr std::size_t kMessage1 = 0;
constexpr std::size_t kMessage2 = 1;
constexpr std::size_t kNoKey = kEntryCount;

// Every key ends in one of two letters followed by a digit of one narrow
// range ("e1", "e2", "t1" ... "t6"). Testing the pair, not the last byte
// alone, keeps digits in running text from looking like candidates; no text
// makes more than every other byte one, and each costs one table look-up.
struct KeyEndings {
    unsigned char lowestLast = 0xff;
    unsigned char lastSpan = 0;  // highest last byte - lowestLast
    std::array<unsigned char, 2> penultimate{};
    std::size_t penultimateCount = 0;
    bool ambiguous = false;  // two keys end in the same pair
    // keyOf[slot][last - lowestLast]: the key ending in that pair, or kNoKey.
    std::array<std::array<std::size_t, 256>, 2> keyOf{};
};

constexpr KeyEndings MakeKeyEndings() {
    KeyEndings endings;
    for (std::string_view key : EntryKeys) {
        const auto last = static_cast<unsigned char>(key[key.size() - 1]);
        endings.lowestLast = std::min(endings.lowestLast, last);
    }
    for (auto& row : endings.keyOf) {
        for (std::size_t& key : row) key = kNoKey;
    }
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        const std::string_view key = EntryKeys[index];
        const auto last = static_cast<unsigned char>(key[key.size() - 1]);
        const auto before = static_cast<unsigned char>(key[key.size() - 2]);
        endings.lastSpan = std::max(endings.lastSpan, static_cast<unsigned char>(last - endings.lowestLast));
        std::size_t slot = 0;
        while (slot < endings.penultimateCount && endings.penultimate[slot] != before) ++slot;
        if (slot == endings.penultimateCount) {
            if (slot == endings.penultimate.size()) return endings;  // caught by the static_assert
            endings.penultimate[slot] = before;
            ++endings.penultimateCount;
        }
        std::size_t& entry = endings.keyOf[slot][last - endings.lowestLast];
        if (entry != kNoKey) endings.ambiguous = true;
        entry = index;
    }
    if (endings.penultimateCount == 1) endings.penultimate[1] = endings.penultimate[0];
    return endings;
}

constexpr KeyEndings kKeyEndings = MakeKeyEndings();
static_assert(kKeyEndings.penultimateCount >= 1 && kKeyEndings.penultimateCount <= 2 &&
                  !kKeyEndings.ambiguous,
              "the pair filter expects at most two next-to-last letters and one key per pair");
static_assert(kKeyEndings.lastSpan < 16, "a key-ending digit range");
static_assert(std::max({EntryKeys[0].size(), EntryKeys[1].size(), EntryKeys[2].size(), EntryKeys[3].size(),
                        EntryKeys[4].size(), EntryKeys[5].size(), EntryKeys[6].size(),
                        EntryKeys[7].size()}) <= 10,
              "the scanner keeps the last 10 bytes of each chunk");

// 1 when `before` and `last` may end a key. Plain byte arithmetic on
// constants, so that the block loop below becomes vector code.
inline unsigned char MayEndKey(unsigned char before, unsigned char last) {
    constexpr unsigned char lowest = kKeyEndings.lowestLast;
    constexpr unsigned char span = kKeyEndings.lastSpan;
    constexpr unsigned char first = kKeyEndings.penultimate[0];
    constexpr unsigned char second = kKeyEndings.penultimate[1];
    const unsigned char lastFits = static_cast<unsigned char>(last - lowest) <= span;  // wraps below
    return static_cast<unsigned char>(lastFits & ((before == first) | (before == second)));
}

inline std::size_t KeyEndingIn(unsigned char before, unsigned char last) {
    const std::size_t slot = before == kKeyEndings.penultimate[0] ? 0 : 1;
    return kKeyEndings.keyOf[slot][static_cast<unsigned char>(last - kKeyEndings.lowestLast)];
}

}  // namespace

// ---- The scanner --------------------------------------------------------

EntryScanner::EntryScanner() { values_.distinct.reserve(kEntryCount); }

bool EntryScanner::KeyEndsAt(const unsigned char* data, std::size_t end, std::size_t keyIndex) const {
    const std::string_view key = EntryKeys[keyIndex];
    const std::size_t length = key.size();
    if (end + 1 >= length) return std::memcmp(data + end + 1 - length, key.data(), length) == 0;
    // The key began in an earlier chunk: its first bytes are in the tail.
    const std::size_t inTail = length - (end + 1);
    if (tailSize_ < inTail) return false;
    return std::memcmp(tail_.data() + tailSize_ - inTail, key.data(), inTail) == 0 &&
           std::memcmp(data, key.data() + inTail, end + 1) == 0;
}

std::size_t EntryScanner::ScanKeys(const unsigned char* data, std::size_t from, std::size_t to) {
    // Keys that still matter: those not seen yet, and "Message2" again while
    // Message1 waits to learn where its bound is.
    const bool message1Bound = message1_ == Message1State::WaitingForOpen ||
                               message1_ == Message1State::WaitingForClose ||
                               message1_ == Message1State::Closed;
    const unsigned wanted = (kAllKeys & ~found_) | (message1Bound ? Bit(kMessage2) : 0u);
    if (wanted == 0) return to;

    // True when a wanted key ends at `end`; it is then recorded.
    const auto check = [&](unsigned char before, std::size_t end) {
        const std::size_t key = KeyEndingIn(before, data[end]);
        if (key == kNoKey || (wanted & Bit(key)) == 0 || !KeyEndsAt(data, end, key)) return false;
        KeyFound(key);
        return true;
    };

    std::size_t end = from;
    if (end == 0 && end < to) {
        if (tailSize_ > 0 && MayEndKey(tail_[tailSize_ - 1], data[0]) && check(tail_[tailSize_ - 1], 0)) {
            return 1;
        }
        end = 1;
    }
    constexpr std::size_t kBlock = 32;
    for (; end + kBlock <= to; end += kBlock) {
        // No early exit and a byte-wide accumulator, so that this loop vectorises.
        unsigned char anyCandidate = 0;
        for (std::size_t i = 0; i < kBlock; ++i) anyCandidate |= MayEndKey(data[end + i - 1], data[end + i]);
        if (anyCandidate == 0) continue;
        for (std::size_t i = end; i < end + kBlock; ++i) {
            if (MayEndKey(data[i - 1], data[i]) && check(data[i - 1], i)) return i + 1;
        }
    }
    for (; end < to; ++end) {
        if (MayEndKey(data[end - 1], data[end]) && check(data[end - 1], end)) return end + 1;
    }
    return to;
}

void EntryScanner::KeyFound(std::size_t keyIndex) {
    if (keyIndex == kMessage2) {
        // Any "Message2" after Message1 ends the wait for its bound.
        switch (message1_) {
            case Message1State::WaitingForOpen: message1_ = Message1State::NoQuoteBeforeMessage2; break;
            case Message1State::WaitingForClose:
                message1_ = Message1State::NoClosingQuoteBeforeMessage2;
                break;
            case Message1State::Closed: message1_ = Message1State::Bounded; break;
            default: break;
        }
    }
    if ((found_ & Bit(keyIndex)) == 0) {
        found_ |= Bit(keyIndex);
        // No key holds a quote: the next quote is this key's opening quote,
        // also when the key stands inside another key's value.
        waitingForOpen_ |= Bit(keyIndex);
        if (keyIndex == kMessage1) message1_ = Message1State::WaitingForOpen;
    }
    UpdateSettled();
}

void EntryScanner::QuoteFound() {
    if (capturing_ != 0) {
        const std::size_t value = values_.distinct.size() - 1;
        for (std::size_t key = 0; key < kEntryCount; ++key) {
            if ((capturing_ & Bit(key)) != 0) values_.valueOfKey[key] = value;
        }
        capturing_ = 0;
        if (message1_ == Message1State::WaitingForClose) message1_ = Message1State::Closed;
    }
    // The quote that closes one value opens the value of every key seen since
    // the last quote: all of them share it.
    if (waitingForOpen_ != 0) {
        values_.distinct.emplace_back();
        capturing_ = waitingForOpen_;
        waitingForOpen_ = 0;
        crHeldBack_ = false;
        if (message1_ == Message1State::WaitingForOpen) message1_ = Message1State::WaitingForClose;
    }
    UpdateSettled();
}

void EntryScanner::Capture(const char* bytes, std::size_t count, bool endsAtQuote) {
    ValueBytes& value = values_.distinct.back();
    if (crHeldBack_ && (count == 0 ? endsAtQuote : bytes[0] != '\n')) {
        value.Append("\r", 1);
        crHeldBack_ = false;
    } else if (crHeldBack_ && count > 0) {
        crHeldBack_ = false;  // it was half of a CR LF pair: dropped
    }
    if (count == 0) return;
    // A stretch that stops short of a quote stops at the chunk's end or on a
    // key's last byte, a digit; only at the chunk's end is a final CR's
    // follower unknown.
    if (!endsAtQuote && bytes[count - 1] == '\r') {
        crHeldBack_ = true;
        --count;
    }
    value.AppendWithoutCrBeforeLf(bytes, count);
}

void EntryScanner::UpdateSettled() {
    if (found_ != kAllKeys) return;
    switch (message1_) {
        // Message1's fault comes first of all that remain: nothing can change it.
        case Message1State::NoQuoteBeforeMessage2:
        case Message1State::NoClosingQuoteBeforeMessage2: settled_ = true; break;
        case Message1State::Bounded: settled_ = waitingForOpen_ == 0 && capturing_ == 0; break;
        default: break;
    }
}

void EntryScanner::KeepTail(std::string_view chunk) {
    if (chunk.size() >= kLongestKey) {
        std::memcpy(tail_.data(), chunk.data() + chunk.size() - kLongestKey, kLongestKey);
        tailSize_ = kLongestKey;
        return;
    }
    const std::size_t kept = std::min(tailSize_, kLongestKey - chunk.size());
    std::memmove(tail_.data(), tail_.data() + tailSize_ - kept, kept);
    std::memcpy(tail_.data() + kept, chunk.data(), chunk.size());
    tailSize_ = kept + chunk.size();
}

void EntryScanner::Feed(std::string_view chunk) {
    if (settled_) return;
    const auto* data = reinterpret_cast<const unsigned char*>(chunk.data());
    const std::size_t size = chunk.size();
    std::size_t position = 0;
    while (position < size) {
        // Quotes matter only while some key waits for one.
        std::size_t stretchEnd = size;
        bool endsAtQuote = false;
        if (waitingForOpen_ != 0 || capturing_ != 0) {
            const void* quote = std::memchr(data + position, '"', size - position);
            if (quote != nullptr) {
                stretchEnd = static_cast<std::size_t>(static_cast<const unsigned char*>(quote) - data);
                endsAtQuote = true;
            }
        }
        // Stops just past a key that changed what matters.
        const std::size_t scanned = ScanKeys(data, position, stretchEnd);
        const bool quoteNext = endsAtQuote && scanned == stretchEnd;
        if (capturing_ != 0) Capture(chunk.data() + position, scanned - position, quoteNext);
        position = scanned;
        if (quoteNext) {
            QuoteFound();
            ++position;
        }
        if (settled_) return;
    }
    KeepTail(chunk);
}

ScanOutcome EntryScanner::Finish(ScannedValues& values) {
    for (std::size_t key = 0; key < kEntryCount; ++key) {
        if ((found_ & Bit(key)) == 0) return {ScanFault::KeyMissing, key};
    }
    switch (message1_) {
        case Message1State::Bounded: break;
        case Message1State::NoClosingQuoteBeforeMessage2: return {ScanFault::MatchingQuoteMissing, 0};
        // No "Message2" after Message1 at all counts as no quote before it.
        default: return {ScanFault::NoQuoteAfterKey, kMessage1};
    }
    for (std::size_t key = kMessage2; key < kEntryCount; ++key) {
        if ((waitingForOpen_ & Bit(key)) != 0) return {ScanFault::NoQuoteAfterKey, key};
        if ((capturing_ & Bit(key)) != 0) return {ScanFault::MatchingQuoteMissing, 0};
    }
    values = std::move(values_);
    return {};
}

ScanOutcome ExtractEntries(std::string_view text, EntryValues& values, std::size_t chunkBytes) {
    chunkBytes = std::max<std::size_t>(1, std::min(chunkBytes, text.size()));
    EntryScanner scanner;
    for (std::size_t offset = 0; offset < text.size(); offset += chunkBytes) {
        scanner.Feed(text.substr(offset, chunkBytes));
    }
    ScannedValues scanned;
    const ScanOutcome outcome = scanner.Finish(scanned);
    if (outcome.Succeeded()) {
        for (std::size_t key = 0; key < kEntryCount; ++key) values[key] = scanned[key].ToString();
    }
    return outcome;
}

}  // namespace strtbl
