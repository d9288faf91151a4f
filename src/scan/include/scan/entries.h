// Finding the eight entries of a source text as its bytes stream past, and holding their values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scan/entry_keys.h"
#include "scan/key_finder.h"
#include "scan/value_bytes.h"

namespace strtbl {

// One value per key, each in one piece, in `EntryKeys` order: the form of
// values read back from a table, and of small texts held whole.
using EntryValues = std::array<std::string, kEntryCount>;

// What ended an extraction. Texts are made above: a kind and a key, no words.
enum class ScanFault {
    None,
    KeyMissing,  // `keyIndex` does not occur; the first such key in order
    NoQuoteAfterKey,  // no opening quote after `keyIndex` (for Message1: none before Message2)
    MatchingQuoteMissing,  // a value's closing quote is missing (for Message1: none before Message2)
};

struct ScanOutcome {
    static constexpr std::uint64_t kNoOffset = static_cast<std::uint64_t>(-1);
    ScanFault fault = ScanFault::None;
    // The key at fault: the missing one, the one without an opening quote,
    // or the first in order of the keys whose value is not closed. 0 on success.
    std::size_t keyIndex = 0;
    // Where the fault lies, as a byte offset into the source: the first byte
    // of the key without an opening quote, or the opening quote that has no
    // partner. kNoOffset on success and for a missing key.
    std::uint64_t offset = kNoOffset;
    bool Succeeded() const { return fault == ScanFault::None; }
    bool operator==(const ScanOutcome& other) const {
        return fault == other.fault && keyIndex == other.keyIndex && offset == other.offset;
    }
};

// The eight values of a scanned source. Keys whose value is the same pair of
// quotes share one `ValueBytes`: a value is held once, however many keys take it.
struct ScannedValues {
    std::vector<ValueBytes> distinct;
    std::array<std::size_t, kEntryCount> valueOfKey{};
    const ValueBytes& operator[](std::size_t key) const { return distinct[valueOfKey[key]]; }
};

// The extraction, fed the source in chunks of any size as they arrive.
//
// A key's entry is its first occurrence anywhere in the text; its value is
// every byte strictly between the first double quote at or after the key and
// the next one, with each CR LF pair read as one LF. "Message1" alone is held
// to a bound: both of its quotes must come before the next "Message2". No
// key and no quote holds a CR or an LF, so the raw bytes give the same
// entries as the translated ones; only values are translated.
//
// Keys are found by the key finder (scan/key_finder.h); this class is the
// entry state that acts on what it finds: quotes, Message1's bound and the
// captured values. Keys, quotes, CR LF pairs and "Message2" may straddle
// chunks. Only the values' bytes are kept; memory does not grow with the rest
// of the text.
// Once nothing that follows can change the outcome, further chunks are
// ignored. Allocation failure escapes as std::bad_alloc.
class EntryScanner {
public:
    EntryScanner();

    void Feed(std::string_view chunk);
    // Where the next chunk may be read so that the open value keeps its bytes
    // without a copy (see ValueBytes::PlaceForRead); empty for the reader's
    // own buffer. A chunk read there is fed as any other.
    std::pair<char*, std::size_t> PlaceForRead();
    // True once the outcome is decided: the caller may stop feeding.
    bool Settled() const { return settled_; }
    // After the last chunk. On success `values` holds the eight values; on
    // failure, the first fault: a missing key before any quote problem, and
    // the first such key in `EntryKeys` order.
    ScanOutcome Finish(ScannedValues& values);

private:
    // Message1's bound, followed as its quotes and the next "Message2" arrive.
    enum class Message1State {
        NotSeen,
        WaitingForOpen,
        WaitingForClose,
        Closed,  // both quotes seen; a "Message2" must still follow
        Bounded,  // both quotes came before the next "Message2"
        NoQuoteBeforeMessage2,  // "Message2" came before the opening quote
        NoClosingQuoteBeforeMessage2,  // "Message2" came before the closing quote
    };

    // Finds the next wanted key in [from, to) of the chunk; returns the offset
    // just past it, or `to`.
    std::size_t ScanKeys(std::size_t from, std::size_t to);
    void KeyFound(std::size_t keyIndex, std::uint64_t start);
    void QuoteFound(std::uint64_t at);
    void Capture(const char* bytes, std::size_t count, bool endsAtQuote);
    void UpdateSettled();

    KeyStream<EntryKeyList> keys_;
    std::uint64_t chunkStart_ = 0;  // the offset in the source of the chunk being fed
    std::uint64_t fedBytes_ = 0;
    std::array<std::uint64_t, kEntryCount> keyStart_{};  // each found key's first occurrence
    std::uint64_t openQuote_ = 0;  // the opening quote of the open value
    std::uint64_t message1OpenQuote_ = 0;
    unsigned found_ = 0;  // keys seen, one bit per index
    unsigned waitingForOpen_ = 0;  // keys seen whose opening quote has not come
    unsigned capturing_ = 0;  // keys whose value is open; its bytes go to `values_.distinct.back()`
    bool crHeldBack_ = false;  // the open value's last byte is a CR whose follower is unknown
    Message1State message1_ = Message1State::NotSeen;
    bool settled_ = false;
    ScannedValues values_;
};

// The whole text in memory, fed in chunks of `chunkBytes` (any size from 1;
// tests split texts to reach every boundary). Values are flattened into
// `values` on success.
ScanOutcome ExtractEntries(std::string_view text, EntryValues& values,
                           std::size_t chunkBytes = static_cast<std::size_t>(-1));

}  // namespace strtbl
