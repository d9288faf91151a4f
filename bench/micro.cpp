// Micro-benchmarks of loading, the forward search and extraction over generated sources.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "scan/entries.h"
#include "scan/source_text.h"

namespace {

constexpr std::size_t kFillerBytes = 16 << 20;

// Near misses of every key, in CR LF lines.
std::string Filler() {
    static const char* const words[] = {"Messag", "Message9", "Copyright0", "Copyright", "lorem"};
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

std::string Entries(bool withMessage1) {
    std::string text;
    for (std::size_t index = withMessage1 ? 0 : 1; index < strtbl::kEntryCount; ++index) {
        text += std::string(strtbl::EntryKeys[index].key) + " = \"value\"\r\n";
    }
    return text;
}

const std::string& Large() {
    static const std::string text = Filler() + Entries(true);
    return text;
}
const std::string& Spread() {
    static const std::string text = "Message1 = \"first\"\r\n" + Filler() + Entries(false);
    return text;
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_LoadSourceText(benchmark::State& state) {
    const std::string path = "/tmp/strtbl-bench-" + std::to_string(::getpid()) + ".txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(Large().data(), 1, Large().size(), file);
    std::fclose(file);
    for (auto _ : state) {
        strtbl::SourceText source;
        benchmark::DoNotOptimize(strtbl::LoadSourceText(path, source));
    }
    std::remove(path.c_str());
    SetBytes(state, Large().size());
}

void BM_TranslateLineEnds(benchmark::State& state) {
    for (auto _ : state) {
        std::string bytes = Large();
        strtbl::TranslateLineEnds(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    SetBytes(state, Large().size());
}

void BM_FindForward(benchmark::State& state) {
    const strtbl::SourceText text{Large()};
    for (auto _ : state) {
        std::int32_t cursor = 0;
        benchmark::DoNotOptimize(strtbl::FindForward(cursor, "Copyright6", text));
        benchmark::DoNotOptimize(cursor);
    }
    SetBytes(state, Large().size());
}

void BM_LocateEntryKeys(benchmark::State& state) {
    const strtbl::SourceText text{Large()};
    for (auto _ : state) benchmark::DoNotOptimize(strtbl::LocateEntryKeys(text));
    SetBytes(state, Large().size());
}

void BM_ExtractEntries(benchmark::State& state, const std::string& (*input)()) {
    const strtbl::SourceText text{input()};
    for (auto _ : state) {
        strtbl::EntryValues values;
        std::string_view message;
        if (!strtbl::ExtractEntries(text, values, message)) state.SkipWithError("not extracted");
        benchmark::DoNotOptimize(values.data());
    }
    SetBytes(state, input().size());
}

}  // namespace

BENCHMARK(BM_LoadSourceText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslateLineEnds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindForward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateEntryKeys)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExtractEntries, large, Large)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExtractEntries, spread, Spread)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
