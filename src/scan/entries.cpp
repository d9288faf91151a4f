// The entry state of the streaming extraction: keys from the key finder, quotes by the platform's FindByte.
#include "scan/entries.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/platform.h"

namespace strtbl {

namespace {

constexpr unsigned Bit(std::size_t keyIndex) { return 1u << keyIndex; }
constexpr unsigned kAllKeys = Bit(kEntryCount) - 1;

}  // namespace

// ---- The scanner --------------------------------------------------------

EntryScanner::EntryScanner() { values_.distinct.reserve(kEntryCount); }

std::size_t EntryScanner::ScanKeys(std::size_t from, std::size_t to) {
    // Keys that still matter: those not seen yet, and "Message2" again while
    // Message1 waits to learn where its bound is. A key seen before costs no
    // more than any other text.
    const bool message1Bound = message1_ == Message1State::WaitingForOpen ||
                               message1_ == Message1State::WaitingForClose || message1_ == Message1State::Closed;
    keys_.Want((kAllKeys & ~found_) | (message1Bound ? Bit(kMessage2Key) : 0u));
    const FoundKey found = keys_.Find(from, to);
    if (!found.Found()) return to;
    // `end` is the key's last byte; the key may have begun in an earlier chunk.
    KeyFound(found.key, chunkStart_ + found.end + 1 - EntryKeys[found.key].size());
    return found.end + 1;
}

void EntryScanner::KeyFound(std::size_t keyIndex, std::uint64_t start) {
    if (keyIndex == kMessage2Key) {
        // Any "Message2" after Message1 ends the wait for its bound.
        switch (message1_) {
            case Message1State::WaitingForOpen: message1_ = Message1State::NoQuoteBeforeMessage2; break;
            case Message1State::WaitingForClose: message1_ = Message1State::NoClosingQuoteBeforeMessage2; break;
            case Message1State::Closed: message1_ = Message1State::Bounded; break;
            default: break;
        }
    }
    if ((found_ & Bit(keyIndex)) == 0) {
        found_ |= Bit(keyIndex);
        keyStart_[keyIndex] = start;
        // No key holds a quote: the next quote is this key's opening quote,
        // also when the key stands inside another key's value.
        waitingForOpen_ |= Bit(keyIndex);
        if (keyIndex == kMessage1Key) message1_ = Message1State::WaitingForOpen;
    }
    UpdateSettled();
}

void EntryScanner::QuoteFound(std::uint64_t at) {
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
        openQuote_ = at;
        if (message1_ == Message1State::WaitingForOpen) {
            message1_ = Message1State::WaitingForClose;
            message1OpenQuote_ = at;
        }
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
    if (value.TakeInPlace(bytes, count)) return;  // read straight into the value's room
    value.AppendWithoutCrBeforeLf(bytes, count);
}

std::pair<char*, std::size_t> EntryScanner::PlaceForRead() {
    if (settled_ || capturing_ == 0) return {nullptr, 0};
    // A held-back CR is appended before the next bytes, into the byte left for it.
    return values_.distinct.back().PlaceForRead(crHeldBack_);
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

void EntryScanner::Feed(std::string_view chunk) {
    if (settled_) return;
    const std::size_t size = chunk.size();
    chunkStart_ = fedBytes_;
    fedBytes_ += size;
    keys_.BeginChunk(chunk);
    std::size_t position = 0;
    while (position < size) {
        // Quotes matter only while some key waits for one.
        std::size_t stretchEnd = size;
        bool endsAtQuote = false;
        if (waitingForOpen_ != 0 || capturing_ != 0) {
            const char* const quote = platform::FindByte(chunk.data() + position, size - position, '"');
            if (quote != nullptr) {
                stretchEnd = static_cast<std::size_t>(quote - chunk.data());
                endsAtQuote = true;
            }
        }
        // Stops just past a key that changed what matters.
        const std::size_t scanned = ScanKeys(position, stretchEnd);
        const bool quoteNext = endsAtQuote && scanned == stretchEnd;
        if (capturing_ != 0) Capture(chunk.data() + position, scanned - position, quoteNext);
        position = scanned;
        if (quoteNext) {
            QuoteFound(chunkStart_ + position);
            ++position;
        }
        if (settled_) return;
    }
    keys_.EndChunk();
}

ScanOutcome EntryScanner::Finish(ScannedValues& values) {
    for (std::size_t key = 0; key < kEntryCount; ++key) {
        if ((found_ & Bit(key)) == 0) return {ScanFault::KeyMissing, key, ScanOutcome::kNoOffset};
    }
    switch (message1_) {
        case Message1State::Bounded: break;
        case Message1State::NoClosingQuoteBeforeMessage2:
            return {ScanFault::MatchingQuoteMissing, kMessage1Key, message1OpenQuote_};
        // No "Message2" after Message1 at all counts as no quote before it.
        default: return {ScanFault::NoQuoteAfterKey, kMessage1Key, keyStart_[kMessage1Key]};
    }
    for (std::size_t key = kMessage2Key; key < kEntryCount; ++key) {
        if ((waitingForOpen_ & Bit(key)) != 0) return {ScanFault::NoQuoteAfterKey, key, keyStart_[key]};
        if ((capturing_ & Bit(key)) != 0) return {ScanFault::MatchingQuoteMissing, key, openQuote_};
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
