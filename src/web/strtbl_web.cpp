// The browser page's binding: a thin adapter from script calls to the outcome floor and the texts.
//
// Everything a task of the page keeps lives in one `Session`, which the
// script creates and frees. The script hands bytes over through the
// session's buffer and reads each answer from its result: a table's parts, a
// source text, the first bytes of a value, a name, or a message's bytes.
// Rules stay here and below: the key list, the outcomes' names, the framing
// of a table and the names of files are all asked for, never copied.
//
// Running out of memory is an exception like any other here (the module is
// built with exceptions): each entry point catches it and reports the
// outcome NotRead or NotWritten, so that the page stays usable.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/findings.h"
#include "dump/table_framing.h"
#include "outcome/conversion.h"
#include "outcome/dump.h"
#include "outcome/outcome.h"
#include "output/output_path.h"
#include "output/string_table.h"
#include "platform/path_rules.h"
#include "scan/entry_keys.h"
#include "texts/findings_text.h"
#include "texts/messages.h"

namespace strtbl::web {
namespace {

// The largest source whose findings the page shows: it is held a second
// time while it is converted.
constexpr std::size_t kCheckedSourceBytes = std::size_t{16} << 20;

// The values the page holds: those of the last conversion, held as the
// scanner captured them (a value several keys share is held once), or a
// table's, or an edit's, each in a string of its own.
class HeldValues {
public:
    void TakeScanned(ScannedValues&& scanned) {
        scanned_ = std::move(scanned);
        own_ = {};
        isOwn_ = {};
    }
    void TakeOwn(EntryValues&& values) {
        scanned_ = {};
        own_ = std::move(values);
        isOwn_.fill(true);
    }
    void Set(std::size_t key, std::string&& value) {
        own_[key] = std::move(value);
        isOwn_[key] = true;
    }
    void Append(std::size_t key, std::string_view bytes) { own_[key] += bytes; }

    std::uint64_t Size(std::size_t key) const { return isOwn_[key] ? own_[key].size() : scanned_[key].Size(); }
    std::vector<std::string_view> PiecesOf(std::size_t key) const {
        return isOwn_[key] ? std::vector<std::string_view>{own_[key]} : scanned_[key].Pieces();
    }
    RecordPieces Pieces() const {
        RecordPieces pieces;
        for (std::size_t key = 0; key < kEntryCount; ++key) pieces[key] = PiecesOf(key);
        return pieces;
    }
    // The first `count` bytes of a value, joined.
    void Head(std::size_t key, std::size_t count, std::string& out) const {
        out.clear();
        const std::vector<std::string_view> pieces = PiecesOf(key);
        for (const std::string_view piece : pieces) {
            if (out.size() >= count) break;
            out.append(piece.substr(0, count - out.size()));
        }
    }
    EntryValues Flat() const {
        EntryValues flat;
        for (std::size_t key = 0; key < kEntryCount; ++key) Head(key, static_cast<std::size_t>(-1), flat[key]);
        return flat;
    }

private:
    ScannedValues scanned_;
    EntryValues own_;
    std::array<bool, kEntryCount> isOwn_{};
};

struct Session {
    std::string buffer;
    std::string taskName;  // the file the task is about, as its messages name it
    std::string result;
    RenderedMessage message;
    Outcome outcome;
    std::optional<Conversion> conversion;
    std::optional<PlaceCounter> place;
    TableOutline outline;
    std::optional<TableFraming> framing;
    HeldValues values;
    // The source as it is converted, kept for strtbl-check's findings when
    // it is small enough to hold twice; and those findings.
    bool checking = false;
    std::string checkedSource;
    std::vector<Finding> findings;
    RecordLengths lengths{};
    std::vector<std::string_view> parts;

    std::string_view Bytes(std::size_t count) const { return std::string_view(buffer.data(), count); }
    // Ends a task with `outcome`, its message rendered for the page to show.
    int End(Outcome ended) {
        outcome = std::move(ended);
        message = Render(outcome);
        return static_cast<int>(outcome.kind);
    }
    // A feed's answer: 1 or 0 as `feed` says, or -1 when memory ran out (the
    // task's outcome is then NotRead).
    template <typename Feed>
    int Feeding(const Feed& feed) {
        try {
            return feed() ? 1 : 0;
        } catch (const std::exception&) {
            OutOfMemory(OutcomeKind::NotRead);
            return -1;
        }
    }
    int OutOfMemory(OutcomeKind kind) {
        conversion.reset();
        framing.reset();
        place.reset();
        parts.clear();
        try {
            return End(Outcome{kind, taskName});
        } catch (const std::exception&) {
            return static_cast<int>(kind);  // not even the message's few bytes: the page says it in its own words
        }
    }
};

}  // namespace
}  // namespace strtbl::web

using strtbl::Finding;
using strtbl::FindingKind;
using strtbl::Language;
using strtbl::Outcome;
using strtbl::OutcomeKind;
using strtbl::web::Session;

extern "C" {

// ---- The session and its buffers ------------------------------------------

EMSCRIPTEN_KEEPALIVE Session* strtbl_web_create() {
    try {
        return new Session();
    } catch (const std::exception&) {
        return nullptr;
    }
}

EMSCRIPTEN_KEEPALIVE void strtbl_web_free(Session* session) { delete session; }

// Room for `capacity` bytes from the script; null without the memory.
EMSCRIPTEN_KEEPALIVE char* strtbl_web_buffer(Session* session, std::size_t capacity) {
    try {
        if (session->buffer.size() < capacity) session->buffer.resize(capacity);
        return session->buffer.data();
    } catch (const std::exception&) {
        return nullptr;
    }
}

EMSCRIPTEN_KEEPALIVE const char* strtbl_web_result(Session* session) { return session->result.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t strtbl_web_result_size(Session* session) { return session->result.size(); }

// ---- What the script asks instead of copying ------------------------------

EMSCRIPTEN_KEEPALIVE int strtbl_web_key_count() { return static_cast<int>(strtbl::kEntryCount); }
// A key's name, in table order: NUL-terminated ASCII.
EMSCRIPTEN_KEEPALIVE const char* strtbl_web_key_name(int key) {
    return strtbl::EntryKeys[static_cast<std::size_t>(key)].data();
}

EMSCRIPTEN_KEEPALIVE int strtbl_web_outcome_count() { return static_cast<int>(strtbl::kOutcomeKindCount); }
// An outcome's name, as the binding's calls return its number: NUL-terminated ASCII.
EMSCRIPTEN_KEEPALIVE const char* strtbl_web_outcome_name(int kind) {
    return strtbl::NameOf(static_cast<OutcomeKind>(kind)).data();
}

// The name of the table for a source named by the buffer's `count` bytes
// (UTF-8, no folder), as the result.
EMSCRIPTEN_KEEPALIVE void strtbl_web_table_name(Session* session, std::size_t count) {
    session->result = strtbl::MakeOutputPath(session->Bytes(count), strtbl::PosixPathRules());
}

// The name of the source text for a table named so, as the result.
EMSCRIPTEN_KEEPALIVE void strtbl_web_source_name(Session* session, std::size_t count) {
    session->result = strtbl::SourceNameFor(session->Bytes(count));
}

// 1 when a file named so is meant to be a table.
EMSCRIPTEN_KEEPALIVE int strtbl_web_names_a_table(Session* session, std::size_t count) {
    return strtbl::NamesATable(session->Bytes(count)) ? 1 : 0;
}

// The last task's message: its bytes as the result, and where its argument
// (a name in UTF-8, inside Shift_JIS text) lies in them.
EMSCRIPTEN_KEEPALIVE void strtbl_web_message(Session* session) { session->result = session->message.bytes; }
// The last task's outcome, as its call returned it.
EMSCRIPTEN_KEEPALIVE int strtbl_web_outcome(Session* session) { return static_cast<int>(session->outcome.kind); }
EMSCRIPTEN_KEEPALIVE std::size_t strtbl_web_message_argument_start(Session* session) {
    return session->message.argumentStart;
}
EMSCRIPTEN_KEEPALIVE std::size_t strtbl_web_message_argument_size(Session* session) {
    return session->message.argumentSize;
}

// ---- Telling a table from its length fields -------------------------------

EMSCRIPTEN_KEEPALIVE void strtbl_web_outline_begin(Session* session) { session->outline = {}; }

// Where the next length field of a file of `fileSize` bytes stands, or -1
// once there is none to read: eight are read, or the next does not fit.
EMSCRIPTEN_KEEPALIVE double strtbl_web_outline_next(Session* session, double fileSize) {
    const strtbl::TableOutline& outline = session->outline;
    if (outline.AllLengthsRead() || static_cast<double>(outline.NextField()) + 4 > fileSize) return -1;
    return static_cast<double>(outline.NextField());
}

// Takes the buffer's first four bytes as the field at the place just given.
EMSCRIPTEN_KEEPALIVE void strtbl_web_outline_take(Session* session) {
    session->outline.TakeLength(reinterpret_cast<const unsigned char*>(session->buffer.data()));
}

// 1 when the eight records fill a file of `fileSize` bytes exactly.
EMSCRIPTEN_KEEPALIVE int strtbl_web_outline_is_table(Session* session, double fileSize) {
    return session->outline.FillsExactly(static_cast<std::uint64_t>(fileSize)) ? 1 : 0;
}

// ---- Converting a source --------------------------------------------------

// Begins with the source's size and its name (the buffer's `nameBytes`):
// Done, or NotRead for a source larger than strtbl reads.
EMSCRIPTEN_KEEPALIVE int strtbl_web_convert_begin(Session* session, double sourceBytes, std::size_t nameBytes) {
    try {
        session->conversion.reset();
        session->place.reset();
        session->values = {};
        session->findings.clear();
        session->checkedSource.clear();
        session->checking = sourceBytes <= static_cast<double>(strtbl::web::kCheckedSourceBytes);
        if (session->checking) session->checkedSource.reserve(static_cast<std::size_t>(sourceBytes));
        session->taskName.assign(session->Bytes(nameBytes));
        session->conversion.emplace(static_cast<std::uint64_t>(sourceBytes));
        // A source too large is settled before its first byte.
        if (session->conversion->Feed({})) {
            Outcome refused = session->conversion->Finish();
            session->conversion.reset();
            refused.path = session->taskName;
            return session->End(std::move(refused));
        }
        return session->End(Outcome{});
    } catch (const std::exception&) {
        return session->OutOfMemory(OutcomeKind::NotRead);
    }
}

// Feeds the buffer's `count` bytes: 1 once the outcome is settled (the rest
// of the source cannot change it), 0 to go on, -1 when memory ran out (the
// outcome is then NotRead). A source that is checked is read to its end.
EMSCRIPTEN_KEEPALIVE int strtbl_web_convert_feed(Session* session, std::size_t count) {
    return session->Feeding([&] {
        if (session->checking) session->checkedSource.append(session->Bytes(count));
        return session->conversion->Feed(session->Bytes(count)) && !session->checking;
    });
}

// The conversion's outcome. On Done the values are the session's, for the
// table's parts and for showing; otherwise the message says why.
EMSCRIPTEN_KEEPALIVE int strtbl_web_convert_finish(Session* session) {
    try {
        Outcome outcome = session->conversion->Finish();
        if (outcome.kind == OutcomeKind::NotRead) outcome.path = session->taskName;
        if (outcome.Succeeded()) {
            session->values.TakeScanned(session->conversion->TakeValues());
        }
        session->conversion.reset();
        return session->End(std::move(outcome));
    } catch (const std::exception&) {
        return session->OutOfMemory(OutcomeKind::NotRead);
    }
}

// ---- strtbl-check's findings on the source just converted -------------------

// Checks the source the last conversion was fed: the number of findings, 0
// for a source too large to have been kept, -1 when memory ran out.
EMSCRIPTEN_KEEPALIVE int strtbl_web_check(Session* session) {
    try {
        if (session->checking) session->findings = strtbl::CheckSource(session->checkedSource);
        session->checkedSource = {};
        session->checking = false;
        return static_cast<int>(session->findings.size());
    } catch (const std::exception&) {
        session->findings.clear();
        session->checkedSource = {};
        return -1;
    }
}

// Finding `index`: its severity's word ("error", "warning" or "note") as the
// result, the key whose entry or value it concerns (-1 for the whole file),
// its line and column, and its text in the page's language (`japanese`), in
// UTF-8, as the result.
EMSCRIPTEN_KEEPALIVE void strtbl_web_finding_severity(Session* session, int index) {
    session->result = strtbl::SeverityWord(session->findings[static_cast<std::size_t>(index)].severity);
}
EMSCRIPTEN_KEEPALIVE int strtbl_web_finding_key(Session* session, int index) {
    const Finding& finding = session->findings[static_cast<std::size_t>(index)];
    switch (finding.kind) {
        case FindingKind::Failure: return static_cast<int>(finding.failure.keyIndex);
        case FindingKind::ByteOrderMark:
        case FindingKind::Utf16File:
        case FindingKind::StringTableFile:
        case FindingKind::EmptyFile: return -1;
        default: return static_cast<int>(finding.key);
    }
}
EMSCRIPTEN_KEEPALIVE double strtbl_web_finding_line(Session* session, int index) {
    return static_cast<double>(session->findings[static_cast<std::size_t>(index)].place.line);
}
EMSCRIPTEN_KEEPALIVE double strtbl_web_finding_column(Session* session, int index) {
    return static_cast<double>(session->findings[static_cast<std::size_t>(index)].place.column);
}
EMSCRIPTEN_KEEPALIVE int strtbl_web_finding_text(Session* session, int index, int japanese) {
    try {
        session->result = strtbl::FindingText(session->findings[static_cast<std::size_t>(index)],
                                              japanese != 0 ? Language::Japanese : Language::English);
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

// The last fault's key, an index in table order, and its offset in the
// source: -1 where it has no place (a missing key).
EMSCRIPTEN_KEEPALIVE int strtbl_web_fault_key(Session* session) { return static_cast<int>(session->outcome.keyIndex); }
EMSCRIPTEN_KEEPALIVE double strtbl_web_fault_offset(Session* session) {
    const std::uint64_t offset = session->outcome.offset;
    return offset == Outcome::kNoOffset ? -1.0 : static_cast<double>(offset);
}

// The fault's line and column: begin, feed the source again from its start
// until a feed returns 0, then read them.
EMSCRIPTEN_KEEPALIVE void strtbl_web_place_begin(Session* session) { session->place.emplace(session->outcome.offset); }
EMSCRIPTEN_KEEPALIVE int strtbl_web_place_feed(Session* session, std::size_t count) {
    return session->place->Feed(session->Bytes(count)) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE double strtbl_web_place_line(Session* session) {
    return static_cast<double>(session->place->Place().line);
}
EMSCRIPTEN_KEEPALIVE double strtbl_web_place_column(Session* session) {
    return static_cast<double>(session->place->Place().column);
}

// ---- Reading a table ------------------------------------------------------

// Begins a table named by the buffer's `nameBytes`.
EMSCRIPTEN_KEEPALIVE void strtbl_web_inspect_begin(Session* session, std::size_t nameBytes) {
    session->values = {};
    session->taskName.assign(session->Bytes(nameBytes));
    session->framing.emplace();
}

// Feeds the buffer's `count` bytes of the table: 1 to go on, 0 once they are
// no table (the rest need not come), -1 when memory ran out.
EMSCRIPTEN_KEEPALIVE int strtbl_web_inspect_feed(Session* session, std::size_t count) {
    return session->Feeding([&] { return session->framing->Feed(session->Bytes(count)); });
}

// The table's outcome: Done with its values the session's, or MalformedTable.
EMSCRIPTEN_KEEPALIVE int strtbl_web_inspect_finish(Session* session) {
    try {
        strtbl::EntryValues values;
        Outcome outcome = strtbl::ReadTable(*session->framing, values);
        session->framing.reset();
        outcome.path = session->taskName;
        if (outcome.Succeeded()) session->values.TakeOwn(std::move(values));
        return session->End(std::move(outcome));
    } catch (const std::exception&) {
        return session->OutOfMemory(OutcomeKind::NotRead);
    }
}

// ---- The values in hand ---------------------------------------------------

EMSCRIPTEN_KEEPALIVE double strtbl_web_value_size(Session* session, int key) {
    return static_cast<double>(session->values.Size(static_cast<std::size_t>(key)));
}

// A value's first `count` bytes (all of it, where it is shorter), as the
// result; 0 when memory ran out.
EMSCRIPTEN_KEEPALIVE int strtbl_web_value(Session* session, int key, double count) {
    try {
        const double size = strtbl_web_value_size(session, key);
        session->values.Head(static_cast<std::size_t>(key), static_cast<std::size_t>(std::min(count, size)),
                             session->result);
        return 1;
    } catch (const std::exception&) {
        session->result.clear();
        return 0;
    }
}

// Replaces a value with the buffer's `count` bytes, or with `append` adds
// them to the value it replaced before: a file's bytes come a slice at a
// time. 0 when memory ran out.
EMSCRIPTEN_KEEPALIVE int strtbl_web_set_value(Session* session, int key, std::size_t count, int append) {
    try {
        if (append) {
            session->values.Append(static_cast<std::size_t>(key), session->Bytes(count));
        } else {
            session->values.Set(static_cast<std::size_t>(key), std::string(session->Bytes(count)));
        }
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

// The table of the values in hand, as parts the script reads one by one
// (each record's length field, then its value's pieces); a value that
// several keys share is the same parts each time. Done, or NotWritten.
EMSCRIPTEN_KEEPALIVE int strtbl_web_make_table(Session* session) {
    try {
        session->parts.clear();
        // The parts point into the values' own bytes: the pieces' list is the
        // only thing made.
        if (!strtbl::TableParts(session->values.Pieces(), session->lengths, session->parts)) {
            return session->End(Outcome{OutcomeKind::NotWritten});
        }
        return session->End(Outcome{});
    } catch (const std::exception&) {
        return session->OutOfMemory(OutcomeKind::NotWritten);
    }
}
EMSCRIPTEN_KEEPALIVE std::size_t strtbl_web_table_part_count(Session* session) { return session->parts.size(); }
EMSCRIPTEN_KEEPALIVE const char* strtbl_web_table_part(Session* session, std::size_t index) {
    return session->parts[index].data();
}
EMSCRIPTEN_KEEPALIVE std::size_t strtbl_web_table_part_size(Session* session, std::size_t index) {
    return session->parts[index].size();
}

// The source text strtbl-dump gives for the values in hand, as the result,
// or its refusal naming the buffer's `nameBytes`; NotRead when memory ran out.
EMSCRIPTEN_KEEPALIVE int strtbl_web_make_source(Session* session, std::size_t nameBytes) {
    try {
        session->taskName.assign(session->Bytes(nameBytes));
        std::string source;
        Outcome outcome = strtbl::MakeSource(session->values.Flat(), source);
        if (outcome.Succeeded()) session->result.swap(source);
        outcome.path = session->taskName;
        return session->End(std::move(outcome));
    } catch (const std::exception&) {
        session->result.clear();
        return session->OutOfMemory(OutcomeKind::NotRead);
    }
}

}  // extern "C"
