// The scan's work besides trial division: building each result line and appending it to the
// list, for as many lines as the range 0..10^8 gives.

#include "prime/ResultLine.h"
#include "rtl/StringList.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::int32_t RangeEnd = 100000000;

// The numbers a scan of 0..10^8 accepts: 0, 1 and the primes, by a sieve.
std::vector<std::int32_t> AcceptedNumbers() {
    std::vector<bool> composite(RangeEnd + 1);
    std::vector<std::int32_t> accepted = {0, 1};
    for (std::int32_t n = 2; n <= RangeEnd; ++n) {
        if (composite[static_cast<std::size_t>(n)]) {
            continue;
        }
        accepted.push_back(n);
        for (std::int64_t m = std::int64_t{n} * n; m <= RangeEnd; m += n) {
            composite[static_cast<std::size_t>(m)] = true;
        }
    }
    return accepted;
}

void AppendResultLines(benchmark::State& state) {
    const std::vector<std::int32_t> numbers = AcceptedNumbers();
    for (auto _ : state) {
        rtl::TStringList list;
        std::int32_t counter = 0;
        for (const std::int32_t n : numbers) {
            prime::AddResultLine(list, ++counter, n);
        }
        benchmark::DoNotOptimize(list.TextSize());
    }
    const auto lines = static_cast<double>(numbers.size());
    state.counters["lines"] = lines;
    state.counters["per_line"] = benchmark::Counter(
        lines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(AppendResultLines)->Unit(benchmark::kMillisecond);

} // namespace
