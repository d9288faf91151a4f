// The checks of strtbl-check: the conversion's own outcome, then what the text says beside it.
#include "check/findings.h"

#include <algorithm>
#include <array>
#include <exception>
#include <string>

#include "dump/source_layout.h"
#include "input/read_in_chunks.h"
#include "outcome/conversion.h"
#include "scan/entry_keys.h"

namespace strtbl {
namespace {

// No such place. A key's occurrences are found with `find`: strtbl counts one
// that ends on the text's last byte too.
constexpr std::size_t kNone = std::string_view::npos;

bool IsWordByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The byte at `at` is a letter, a digit or `_` of its own, not a piece of a
// longer character (a Shift_JIS trail byte): part of a word beside a key.
bool IsWordCharacter(std::string_view text, std::size_t at, TextEncoding encoding) {
    return IsWordByte(text[at]) && IsOneByteCharacter(text, at, encoding);
}

// One key's entry as the text reads without any rule of strtbl's beyond the
// first occurrence and the first two quotes after it.
struct Entry {
    std::size_t start = kNone;  // the key's first occurrence
    std::size_t open = kNone;  // its opening quote
    std::size_t close = kNone;  // the closing quote
    bool HasValue() const { return close != kNone; }
};

class SourceView {
public:
    SourceView(std::string_view text, TextEncoding encoding) : text_(text), encoding_(encoding) {
        for (std::size_t key = 0; key < kEntryCount; ++key) {
            Entry& entry = entries_[key];
            entry.start = text.find(EntryKeys[key], 0);
            if (entry.start == kNone) continue;
            const std::size_t open = text.find('"', entry.start + EntryKeys[key].size());
            if (open == std::string_view::npos) continue;
            entry.open = open;
            const std::size_t close = text.find('"', open + 1);
            if (close != std::string_view::npos) entry.close = close;
        }
    }

    std::string_view Text() const { return text_; }
    const Entry& EntryOf(std::size_t key) const { return entries_[key]; }

    // The first key, in key order, whose value is the one opened at `open`:
    // keys that share a value name it by its first owner.
    std::size_t OwnerOf(std::size_t open) const {
        for (std::size_t key = 0; key < kEntryCount; ++key) {
            if (entries_[key].HasValue() && entries_[key].open == open) return key;
        }
        return kEntryCount;
    }

    // True when `at` lies strictly between the quotes of some key's value.
    bool InsideValue(std::size_t at) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [&](const Entry& entry) { return entry.HasValue() && entry.open < at && at < entry.close; });
    }

    // The key at `at`, `size` bytes long, stands alone on its line (blanks
    // aside), as strtbl-dump writes a key that shares the next value. Only
    // the blanks around it are looked at: a long line costs nothing more.
    bool AloneOnLine(std::size_t at, std::size_t size) const {
        std::size_t before = at;
        while (before > 0 && (text_[before - 1] == ' ' || text_[before - 1] == '\t')) --before;
        std::size_t after = at + size;
        while (after < text_.size() && (text_[after] == ' ' || text_[after] == '\t' || text_[after] == '\r')) ++after;
        return (before == 0 || text_[before - 1] == '\n') && (after == text_.size() || text_[after] == '\n');
    }

    // The key at `at` comes after //, # or ; on its line, outside quotes
    // opened on that line: a comment, in most formats people write. Asked
    // at rising offsets, the line is read once: what was read is kept.
    bool InComment(std::size_t at) const {
        if (at < comment_.scannedTo) {
            comment_ = {};
            const std::size_t newline = at == 0 ? std::string_view::npos : text_.rfind('\n', at - 1);
            comment_.scannedTo = newline == std::string_view::npos ? 0 : newline + 1;
        }
        for (std::size_t& i = comment_.scannedTo; i < at; ++i) {
            const char c = text_[i];
            if (c == '\n') {
                comment_.quoted = comment_.comment = false;
            } else if (c == '"') {
                comment_.quoted = !comment_.quoted;
            } else if (!comment_.quoted &&
                       (c == '#' || c == ';' || (c == '/' && i + 1 < text_.size() && text_[i + 1] == '/'))) {
                comment_.comment = true;
            }
        }
        return comment_.comment;
    }

    bool InsideWord(std::size_t at, std::size_t size) const {
        return (at > 0 && IsWordCharacter(text_, at - 1, encoding_)) ||
               (at + size < text_.size() && IsWordCharacter(text_, at + size, encoding_));
    }

private:
    // How far InComment has read, and what it found on that line so far.
    struct CommentScan {
        std::size_t scannedTo = kNone;
        bool quoted = false;
        bool comment = false;
    };

    std::string_view text_;

public:
    TextEncoding Encoding() const { return encoding_; }

private:
    TextEncoding encoding_;  // what a character is, for the bytes beside a key
    std::array<Entry, kEntryCount> entries_;
    mutable CommentScan comment_;
};

Finding Make(Severity severity, FindingKind kind, std::uint64_t offset, std::size_t key = 0) {
    Finding finding;
    finding.severity = severity;
    finding.kind = kind;
    finding.offset = offset;
    finding.key = key;
    return finding;
}

// strtbl's own outcome on the same bytes, fed as strtbl feeds them. A
// missing key is placed at the end, where it would be added; in a UTF-16
// file at the start, beside the note that says why no key is seen.
void AddFailure(std::string_view text, bool utf16, std::vector<Finding>& findings) {
    Conversion conversion(text.size());
    for (std::size_t at = 0; at < text.size(); at += kSourceChunkBytes) {
        if (conversion.Feed(text.substr(at, kSourceChunkBytes))) break;
    }
    Outcome outcome = conversion.Finish();
    if (outcome.Succeeded()) return;
    const std::uint64_t missingAt = utf16 ? 0 : text.size();
    Finding finding = Make(Severity::Error, FindingKind::Failure,
                           outcome.offset == Outcome::kNoOffset ? missingAt : outcome.offset, outcome.keyIndex);
    finding.failure = std::move(outcome);
    findings.push_back(std::move(finding));
}

// The quote marks other than ASCII's " in `stretch`, each once, in the order
// first seen: read as UTF-8 where the stretch is UTF-8, else as Shift_JIS
// character by character, so that a trail byte is never taken for a lead.
std::vector<QuoteMark> ForeignQuotes(std::string_view stretch) {
    struct Form {
        QuoteMark mark;
        std::string_view utf8;
        std::string_view shiftJis;
    };
    // Code page 932 holds U+FF02 twice: FA 57, which Windows writes, and the
    // NEC-selected EE FC, which other converters write; both read as it.
    static constexpr std::array<Form, 4> kForms = {{{QuoteMark::LeftDouble, "\xe2\x80\x9c", "\x81\x67"},
                                                    {QuoteMark::RightDouble, "\xe2\x80\x9d", "\x81\x68"},
                                                    {QuoteMark::FullWidth, "\xef\xbc\x82", "\xfa\x57"},
                                                    {QuoteMark::FullWidth, "\xef\xbc\x82", "\xee\xfc"}}};
    const TextEncoding encoding =
        FirstInvalidByte(stretch, TextEncoding::Utf8) == kNone ? TextEncoding::Utf8 : TextEncoding::ShiftJis;
    std::vector<QuoteMark> seen;
    for (std::size_t at = 0; at < stretch.size();) {
        const std::size_t length = std::max<std::size_t>(CharacterLength(stretch, at, encoding), 1);
        const std::string_view character = stretch.substr(at, length);
        for (const Form& form : kForms) {
            if (character != (encoding == TextEncoding::Utf8 ? form.utf8 : form.shiftJis)) continue;
            if (std::find(seen.begin(), seen.end(), form.mark) == seen.end()) seen.push_back(form.mark);
        }
        at += length;
    }
    return seen;
}

void AddKeyWarnings(const SourceView& source, std::vector<Finding>& findings) {
    const std::string_view text = source.Text();
    for (std::size_t key = 0; key < kEntryCount; ++key) {
        const Entry& entry = source.EntryOf(key);
        if (entry.start == kNone) continue;
        const std::size_t size = EntryKeys[key].size();

        // Another key's name between this key and its opening quote: that
        // quote is the other key's, and so is the value.
        if (entry.open != kNone && !source.AloneOnLine(entry.start, size)) {
            std::size_t last = kNone;
            std::size_t lastKey = 0;
            for (std::size_t other = 0; other < kEntryCount; ++other) {
                if (other == key) continue;
                const std::string_view name = EntryKeys[other];
                const std::size_t found = text.substr(0, entry.open).rfind(name);
                if (found == std::string_view::npos || found < entry.start + size) continue;
                if (last == kNone || found > last) {
                    last = found;
                    lastKey = other;
                }
            }
            // Message1 before Message2 without quotes of its own is strtbl's error already.
            if (last != kNone && !(key == kMessage1Key && lastKey == kMessage2Key)) {
                Finding finding = Make(Severity::Warning, FindingKind::TakesAnotherKeysValue, entry.start, key);
                finding.otherKey = lastKey;
                finding.other = last;
                // Quotes of another kind, typed where the key's own should stand.
                const std::size_t from = entry.start + size;
                const std::size_t to = std::min(entry.open, text.find('\n', from));
                finding.quotes = ForeignQuotes(text.substr(from, to - from));
                findings.push_back(finding);
            }
        }

        // An entry inside a word or a comment is rarely the one meant: the
        // next occurrence that is neither, outside values, probably is.
        std::size_t meant = kNone;
        const bool inComment = source.InComment(entry.start);
        if ((inComment || source.InsideWord(entry.start, size)) && !source.InsideValue(entry.start)) {
            for (std::size_t at = text.find(EntryKeys[key], entry.start + 1); at != kNone;
                 at = text.find(EntryKeys[key], at + 1)) {
                if (!source.InComment(at) && !source.InsideWord(at, size) && !source.InsideValue(at)) {
                    meant = at;
                    break;
                }
            }
            Finding finding =
                Make(Severity::Warning, inComment ? FindingKind::KeyInComment : FindingKind::KeyInsideWord, entry.start,
                     key);
            if (meant != kNone) finding.other = meant;
            findings.push_back(finding);
        }

        // The key again, outside values: only its first occurrence counts.
        // A bare Message2 after the entries is strtbl-dump's, there to bound
        // Message1; the occurrence named as meant above is told there.
        Finding again = Make(Severity::Warning, FindingKind::KeyAgain, kNone, key);
        again.count = 0;
        again.other = entry.start;
        for (std::size_t at = text.find(EntryKeys[key], entry.start + 1); at != kNone;
             at = text.find(EntryKeys[key], at + 1)) {
            if (at == meant || source.InsideValue(at)) continue;
            if (key == kMessage2Key && source.AloneOnLine(at, size)) continue;
            if (again.count++ == 0) again.offset = at;
        }
        if (again.count > 0) findings.push_back(again);
    }
}

// The place where a value that lost its closing quote shows it: the first
// occurrence of another key inside it (that key's entry, which the value
// took), or a line inside it that starts, after blanks, with a key's name,
// as the next entry would. Whichever comes first; none for a value that
// reads as one. Message1 runs into Message2 only as strtbl's error.
struct Overrun {
    std::size_t at = kNone;
    std::size_t key = kEntryCount;
    bool intoLine = false;
};

Overrun OverrunOf(const SourceView& source, std::size_t key) {
    const std::string_view text = source.Text();
    const Entry& entry = source.EntryOf(key);
    Overrun overrun;
    const auto consider = [&](std::size_t at, std::size_t named, bool intoLine) {
        if ((key == kMessage1Key && named == kMessage2Key) || at >= overrun.at) return;
        overrun = {at, named, intoLine};
    };
    for (std::size_t other = 0; other < kEntryCount; ++other) {
        const std::size_t start = source.EntryOf(other).start;
        if (other != key && entry.open < start && start < entry.close) consider(start, other, false);
    }
    // Lines are read only up to the overrun found so far.
    for (std::size_t newline = text.find('\n', entry.open); newline < std::min(entry.close, overrun.at);
         newline = text.find('\n', newline + 1)) {
        std::size_t at = newline + 1;
        // Blanks, the ideographic space of a Japanese editor's indent included.
        const std::string_view wideSpace = source.Encoding() == TextEncoding::ShiftJis ? "\x81\x40" : "\xe3\x80\x80";
        for (;;) {
            if (at < entry.close && (text[at] == ' ' || text[at] == '\t')) {
                ++at;
            } else if (text.compare(at, wideSpace.size(), wideSpace) == 0 && at + wideSpace.size() <= entry.close) {
                at += wideSpace.size();
            } else {
                break;
            }
        }
        for (std::size_t named = 0; named < kEntryCount; ++named) {
            const std::size_t size = EntryKeys[named].size();
            if (text.compare(at, size, EntryKeys[named]) != 0) continue;
            // A longer word (Copyright2026) is no entry's start.
            if (at + size < text.size() && IsWordCharacter(text, at + size, source.Encoding())) continue;
            consider(at, named, source.EntryOf(named).start != at);
        }
    }
    return overrun;
}

void AddValueWarnings(const SourceView& source, std::vector<Finding>& findings) {
    const std::string_view text = source.Text();
    for (std::size_t key = 0; key < kEntryCount; ++key) {
        const Entry& entry = source.EntryOf(key);
        // Each value once, under its first key.
        if (!entry.HasValue() || source.OwnerOf(entry.open) != key) continue;
        const std::string_view value = text.substr(entry.open + 1, entry.close - entry.open - 1);
        // A value that runs over the next entry is told at its own opening
        // quote, with the quote it ended at; the key name it holds there is
        // that finding's, not one of its own.
        const Overrun overrun = OverrunOf(source, key);
        if (overrun.at != kNone) {
            Finding finding = Make(Severity::Warning, FindingKind::ClosingQuoteMissing, entry.open, key);
            finding.otherKey = overrun.key;
            finding.other = entry.close;
            finding.intoLine = overrun.intoLine;
            findings.push_back(finding);
        }
        for (std::size_t named = 0; named < kEntryCount; ++named) {
            if (key == kMessage1Key && named == kMessage2Key) continue;  // strtbl's error already
            if (named == overrun.key) continue;
            const std::size_t at = value.find(EntryKeys[named]);
            if (at == std::string_view::npos) continue;
            Finding finding = Make(Severity::Warning, FindingKind::KeyInValue, entry.open + 1 + at, key);
            finding.otherKey = named;
            findings.push_back(finding);
        }
        Finding loneCr = Make(Severity::Warning, FindingKind::LoneCrInValue, kNone, key);
        loneCr.count = 0;
        for (std::size_t at = value.find('\r'); at != std::string_view::npos; at = value.find('\r', at + 1)) {
            if (at + 1 < value.size() && value[at + 1] == '\n') continue;
            if (loneCr.count++ == 0) loneCr.offset = entry.open + 1 + at;
        }
        if (loneCr.count > 0) findings.push_back(loneCr);
    }
}

bool IsAscii(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void AddEncodingNotes(const SourceView& source, const CheckOptions& options, std::vector<Finding>& findings) {
    const std::string_view text = source.Text();
    std::size_t utf8Key = kEntryCount;  // the first value of characters beyond ASCII that is UTF-8
    std::size_t otherKey = kEntryCount;  // the first that is not UTF-8
    std::size_t otherAt = kNone;
    for (std::size_t key = 0; key < kEntryCount; ++key) {
        const Entry& entry = source.EntryOf(key);
        if (!entry.HasValue() || source.OwnerOf(entry.open) != key) continue;
        const std::string_view value = text.substr(entry.open + 1, entry.close - entry.open - 1);
        if (options.encoding) {
            const std::size_t invalid = FirstInvalidByte(value, *options.encoding);
            if (invalid == kNone) continue;
            Finding finding = Make(Severity::Note, FindingKind::NotValidText, entry.open + 1 + invalid, key);
            finding.encoding = *options.encoding;
            findings.push_back(finding);
            continue;
        }
        const std::size_t invalid = FirstInvalidByte(value, TextEncoding::Utf8);
        if (invalid == kNone && !IsAscii(value) && utf8Key == kEntryCount) utf8Key = key;
        if (invalid != kNone && otherKey == kEntryCount) {
            otherKey = key;
            otherAt = entry.open + 1 + invalid;
        }
    }
    if (utf8Key != kEntryCount && otherKey != kEntryCount) {
        Finding finding = Make(Severity::Note, FindingKind::MixedEncodings, otherAt, otherKey);
        finding.otherKey = utf8Key;
        findings.push_back(finding);
    }
}

// UTF-16 as Notepad and others save it: a byte-order mark of either order,
// or text whose every other byte is mostly zero.
bool LooksLikeUtf16(std::string_view text) {
    if (text.size() >= 2 && ((text[0] == '\xff' && text[1] == '\xfe') || (text[0] == '\xfe' && text[1] == '\xff'))) {
        return true;
    }
    const std::size_t sample = std::min<std::size_t>(text.size(), 4096) & ~std::size_t{1};
    if (sample < 4) return false;
    std::size_t zeros[2] = {0, 0};
    for (std::size_t at = 0; at < sample; ++at) zeros[at & 1] += text[at] == '\0';
    const std::size_t units = sample / 2;
    return (zeros[1] * 4 >= units * 3 && zeros[0] == 0) || (zeros[0] * 4 >= units * 3 && zeros[1] == 0);
}

void AddFileNotes(std::string_view text, bool utf16, std::vector<Finding>& findings) {
    if (text.empty()) {
        findings.push_back(Make(Severity::Note, FindingKind::EmptyFile, 0));
        return;
    }
    if (text.substr(0, 3) == "\xef\xbb\xbf") findings.push_back(Make(Severity::Note, FindingKind::ByteOrderMark, 0));
    if (utf16) findings.push_back(Make(Severity::Note, FindingKind::Utf16File, 0));
    EntryValues values;
    if (ParseStringTable(text, values)) findings.push_back(Make(Severity::Note, FindingKind::StringTableFile, 0));
}

// Line and column of every offset the findings name, in one pass over the text.
void Place(std::string_view text, TextEncoding encoding, ColumnUnit unit, std::vector<Finding>& findings) {
    std::vector<std::uint64_t> offsets;
    for (const Finding& finding : findings) {
        offsets.push_back(finding.offset);
        if (finding.other) offsets.push_back(*finding.other);
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    std::vector<TextPlace> places(offsets.size());
    TextPlacer placer(text, encoding, unit);
    for (std::size_t i = 0; i < offsets.size(); ++i) places[i] = placer.PlaceOf(offsets[i]);
    const auto placeOf = [&](std::uint64_t offset) {
        return places[static_cast<std::size_t>(std::lower_bound(offsets.begin(), offsets.end(), offset) -
                                               offsets.begin())];
    };
    for (Finding& finding : findings) {
        finding.place = placeOf(finding.offset);
        if (finding.other) finding.otherPlace = placeOf(*finding.other);
    }
}

}  // namespace

std::vector<Finding> CheckSource(std::string_view text, const CheckOptions& options) {
    std::vector<Finding> findings;
    const bool utf16 = LooksLikeUtf16(text);
    AddFailure(text, utf16, findings);
    AddFileNotes(text, utf16, findings);
    const TextEncoding encoding = options.encoding ? *options.encoding : GuessEncoding({text});
    const SourceView source(text, encoding);
    AddKeyWarnings(source, findings);
    AddValueWarnings(source, findings);
    AddEncodingNotes(source, options, findings);
    Place(text, encoding, options.columns, findings);
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.severity < b.severity;
    });
    return findings;
}

Outcome CheckFile(const std::string& path, const CheckOptions& options, std::vector<Finding>& findings) {
    try {
        std::string text;
        const LoadResult loaded = ReadInChunks(path, kMaxSourceBytes, kSourceChunkBytes, [&](std::string_view chunk) {
            text.append(chunk);
            return true;
        });
        if (loaded != LoadResult::Loaded) return OutcomeOf(loaded, path);
        findings = CheckSource(text, options);
    } catch (const std::exception& error) {
        return FailureOf(error, path);
    }
    return Outcome{};
}

}  // namespace strtbl
