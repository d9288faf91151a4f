// What strtbl-check finds in a source text: strtbl's failures, and what it takes silently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outcome/columns.h"
#include "outcome/outcome.h"
#include "outcome/readable.h"

namespace strtbl {

enum class Severity { Error, Warning, Note };

// A quote mark that is not ASCII's ", which strtbl does not take for one:
// what a word processor or a Japanese input method types instead.
enum class QuoteMark {
    LeftDouble,  // U+201C, Shift_JIS 81 67
    RightDouble,  // U+201D, Shift_JIS 81 68
    FullWidth,  // U+FF02, Shift_JIS (code page 932) FA 57, or its NEC-selected EE FC
};

enum class FindingKind {
    // An error: the conversion fails, as `failure` says (its kind and key).
    Failure,
    // Warnings: the source converts, but not as it reads.
    TakesAnotherKeysValue,  // `key` has no quotes before the name of `otherKey` at `other`; `quotes` it has instead
    // The value of `key` probably lacks its closing quote: it runs over the
    // entry of `otherKey` (or, with `intoLine`, over a line end into a line
    // that starts with that key's name) and ends at the quote at `other`.
    ClosingQuoteMissing,
    KeyInsideWord,  // `key`'s entry is inside a longer word; `other`: the entry probably meant
    KeyInComment,  // `key`'s entry stands after //, # or ; on its line; `other` likewise
    KeyAgain,  // `key` stands again, where only its entry at `other` counts; `count` times in all
    KeyInValue,  // the value of `key` holds the name of `otherKey`
    LoneCrInValue,  // the value of `key` holds a CR with no LF after it; `count` such CRs
    // Notes: what the file is, and what its values are.
    ByteOrderMark,  // the file starts with UTF-8's byte-order mark
    NotValidText,  // the value of `key` is not valid `encoding` from here on
    MixedEncodings,  // the value of `key` is not UTF-8, while that of `otherKey` is
    Utf16File,  // the file is UTF-16, which strtbl does not read
    StringTableFile,  // the file is a string table, not a source
    EmptyFile,
};

struct Finding {
    Severity severity = Severity::Error;
    FindingKind kind = FindingKind::Failure;
    // Where it is: a byte offset into the source and its line and column.
    std::uint64_t offset = 0;
    TextPlace place;
    std::size_t key = 0;
    std::size_t otherKey = 0;
    // A second place the text names; absent where there is none.
    std::optional<std::uint64_t> other;
    std::optional<TextPlace> otherPlace;
    std::uint64_t count = 1;
    TextEncoding encoding = TextEncoding::ShiftJis;
    // ClosingQuoteMissing: the value runs into a line that starts with a key
    // name, not over the first occurrence of that key.
    bool intoLine = false;
    // TakesAnotherKeysValue: the quote marks of other kinds on the key's line
    // before the quote strtbl took, each once, in the order first seen.
    std::vector<QuoteMark> quotes;
    Outcome failure;  // Failure only
};

struct CheckOptions {
    // The encoding the values must be valid in; without it, values that mix
    // encodings are noted (UTF-8 when every value is UTF-8, else Shift_JIS).
    // The whole text is read in it where its characters matter (the bytes
    // beside a key, the display columns); without it, in the text's own:
    // UTF-8 when all of it is valid UTF-8, else Shift_JIS.
    std::optional<TextEncoding> encoding;
    // How the places' columns are counted (see ColumnUnit).
    ColumnUnit columns = ColumnUnit::Display;
};

// Every finding in `text`, a whole source, in the order of their places.
// Pure. There is an error exactly when strtbl fails on the same bytes, and
// then it is strtbl's failure. Allocation failure escapes as std::bad_alloc.
std::vector<Finding> CheckSource(std::string_view text, const CheckOptions& options = {});

// strtbl-check's work on one file: reads the source at `path` whole, as
// strtbl would read it, and checks it. NotOpened, NotRead or NoMemory (no
// memory for the file or its findings), naming `path`, when it cannot be
// checked; Done otherwise, with the findings in `findings`.
Outcome CheckFile(const std::string& path, const CheckOptions& options, std::vector<Finding>& findings);

}  // namespace strtbl
