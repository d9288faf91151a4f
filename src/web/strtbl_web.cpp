// The browser page's binding: the programs' scanner, writer, table parser, layout and texts, called from script.
//
// One page, one task at a time: the state below is the task's. The script
// hands bytes over through one buffer (`strtbl_web_buffer`) and reads each
// answer from the result (`strtbl_web_result`, `strtbl_web_result_size`):
// a table, a source text, a value, or a message's Shift_JIS bytes.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "dump/source_layout.h"
#include "input/read_in_chunks.h"
#include "output/output_path.h"
#include "output/string_table.h"
#include "platform/path_rules.h"
#include "platform/platform.h"
#include "run/conversion.h"
#include "scan/entries.h"
#include "scan/key_finder.h"
#include "texts/messages.h"

namespace strtbl::web {
namespace {

// What a task ended with, for the page's own words beside the program's text.
enum Outcome : int {
    kDone = 0,
    kKeyMissing = 1,
    kNoQuoteAfterKey = 2,
    kMatchingQuoteMissing = 3,
    kNotRead = 4,      // a source over the size strtbl reads
    kNotWritten = 5,   // no memory for the table
    kMalformedTable = 10,
    kQuoteInValue = 11,
    kCrLfInValue = 12,
    kKeysInEachOther = 13,
    kMessage2InMessage1 = 14,
    kNotReproducible = 15,
};

std::string buffer;
std::string result;
std::unique_ptr<EntryScanner> scanner;
std::int64_t fed = 0;
ScanOutcome fault;
EntryValues values;

// Where the argument stands in the message of the result: the page decodes
// it, a UTF-8 name, apart from the Shift_JIS text around it.
std::size_t messageArgumentStart = 0;
std::size_t messageArgumentSize = 0;

// The message as the program prints it: the fixed text, the argument where
// its placeholder stands.
void SetMessage(std::string_view text, std::string_view argument) {
    const MessageParts parts = PartsOf(Message{text, std::string(argument)});
    result.assign(parts.before);
    messageArgumentStart = result.size();
    messageArgumentSize = parts.argument.size();
    result.append(parts.argument);
    result.append(parts.after);
}

// The table writer with memory for a disk: the same records, byte for byte,
// that the program puts in its file.
platform::OutputFileSystem MemoryOutput(std::string& table) {
    return {&table,
            [](void*) { return std::string("page"); },
            [](void*, const std::string&) { return platform::OutputTarget::Replaceable; },
            [](void*, const std::string&, platform::PendingFile&) { return false; },
            [](void*, const std::string&, platform::PendingFile& file) {
                file.descriptor = 0;
                return platform::CreateResult::Created;
            },
            [](void*, const std::string&, platform::PendingFile&) {},
            [](void* context, platform::PendingFile&, const char* bytes, std::size_t count) {
                static_cast<std::string*>(context)->append(bytes, count);
                return true;
            },
            [](void*, platform::PendingFile& file) {
                file.descriptor = -1;
                return true;
            },
            [](void*, const std::string&) { return true; },
            [](void*, const platform::PendingFile&, const std::string&) { return platform::ReplaceResult::Replaced; },
            [](void* context, platform::PendingFile&) { static_cast<std::string*>(context)->clear(); },
            [](void*, const std::string&) {},
            [](void*) {}};
}

int WriteTable(const RecordPieces& records) {
    std::string table;
    if (WriteStringTable("page.DAT", records, MemoryOutput(table)) != WriteResult::Written) {
        SetMessage(kNotWrittenMessage, "");
        return kNotWritten;
    }
    result.swap(table);
    return kDone;
}

int OutcomeOf(ScanFault scanFault) {
    switch (scanFault) {
        case ScanFault::None: return kDone;
        case ScanFault::KeyMissing: return kKeyMissing;
        case ScanFault::NoQuoteAfterKey: return kNoQuoteAfterKey;
        case ScanFault::MatchingQuoteMissing: return kMatchingQuoteMissing;
    }
    return kMatchingQuoteMissing;
}

std::string_view Bytes(std::size_t count) { return std::string_view(buffer.data(), count); }

}  // namespace
}  // namespace strtbl::web

using namespace strtbl;
using namespace strtbl::web;

extern "C" {

// Room for `capacity` bytes from the script; null without the memory.
EMSCRIPTEN_KEEPALIVE char* strtbl_web_buffer(std::size_t capacity) {
    try {
        if (buffer.size() < capacity) buffer.resize(capacity);
        return buffer.data();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

EMSCRIPTEN_KEEPALIVE const char* strtbl_web_result() { return result.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t strtbl_web_result_size() { return result.size(); }

// The argument's place in the last message: its first byte and its size.
EMSCRIPTEN_KEEPALIVE std::size_t strtbl_web_message_argument_start() { return messageArgumentStart; }
EMSCRIPTEN_KEEPALIVE std::size_t strtbl_web_message_argument_size() { return messageArgumentSize; }

// The name of the table for a source named by the buffer's `count` bytes
// (UTF-8, no folder): the same stem, ".DAT".
EMSCRIPTEN_KEEPALIVE void strtbl_web_table_name(std::size_t count) {
    result = MakeOutputPath(std::string(Bytes(count)), PosixPathRules());
}

// A conversion: begin with the source's size, feed its chunks, finish.
// kNotRead (and the message, naming the buffer's `nameBytes`) for a source
// larger than strtbl reads.
EMSCRIPTEN_KEEPALIVE int strtbl_web_convert_begin(double sourceBytes, std::size_t nameBytes) {
    scanner.reset();
    fed = 0;
    fault = {};
    if (sourceBytes > static_cast<double>(kMaxSourceBytes)) {
        SetMessage(kNotReadMessage, Bytes(nameBytes));
        return kNotRead;
    }
    try {
        scanner = std::make_unique<EntryScanner>();
    } catch (const std::bad_alloc&) {
        SetMessage(kNotReadMessage, Bytes(nameBytes));
        return kNotRead;
    }
    return kDone;
}

// 1 once the outcome is settled (the rest of the source cannot change it),
// 0 to go on, -1 when memory ran out.
EMSCRIPTEN_KEEPALIVE int strtbl_web_convert_feed(std::size_t count) {
    try {
        scanner->Feed(Bytes(count));
        fed += static_cast<std::int64_t>(count);
        return scanner->Settled() ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// The table as the result, or the scan's message; the outcome.
EMSCRIPTEN_KEEPALIVE int strtbl_web_convert_finish() {
    try {
        ScannedValues scanned;
        fault = scanner->Finish(scanned);
        if (!fault.Succeeded()) {
            scanner.reset();
            SetMessage(ScanFaultMessage(fault), "");
            return OutcomeOf(fault.fault);
        }
        const RecordPieces records = PiecesOf(scanned);
        // The values stay for the page to show and edit.
        for (std::size_t key = 0; key < kEntryCount; ++key) values[key] = scanned[key].ToString();
        scanner.reset();
        return WriteTable(records);
    } catch (const std::bad_alloc&) {
        scanner.reset();
        SetMessage(kNotWrittenMessage, "");
        return kNotWritten;
    }
}

// The key of the last fault, for the page's words: an index in table order.
EMSCRIPTEN_KEEPALIVE int strtbl_web_fault_key() { return static_cast<int>(fault.keyIndex); }

// Where the last fault lies, as the scanner found it: a byte offset into
// the source, or -1 when it has no place (a missing key).
EMSCRIPTEN_KEEPALIVE double strtbl_web_fault_offset() {
    return fault.offset == ScanOutcome::kNoOffset ? -1.0 : static_cast<double>(fault.offset);
}

// A whole table in the buffer: its eight values kept, or kMalformedTable
// with strtbl-dump's message naming `nameBytes` of the buffer after it.
EMSCRIPTEN_KEEPALIVE int strtbl_web_inspect(std::size_t count, std::size_t nameBytes) {
    const std::string_view table = Bytes(count);
    EntryValues parsed;
    if (!ParseStringTable(table, parsed)) {
        SetMessage(kMalformedTableMessage, std::string_view(buffer.data() + count, nameBytes));
        return kMalformedTable;
    }
    values = std::move(parsed);
    return kDone;
}

// One value of the table in hand, as the result.
EMSCRIPTEN_KEEPALIVE void strtbl_web_value(int key) { result = values[static_cast<std::size_t>(key)]; }

// Replaces one value with the buffer's `count` bytes.
EMSCRIPTEN_KEEPALIVE void strtbl_web_set_value(int key, std::size_t count) {
    values[static_cast<std::size_t>(key)].assign(Bytes(count));
}

// The table of the values in hand, as the result.
EMSCRIPTEN_KEEPALIVE int strtbl_web_make_table() { return WriteTable(PiecesOf(values)); }

// The source text strtbl-dump prints for the values in hand, or its refusal
// naming the buffer's `nameBytes`.
EMSCRIPTEN_KEEPALIVE int strtbl_web_make_source(std::size_t nameBytes) {
    const std::string name(Bytes(nameBytes));
    std::string source;
    LayoutResult made = LayoutResult::NotReproduced;
    try {
        made = MakeSourceForTable(values, source);
    } catch (const std::bad_alloc&) {
    }
    if (made == LayoutResult::Made) {
        result.swap(source);
        return kDone;
    }
    SetMessage(RefusalMessage(made), name);
    switch (made) {
        case LayoutResult::Made: break;
        case LayoutResult::QuoteInValue: return kQuoteInValue;
        case LayoutResult::CrLfInValue: return kCrLfInValue;
        case LayoutResult::KeysInEachOther: return kKeysInEachOther;
        case LayoutResult::Message2InMessage1: return kMessage2InMessage1;
        case LayoutResult::NotReproduced: break;
    }
    return kNotReproducible;
}

}  // extern "C"
