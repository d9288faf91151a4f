// The streaming extraction: a filter on the pairs of bytes that can end a key, quotes by memchr.
#include "scan/entries.h"

#include <algorithm>
#include <cstring>
#include <utility>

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

// The keys come in two families, a stem and a range of final digits:
// "Message" 1-2 and "Copyright" 1-6. The search has three stages, each
// dearer and rarer than the one before:
//  1. the (last letter of a stem, digit of its range) pair, tested over
//     blocks of 256 bytes in vector code: ordinary text has no such pair;
//  2. the whole stem before the digit, also in vector code, over the 64-byte
//     parts of a block that had a pair, so that a text made of such pairs
//     costs a fixed few operations a byte and never a branch per byte;
//  3. byte by byte, only in the 64 bytes around a true occurrence of a key.
struct KeyFamily {
    std::string_view stem;
    unsigned char lowestDigit = 0xff;
    unsigned char digitSpan = 0;  // highest - lowest
    std::array<std::size_t, 16> keyOfDigit{};  // by digit - lowestDigit; kNoKey where none
};

struct KeyFamilies {
    std::array<KeyFamily, 2> family{};
    std::size_t count = 0;
    bool wellFormed = true;  // at most two families, each key once, digits in one short range
};

constexpr KeyFamilies MakeKeyFamilies() {
    KeyFamilies families;
    for (KeyFamily& family : families.family) {
        for (std::size_t& key : family.keyOfDigit) key = kNoKey;
    }
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        const std::string_view key = EntryKeys[index];
        const std::string_view stem = key.substr(0, key.size() - 1);
        std::size_t slot = 0;
        while (slot < families.count && families.family[slot].stem != stem) ++slot;
        if (slot == families.count) {
            if (slot == families.family.size()) {
                families.wellFormed = false;
                return families;
            }
            families.family[slot].stem = stem;
            ++families.count;
        }
        KeyFamily& family = families.family[slot];
        family.lowestDigit = std::min(family.lowestDigit, static_cast<unsigned char>(key.back()));
    }
    for (std::size_t index = 0; index < kEntryCount; ++index) {
        const std::string_view key = EntryKeys[index];
        for (std::size_t slot = 0; slot < families.count; ++slot) {
            KeyFamily& family = families.family[slot];
            if (family.stem != key.substr(0, key.size() - 1)) continue;
            const auto offset = static_cast<unsigned char>(key.back() - family.lowestDigit);
            if (offset >= family.keyOfDigit.size() || family.keyOfDigit[offset] != kNoKey) {
                families.wellFormed = false;
                return families;
            }
            family.keyOfDigit[offset] = index;
            family.digitSpan = std::max(family.digitSpan, offset);
        }
    }
    for (const KeyFamily& family : families.family) {
        for (std::size_t offset = 0; offset <= family.digitSpan; ++offset) {
            if (family.keyOfDigit[offset] == kNoKey) families.wellFormed = false;  // a gap in the range
        }
    }
    if (families.count == 1) families.family[1] = families.family[0];
    return families;
}

constexpr KeyFamilies kKeyFamilies = MakeKeyFamilies();
static_assert(kKeyFamilies.wellFormed && kKeyFamilies.count >= 1,
              "the key search expects at most two stems, each with a run of final digits");
constexpr std::size_t kFirstStem = kKeyFamilies.family[0].stem.size();
constexpr std::size_t kSecondStem = kKeyFamilies.family[1].stem.size();
constexpr std::size_t kLongestStem = std::max(kFirstStem, kSecondStem);
static_assert(kLongestStem + 1 <= 10, "the scanner keeps the last 10 bytes of each chunk");

template <std::size_t Family>
inline unsigned char DigitFits(unsigned char last) {
    constexpr KeyFamily family = kKeyFamilies.family[Family];
    return static_cast<unsigned char>(last - family.lowestDigit) <= family.digitSpan;  // wraps below
}

// Stage 1: 1 when `before` and `last` may end a key.
inline unsigned char MayEndKey(unsigned char before, unsigned char last) {
    constexpr unsigned char first = static_cast<unsigned char>(kKeyFamilies.family[0].stem.back());
    constexpr unsigned char second = static_cast<unsigned char>(kKeyFamilies.family[1].stem.back());
    return static_cast<unsigned char>(((before == first) & DigitFits<0>(last)) |
                                      ((before == second) & DigitFits<1>(last)));
}

// 1 when the stem of `Family` stands just before `digit`, a pointer into a
// chunk with the stem's length of bytes before it.
template <std::size_t Family, std::size_t... Offset>
inline unsigned char StemBefore(const unsigned char* digit, std::index_sequence<Offset...>) {
    constexpr std::string_view stem = kKeyFamilies.family[Family].stem;
    const unsigned char* const start = digit - stem.size();
    return static_cast<unsigned char>(
        (static_cast<unsigned char>(start[Offset] == static_cast<unsigned char>(stem[Offset])) & ...));
}

template <std::size_t Family>
inline unsigned char FamilyEndsAt(const unsigned char* digit) {
    constexpr std::size_t length = kKeyFamilies.family[Family].stem.size();
    return static_cast<unsigned char>(DigitFits<Family>(*digit) &
                                      StemBefore<Family>(digit, std::make_index_sequence<length>()));
}

// Stage 2: 1 when some key ends at `digit`, which has kLongestStem bytes of
// the chunk before it.
inline unsigned char KeyEndsHere(const unsigned char* digit) {
    return static_cast<unsigned char>(FamilyEndsAt<0>(digit) | FamilyEndsAt<1>(digit));
}

// The key ending at `digit`, known to end some key.
inline std::size_t KeyEndingAt(const unsigned char* digit) {
    const std::size_t family = FamilyEndsAt<0>(digit) ? 0 : 1;
    const KeyFamily& keys = kKeyFamilies.family[family];
    return keys.keyOfDigit[static_cast<unsigned char>(*digit - keys.lowestDigit)];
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

    // Near the chunk's start a key may have begun in the tail: byte by byte.
    const std::size_t slowEnd = std::min(to, std::max(from, kLongestStem));
    for (std::size_t end = from; end < slowEnd; ++end) {
        for (std::size_t key = 0; key < kEntryCount; ++key) {
            if ((wanted & Bit(key)) != 0 && KeyEndsAt(data, end, key)) {
                KeyFound(key);
                return end + 1;
            }
        }
    }

    // Stage 3, over one 64-byte part: true when a wanted key ends in it.
    constexpr std::size_t kPart = 64;
    std::size_t foundEnd = 0;
    const auto wantedKeyIn = [&](std::size_t begin, std::size_t stop) {
        for (std::size_t end = begin; end < stop; ++end) {
            if (!KeyEndsHere(data + end)) continue;
            const std::size_t key = KeyEndingAt(data + end);
            if ((wanted & Bit(key)) != 0) {
                KeyFound(key);
                foundEnd = end + 1;
                return true;
            }
        }
        return false;
    };

    constexpr std::size_t kBlock = 256;
    std::size_t end = slowEnd;
    for (; end + kBlock <= to; end += kBlock) {
        // No early exits and byte-wide accumulators, so that these loops vectorise.
        unsigned char anyPair = 0;
        for (std::size_t i = 0; i < kBlock; ++i) anyPair |= MayEndKey(data[end + i - 1], data[end + i]);
        if (anyPair == 0) continue;
        for (std::size_t part = end; part < end + kBlock; part += kPart) {
            unsigned char anyKey = 0;
            for (std::size_t i = 0; i < kPart; ++i) anyKey |= KeyEndsHere(data + part + i);
            if (anyKey != 0 && wantedKeyIn(part, part + kPart)) return foundEnd;
        }
    }
    if (wantedKeyIn(end, to)) return foundEnd;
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
