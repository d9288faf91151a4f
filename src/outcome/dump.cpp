// The order of a dump: read and frame the table, lay out its source, write it.
#include "outcome/dump.h"

#include <exception>
#include <string_view>
#include <vector>

#include "dump/source_layout.h"
#include "input/read_in_chunks.h"
#include "outcome/readable.h"
#include "output/output_path.h"
#include "output/string_table.h"

namespace strtbl {

Outcome ReadTable(const TableFraming& framing, EntryValues& values) {
    if (framing.TooLarge()) return Outcome{OutcomeKind::NotRead};
    if (!framing.Complete() || !ParseStringTable(framing.Bytes(), values)) return Outcome{OutcomeKind::MalformedTable};
    return Outcome{};
}

Outcome MakeSource(const EntryValues& values, std::string& source) {
    return OutcomeOf(MakeSourceForTable(values, source));
}

namespace {

Outcome Named(Outcome outcome, const std::string& path) {
    outcome.path = path;
    return outcome;
}

Outcome DumpFileOrThrow(const DumpRequest& request, const platform::Console& console) {
    const std::string& tablePath = request.tablePath;
    EntryValues values;
    {
        // The framing is checked as the bytes arrive: the read ends at the
        // first byte that no table can hold, or once the lengths say that
        // this build cannot hold the table at all (the read message). A
        // table that memory cannot hold now gets the memory message.
        TableFraming framing;
        Outcome loaded = OutcomeOf(ReadInChunks(tablePath, static_cast<std::int64_t>(kMaxTableBytes), kSourceChunkBytes,
                                                [&framing](std::string_view chunk) { return framing.Feed(chunk); }),
                                   tablePath);
        if (!loaded.Succeeded()) return loaded;
        const Outcome read = ReadTable(framing, values);
        if (!read.Succeeded()) return Named(read, tablePath);
    }  // the table's bytes are released: the values hold them now

    std::string source;
    const Outcome made = MakeSource(values, source);
    if (!made.Succeeded()) return Named(made, tablePath);

    if (request.outputPath) {
        // Outcomes name the output as the user gave it.
        const std::string& outputPath = *request.outputPath;
        const std::string outputTarget = platform::OutputArgumentPath(outputPath);
        // The source would take the table's place, by this name or another
        // (a hard link, another spelling): the table must survive.
        if (platform::IsSameFile(tablePath, outputTarget)) return Outcome{OutcomeKind::OutputIsTable, outputPath};
        switch (WriteWholeFile(outputTarget, source)) {
            case WriteResult::Written: return Outcome{};
            case WriteResult::NotOpened: return Outcome{OutcomeKind::NotOpened, outputPath};
            case WriteResult::NotWritten: return Outcome{OutcomeKind::NotWritten, outputPath};
        }
        return Outcome{OutcomeKind::NotWritten, outputPath};  // not reached: every result is handled
    }
    if (request.view || platform::IsTerminal(console, platform::Stream::Output)) {
        // A person reads it: the values decoded as the page decodes them, in
        // the terminal's character set. Anywhere else the bytes are the product.
        std::vector<std::string_view> held(values.begin(), values.end());
        platform::WriteLocaleText(console, platform::Stream::Output, ReadableText(source, GuessEncoding(held)));
    } else {
        // The source's bytes are the product: no line-end translation.
        platform::UseBinaryStandardOutput();
        platform::WriteRawBytes(platform::Stream::Output, source);
    }
    // Output that was lost is a failure.
    if (platform::FinishStandardOutput(console)) return Outcome{};
    Outcome lost{OutcomeKind::NotWritten};
    lost.namesStandardOutput = true;
    return lost;
}

}  // namespace

Outcome DumpFile(const DumpRequest& request, const platform::Console& console) {
    try {
        return DumpFileOrThrow(request, console);
    } catch (const std::exception& error) {
        // The table is held whole, with its values and the laid-out text: no
        // memory for them is named by the table.
        return FailureOf(error, request.tablePath);
    }
}

}  // namespace strtbl
