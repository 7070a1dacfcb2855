// The result lines' work besides trial division, for the lines of the range 0..10^8: appending
// each accepted number to the list during the scan, and rendering the list's text for saving.

#include "prime/ResultLine.h"
#include "reference/SmallestFactorSieve.h"
#include "rtl/StringList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr std::int32_t RangeEnd = 100000000;

// The numbers a scan of 0..10^8 accepts (0, 1 and the primes), by the sieve, once for every
// benchmark and every run of one.
const std::vector<std::int32_t>& AcceptedNumbers() {
    static const std::vector<std::int32_t> accepted = [] {
        constexpr std::int32_t WindowSize = 1 << 20;
        const sieve::SmallestFactorSieve sieve;
        std::vector<std::uint16_t> factors;
        std::vector<std::int32_t> numbers;
        for (std::int32_t first = 0; first <= RangeEnd; first += WindowSize) {
            factors.resize(static_cast<std::size_t>(std::min(WindowSize, RangeEnd - first + 1)));
            sieve.Fill(first, factors);
            for (std::size_t i = 0; i < factors.size(); ++i) {
                if (factors[i] == 0) {
                    numbers.push_back(first + static_cast<std::int32_t>(i));
                }
            }
        }
        return numbers;
    }();
    return accepted;
}

// Lines and time per line as counters of the benchmark.
void CountLines(benchmark::State& state, std::size_t count) {
    const auto lines = static_cast<double>(count);
    state.counters["lines"] = lines;
    state.counters["per_line"] = benchmark::Counter(
        lines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void AppendResultLines(benchmark::State& state) {
    const std::vector<std::int32_t>& numbers = AcceptedNumbers();
    for (auto _ : state) {
        rtl::TStringList list;
        std::int32_t counter = 0;
        for (const std::int32_t n : numbers) {
            prime::AddResultLine(list, ++counter, n);
        }
        benchmark::DoNotOptimize(list.TextSize());
    }
    CountLines(state, numbers.size());
}

// The text of the whole list, a buffer of the size saving uses at a time.
void RenderResultLines(benchmark::State& state) {
    constexpr std::size_t BufferSize = std::size_t{1} << 20;
    rtl::TStringList list;
    std::int32_t counter = 0;
    for (const std::int32_t n : AcceptedNumbers()) {
        prime::AddResultLine(list, ++counter, n);
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(BufferSize);
    for (auto _ : state) {
        rtl::TStringList::TextCursor cursor(list);
        while (cursor.Fill(std::span(buffer.get(), BufferSize)) != 0) {
            benchmark::DoNotOptimize(buffer.get());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(list.TextSize()));
    CountLines(state, list.Count());
}

BENCHMARK(AppendResultLines)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderResultLines)->Unit(benchmark::kMillisecond);

} // namespace
