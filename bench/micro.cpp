// Micro-benchmarks of the streaming extraction and of loading, over generated sources of each shape.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "scan/entries.h"
#include "scan/scan_source_file.h"

namespace {

// A lower bound for the filler alone: the entries are added on top, so each input is a little over
// 16 MiB.
constexpr std::size_t kFillerBytes = 16 << 20;

// Stops at the first whole unit that reaches kFillerBytes, so the last unit is never cut: 29-byte
// units give 578525 copies, 9 bytes over. The unit must not be empty, or the loop would never end.
std::string Repeat(const std::string& unit) {
    std::string text;
    text.reserve(kFillerBytes + unit.size());
    while (text.size() < kFillerBytes) text += unit;
    return text;
}

// Near misses of every key, in CR LF lines.
std::string NearMisses() {
    static const char* const words[] = {"Messag", "Message9", "Copyright0", "Copyright", "lorem"};
    // The fixed seed gives the same text on every run, which keeps timings comparable.
    std::mt19937 random(1);
    std::string text;
    while (text.size() < kFillerBytes) {
        for (int word = 0; word < 4; ++word) {
            text += words[random() % 5];
            text += ' ';
        }
        text += "\r\n";
    }
    return text;
}

// Starting at 1 leaves out the first key, for texts that have already written Message1 themselves.
std::string Entries(std::size_t first) {
    std::string text;
    for (std::size_t index = first; index < strtbl::kEntryCount; ++index) {
        text += std::string(strtbl::EntryKeys[index]) + " = \"value\"\r\n";
    }
    return text;
}

// Built on the first call and then kept, since the library may call a benchmark function several
// times while it settles the iteration count.
const std::string& Large() {
    static const std::string text = NearMisses() + Entries(0);
    return text;
}
const std::string& Spread() {
    static const std::string text = "Message1 = \"first\"\r\n" + NearMisses() + Entries(1);
    return text;
}
const std::string& Digits() {
    static const std::string text = Repeat("1234561234 Message Copyright ") + Entries(0);
    return text;
}
// Every other byte ends a candidate pair that is no key.
const std::string& Pairs() {
    static const std::string text = Repeat("e1t2e3t6") + Entries(0);
    return text;
}
const std::string& QuoteDense() {
    static const std::string text = Repeat("\"a\" \"b\" ") + Entries(0);
    return text;
}
const std::string& CrLfValue() {
    // Message1's value holds 4194304 line ends. Its closing quote has to come before Message2,
    // which bounds the search for both quotes.
    static const std::string text = "Message1 \"" + Repeat("ab\r\n") + "\" Message2 " + Entries(1);
    return text;
}

void BM_Scan(benchmark::State& state, const std::string& (*input)()) {
    // Fetched before the loop, so generating the text is not timed.
    const std::string& text = input();
    for (auto _ : state) {
        // Each iteration scans from the start with a fresh scanner; the last chunk may be shorter,
        // as substr clamps it.
        strtbl::EntryScanner scanner;
        for (std::size_t offset = 0; offset < text.size(); offset += strtbl::kSourceChunkBytes) {
            scanner.Feed(std::string_view(text).substr(offset, strtbl::kSourceChunkBytes));
        }
        strtbl::ScannedValues values;
        if (!scanner.Finish(values).Succeeded()) state.SkipWithError("not extracted");
        benchmark::DoNotOptimize(values.distinct.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_ScanSourceFile(benchmark::State& state) {
    // The process id keeps benchmarks running at the same time from sharing a file.
    const std::string path = "/tmp/strtbl-bench-" + std::to_string(::getpid()) + ".txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(Large().data(), 1, Large().size(), file);
    std::fclose(file);
    for (auto _ : state) {
        strtbl::EntryScanner scanner;
        benchmark::DoNotOptimize(strtbl::ScanSourceFile(path, scanner));
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Large().size()));
}

}  // namespace

BENCHMARK(BM_ScanSourceFile)->Unit(benchmark::kMillisecond);
// The second argument only labels the case; the third is the function BM_Scan calls, so a text is
// generated only when its case runs.
BENCHMARK_CAPTURE(BM_Scan, large, Large)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, spread, Spread)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, digits, Digits)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, pairs, Pairs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, quote_dense, QuoteDense)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scan, crlf_value, CrLfValue)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
