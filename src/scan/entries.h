// Finding the eight entries of a source text as its bytes stream past, and holding their values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace strtbl {

constexpr std::size_t kEntryCount = 8;

// The eight keys in the order of the extraction and of the table's records.
inline constexpr std::array<std::string_view, kEntryCount> EntryKeys = {
    "Message1",   "Message2",   "Copyright1", "Copyright2",
    "Copyright3", "Copyright4", "Copyright5", "Copyright6",
};

// One value per key, each in one piece, in `EntryKeys` order: the form of
// values read back from a table, and of small texts held whole.
using EntryValues = std::array<std::string, kEntryCount>;

// What ended an extraction. Texts are made above: a kind and a key, no words.
enum class ScanFault {
    None,
    KeyMissing,            // `keyIndex` does not occur; the first such key in order
    NoQuoteAfterKey,       // no opening quote after `keyIndex` (for Message1: none before Message2)
    MatchingQuoteMissing,  // a value's closing quote is missing (for Message1: none before Message2)
};

struct ScanOutcome {
    ScanFault fault = ScanFault::None;
    std::size_t keyIndex = 0;  // for KeyMissing and NoQuoteAfterKey; 0 otherwise
    bool Succeeded() const { return fault == ScanFault::None; }
    bool operator==(const ScanOutcome& other) const {
        return fault == other.fault && keyIndex == other.keyIndex;
    }
};

// A value's bytes, held in pieces that are filled in place and never moved,
// so that a value of any size grows without a copy or a second buffer.
class ValueBytes {
public:
    void Append(const char* bytes, std::size_t count);
    // Appends `bytes` with each CR directly followed by an LF dropped. A CR
    // that ends `bytes` is kept: the caller holds one back when its follower
    // is still unknown.
    void AppendWithoutCrBeforeLf(const char* bytes, std::size_t count);

    std::size_t Size() const { return size_; }
    std::vector<std::string_view> Pieces() const;
    std::string ToString() const;

private:
    struct Piece {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t capacity = 0;
    };
    // Room for at least one more byte at the end of the last piece.
    Piece& PieceWithRoom(std::size_t wanted);

    std::vector<Piece> pieces_;
    std::size_t size_ = 0;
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
// Keys, quotes, CR LF pairs and "Message2" may straddle chunks. Only the
// values' bytes are kept; memory does not grow with the rest of the text.
// Once nothing that follows can change the outcome, further chunks are
// ignored. Allocation failure escapes as std::bad_alloc.
class EntryScanner {
public:
    EntryScanner();

    void Feed(std::string_view chunk);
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
        Closed,                        // both quotes seen; a "Message2" must still follow
        Bounded,                       // both quotes came before the next "Message2"
        NoQuoteBeforeMessage2,         // "Message2" came before the opening quote
        NoClosingQuoteBeforeMessage2,  // "Message2" came before the closing quote
    };

    std::size_t ScanKeys(const unsigned char* data, std::size_t from, std::size_t to);
    bool KeyEndsAt(const unsigned char* data, std::size_t end, std::size_t keyIndex) const;
    void KeyFound(std::size_t keyIndex);
    void QuoteFound();
    void Capture(const char* bytes, std::size_t count, bool endsAtQuote);
    void UpdateSettled();
    void KeepTail(std::string_view chunk);

    static constexpr std::size_t kLongestKey = 10;
    // The last bytes before the current chunk, for keys that straddle chunks.
    std::array<unsigned char, kLongestKey> tail_{};
    std::size_t tailSize_ = 0;

    unsigned found_ = 0;          // keys seen, one bit per index
    unsigned waitingForOpen_ = 0;  // keys seen whose opening quote has not come
    unsigned capturing_ = 0;       // keys whose value is open; its bytes go to `values_.distinct.back()`
    bool crHeldBack_ = false;      // the open value's last byte is a CR whose follower is unknown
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
