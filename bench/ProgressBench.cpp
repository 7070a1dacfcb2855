// What the progress line costs the scan: the product's whole scan of one range without an
// observer, and with a progress line that a person watches (drawn into a discarding terminal,
// so that the drawing's clock reads, rendering and redraw checks are all that differ).
// Compare the medians: --benchmark_filter=ProgressLine --benchmark_enable_random_interleaving

#include "prime/FindPrimes.h"
#include "run/ProgressLine.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

class DiscardingTerminal final : public run::ProgressTerminal {
public:
    bool IsWatched() noexcept override { return true; }
    std::size_t Columns() noexcept override { return 80; }
    void Draw(std::string_view bytes) noexcept override { drawn += bytes.size(); }
    // As a terminal that names its type, whose drawings carry the erase-below sequence.
    std::string_view EraseBelow() noexcept override { return "\x1b[J"; }
    void BlankOnInterrupt(std::size_t /*columns*/) noexcept override {}
    void KeepOnInterrupt() noexcept override {}

    std::size_t drawn = 0;
};

// Near the top of the range, where a scan of 2000000 numbers takes some tenths of a second; each
// repetition runs for some seconds, so that the line is drawn a few times a second for most of it.
constexpr std::int32_t First = 2145000000;
constexpr std::int32_t Last = 2147000000;

void ScanWithoutObserver(benchmark::State& state) {
    for (auto _ : state) {
        rtl::TStringList list;
        prime::FindPrimes(First, Last, list);
        benchmark::DoNotOptimize(list.Count());
    }
}

void ScanWithProgressLine(benchmark::State& state) {
    DiscardingTerminal terminal;
    // One line across the repetition's scans, so that it is drawn once the first second is over.
    run::ProgressLine line(First, Last, terminal);
    for (auto _ : state) {
        rtl::TStringList list;
        prime::FindPrimes(First, Last, list, &line);
        benchmark::DoNotOptimize(list.Count());
    }
    state.counters["bytes drawn per scan"] =
        benchmark::Counter(static_cast<double>(terminal.drawn), benchmark::Counter::kAvgIterations);
}

BENCHMARK(ScanWithoutObserver)
    ->Name("ProgressLine/none")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->Repetitions(9)
    ->ReportAggregatesOnly();
BENCHMARK(ScanWithProgressLine)
    ->Name("ProgressLine/watched")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->Repetitions(9)
    ->ReportAggregatesOnly();

} // namespace
