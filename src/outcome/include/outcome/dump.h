// A dump as typed outcomes: a table's bytes in, its values and a source text that converts back into them out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dump/table_framing.h"
#include "input/read_in_chunks.h"
#include "outcome/outcome.h"
#include "platform/platform.h"
#include "scan/entries.h"

namespace strtbl {

// The largest table strtbl writes: eight values, each at most as long as the
// largest source. Shared values make a table up to eight times its source.
constexpr std::uint64_t kMaxTableBytes = kEntryCount * (4 + static_cast<std::uint64_t>(kMaxSourceBytes));

// The values of the table whose bytes `framing` was fed: Done; NotRead for
// a table larger than this build can hold (TableFraming::TooLarge); or
// MalformedTable for anything but exactly eight records.
Outcome ReadTable(const TableFraming& framing, EntryValues& values);

// The source text strtbl-dump gives for `values`, or the refusal that says
// why none converts back into them. No memory for it escapes as std::bad_alloc.
Outcome MakeSource(const EntryValues& values, std::string& source);

struct DumpRequest {
    std::string tablePath;
    std::optional<std::string> outputPath;  // -o FILE; standard output without it
    // --view: standard output gets the source for a person to read, as a
    // terminal does, wherever it goes (a build log's pipe).
    bool view = false;
};

// strtbl-dump's run: reads the table, lays out its source, and writes it to
// the output file or, through `console`'s standard output, as raw bytes.
// The outcome names the file at fault as the user gave it.
Outcome DumpFile(const DumpRequest& request, const platform::Console& console);

}  // namespace strtbl
