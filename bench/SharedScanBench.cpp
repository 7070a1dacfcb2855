// The range scan shared among threads against the same scan on one thread: the product's
// FindPrimes path, lines included, at several thread counts. Run with
// --benchmark_filter=SharedScan --benchmark_enable_random_interleaving=true to interleave the
// repetitions; the whole range on one thread takes two minutes a repetition.

#include "prime/FindPrimes.h"
#include "rtl/ProcessorCount.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace {

struct Range {
    std::int32_t first;
    std::int32_t last;
};

// The whole range, its heaviest end, and a dense low range where appending the lines counts.
const Range Ranges[] = {{0, 2147483647}, {2145483647, 2147483647}, {0, 100000000}};

constexpr int Repetitions = 5;

void SharedScan(benchmark::State& state, Range range, int threads) {
    std::size_t lines = 0;
    for (auto _ : state) {
        std::unique_ptr<rtl::TStringList> list;
        prime::FindPrimesOnThreads(range.first, range.last, list, threads);
        lines = list->Count();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

// Threads 1, 2, 4, 8 and every usable processor.
std::set<int> ThreadCounts() {
    std::set<int> counts = {1, 2, 4, 8};
    counts.insert(rtl::UsableProcessorCount());
    return counts;
}

bool RegisterSharedScans() {
    for (const Range& range : Ranges) {
        for (const int threads : ThreadCounts()) {
            const std::string name = "SharedScan/" + std::to_string(range.first) + ".." +
                                     std::to_string(range.last) +
                                     "/threads:" + std::to_string(threads);
            benchmark::RegisterBenchmark(name.c_str(), SharedScan, range, threads)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MeasureProcessCPUTime()
                ->Iterations(1)
                ->Repetitions(Repetitions);
        }
    }
    return true;
}

[[maybe_unused]] const bool registered = RegisterSharedScans();

} // namespace
