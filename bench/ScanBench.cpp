// The trial division forms against the plain division loop over whole ranges, with a closing
// summary of how many times faster each form is and how many trial divisions it stands for per
// nanosecond.

#include "prime/ChunkScan.h"
#include "prime/FindPrimes.h"
#include "prime/Kernels.h"
#include "prime/TrialBound.h"
#include "reference/PerNumberForms.h"
#include "reference/PlainTrialDivision.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

struct Range {
    std::int32_t first;
    std::int32_t last;
};

// The top of the range, where every accepted number needs 46340 trial divisors, and a low
// range, where the bound is small and composites end early.
const Range Ranges[] = {{2145483647, 2147483647}, {0, 10000000}};

// How many numbers of the range a form accepts.
using ScanFn = std::function<std::int64_t(Range)>;

struct Form {
    std::string name;
    ScanFn scan;
};

// The machine may be shared: the summary takes the median of these runs.
constexpr int Repetitions = 5;

using prime::FirstDivisorFn;
using prime::ScanChunkFn;

std::int64_t NumberByNumber(FirstDivisorFn firstDivisor, Range range) {
    std::int64_t accepted = 0;
    for (std::int64_t n = range.first; n <= range.last; ++n) {
        accepted += firstDivisor(static_cast<std::int32_t>(n)) == 0 ? 1 : 0;
    }
    return accepted;
}

std::int64_t ChunkByChunk(ScanChunkFn scanChunk, Range range) {
    const auto buffers = std::make_unique<prime::ChunkBuffers>();
    std::int64_t accepted = 0;
    for (std::int64_t start = range.first; start <= range.last; start += prime::ChunkSize) {
        const auto count = static_cast<std::int32_t>(
            std::min<std::int64_t>(prime::ChunkSize, range.last - start + 1));
        for (const std::uint8_t verdict :
             scanChunk(static_cast<std::int32_t>(start), count, *buffers)) {
            accepted += verdict;
        }
    }
    return accepted;
}

// The product's whole scan, result lines included.
std::int64_t WholeScan(Range range) {
    rtl::TStringList list;
    prime::FindPrimes(range.first, range.last, list);
    return static_cast<std::int64_t>(list.Count());
}

// The plain loop first, as the yardstick; then the per-number form of every kernel that runs
// here, then their chunk forms; then the product's whole scan.
std::vector<Form> FormsHere() {
    std::vector<Form> forms = {
        {"plain", [](Range range) { return NumberByNumber(prime::FirstDivisorPlain, range); }}};
    for (const prime::PerNumberForm& form : prime::PerNumberForms()) {
        if (!form.runsHere()) {
            std::printf("%s: skipped, this CPU cannot run it\n", std::string(form.name).c_str());
            continue;
        }
        forms.push_back({std::string(form.name), [&form](Range range) {
                             return NumberByNumber(form.firstDivisor, range);
                         }});
    }
    for (const prime::Kernel& kernel : prime::Kernels()) {
        if (kernel.runsHere()) {
            forms.push_back({std::string(kernel.name) + "-chunks", [&kernel](Range range) {
                                 return ChunkByChunk(kernel.scanChunk, range);
                             }});
        }
    }
    forms.push_back({"FindPrimes", WholeScan});
    return forms;
}

// The fastest per-number form here: the list ends with one that runs everywhere.
const prime::PerNumberForm& FastestPerNumberFormHere() {
    const std::span<const prime::PerNumberForm> forms = prime::PerNumberForms();
    return *std::find_if(forms.begin(), forms.end(),
                         [](const prime::PerNumberForm& form) { return form.runsHere(); });
}

// The trial divisions the in-order loop makes over the range: d - 1 for a number first divided
// by d, r - 1 for an accepted number with bound r >= 2.
double TrialDivisions(Range range) {
    double count = 0;
    const prime::FirstDivisorFn firstDivisor = FastestPerNumberFormHere().firstDivisor;
    for (std::int64_t n = range.first; n <= range.last; ++n) {
        const auto value = static_cast<std::int32_t>(n);
        const std::int32_t divisor = firstDivisor(value);
        count += divisor != 0 ? divisor - 1 : std::max(prime::TrialBound(value) - 1, 0);
    }
    return count;
}

std::string RangeName(const Range& range) {
    return std::to_string(range.first) + ".." + std::to_string(range.last);
}

std::string BenchmarkName(const Form& form, const Range& range) {
    return std::string("Scan/") + form.name + "/" + RangeName(range);
}

void Scan(benchmark::State& state, const ScanFn& scan, Range range, double divisions) {
    std::int64_t accepted = 0;
    for (auto _ : state) {
        accepted = scan(range);
        benchmark::DoNotOptimize(accepted);
    }
    state.counters["accepted"] = static_cast<double>(accepted);
    // A rate per second of a count in billions: divisions per nanosecond.
    state.counters["checks/ns"] =
        benchmark::Counter(divisions * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed(state.iterations() * (std::int64_t{range.last} - range.first + 1));
}

void RegisterScans(const std::vector<Form>& forms, const std::vector<double>& divisions) {
    for (std::size_t r = 0; r < std::size(Ranges); ++r) {
        for (const Form& form : forms) {
            benchmark::RegisterBenchmark(BenchmarkName(form, Ranges[r]).c_str(), Scan, form.scan,
                                         Ranges[r], divisions[r])
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1)
                ->Repetitions(Repetitions);
        }
    }
}

// The console report, also keeping each benchmark's median time per iteration for the summary.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate &&
                run.aggregate_name == "median") {
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    [[nodiscard]] const std::map<std::string, double>& Medians() const { return medians_; }

private:
    std::map<std::string, double> medians_;
};

// One line per range: each form's speed-up over the plain loop (medians), for the forms that
// ran, with its trial divisions per nanosecond.
void PrintSpeedUps(const std::vector<Form>& forms, const std::vector<double>& divisions,
                   const std::map<std::string, double>& medians) {
    for (std::size_t r = 0; r < std::size(Ranges); ++r) {
        const auto plain = medians.find(BenchmarkName(forms.front(), Ranges[r]));
        if (plain == medians.end()) {
            continue;
        }
        std::printf("median speed-up over the plain loop, %s (%.0f trial divisions):\n",
                    RangeName(Ranges[r]).c_str(), divisions[r]);
        for (const Form& form : forms) {
            const auto time = medians.find(BenchmarkName(form, Ranges[r]));
            if (time != medians.end()) {
                // The times are in milliseconds.
                std::printf("  %-16s %8.1f ms %7.2fx %6.2f checks/ns\n", form.name.c_str(),
                            time->second, plain->second / time->second,
                            divisions[r] / (time->second * 1e6));
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<Form> forms = FormsHere();
    std::vector<double> divisions;
    for (const Range& range : Ranges) {
        divisions.push_back(TrialDivisions(range));
    }
    RegisterScans(forms, divisions);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSpeedUps(forms, divisions, reporter.Medians());
    return 0;
}
