// The range scan shared among threads against the same scan on one thread: the product's
// FindPrimes path, lines included, at several thread counts, alone and with a text that takes
// the lines' text as the scan makes them (rendered and handed over in order, then dropped, so
// that only the scan's own cost shows, not a disk's). Run with
// --benchmark_filter=SharedScan --benchmark_enable_random_interleaving=true to interleave the
// repetitions; the whole range on one thread takes two minutes a repetition.

#include "prime/FindPrimes.h"
#include "rtl/ProcessorCount.h"
#include "rtl/TextSink.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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

// Takes every piece and keeps only its size.
class DroppedText final : public rtl::TextSink {
public:
    [[nodiscard]] bool IsTaking() const noexcept override { return true; }
    void Append(std::span<const char> piece, std::size_t /*lines*/) noexcept override {
        bytes += piece.size();
    }
    void Abandon() noexcept override {}

    std::size_t bytes = 0;
};

void SharedScan(benchmark::State& state, Range range, int threads, bool withText) {
    std::size_t lines = 0;
    for (auto _ : state) {
        rtl::TStringList list;
        DroppedText text;
        prime::FindPrimesOnThreads(range.first, range.last, list, threads, nullptr,
                                   withText ? &text : nullptr);
        lines = list.Count();
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(text.bytes);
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
            for (const bool withText : {false, true}) {
                const std::string name =
                    std::string(withText ? "SharedScanWithText/" : "SharedScan/") +
                    std::to_string(range.first) + ".." + std::to_string(range.last) +
                    "/threads:" + std::to_string(threads);
                benchmark::RegisterBenchmark(name.c_str(), SharedScan, range, threads, withText)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->MeasureProcessCPUTime()
                    ->Iterations(1)
                    ->Repetitions(Repetitions);
            }
        }
    }
    return true;
}

[[maybe_unused]] const bool registered = RegisterSharedScans();

} // namespace
