// The trial division forms against the plain division loop over whole ranges, with a closing
// summary of how many times faster each form is.

#include "prime/PlainTrialDivision.h"
#include "prime/TrialDivision.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using FirstDivisorFn = std::int32_t (*)(std::int32_t);

struct Range {
    std::int32_t first;
    std::int32_t last;
};

// The top of the range, where every accepted number needs 46340 trial divisors, and a low
// range, where the bound is small and composites end early.
const Range Ranges[] = {{2145483647, 2147483647}, {0, 10000000}};

struct Form {
    const char* name;
    FirstDivisorFn firstDivisor;
};

constexpr const char* PlainName = "plain";

// The machine may be shared: the summary takes the best of a few runs.
constexpr int Repetitions = 3;

std::vector<Form> FormsHere() {
    std::vector<Form> forms = {{PlainName, prime::FirstDivisorPlain},
                               {"portable", prime::FirstDivisorPortable}};
#if PRIME_HAS_AVX2_KERNEL
    if (prime::HasAvx2()) {
        forms.push_back({"avx2", prime::FirstDivisorAvx2});
    }
#endif
    return forms;
}

std::string RangeName(const Range& range) {
    return std::to_string(range.first) + ".." + std::to_string(range.last);
}

std::string BenchmarkName(const Form& form, const Range& range) {
    return std::string("Scan/") + form.name + "/" + RangeName(range);
}

void Scan(benchmark::State& state, FirstDivisorFn firstDivisor, Range range) {
    std::int64_t accepted = 0;
    for (auto _ : state) {
        accepted = 0;
        for (std::int64_t n = range.first; n <= range.last; ++n) {
            accepted += firstDivisor(static_cast<std::int32_t>(n)) == 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(accepted);
    }
    state.counters["accepted"] = static_cast<double>(accepted);
    state.SetItemsProcessed(state.iterations() * (std::int64_t{range.last} - range.first + 1));
}

void RegisterScans(const std::vector<Form>& forms) {
    for (const Range& range : Ranges) {
        for (const Form& form : forms) {
            benchmark::RegisterBenchmark(BenchmarkName(form, range).c_str(), Scan,
                                         form.firstDivisor, range)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Repetitions(Repetitions);
        }
    }
}

// The console report, also keeping each benchmark's best time per iteration for the summary.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                const double time = run.GetAdjustedRealTime();
                double& best = times_.try_emplace(run.run_name.function_name, time).first->second;
                best = std::min(best, time);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    [[nodiscard]] const std::map<std::string, double>& Times() const { return times_; }

private:
    std::map<std::string, double> times_;
};

// One line per range: each form's speed-up over the plain loop, for the forms that ran.
void PrintSpeedUps(const std::vector<Form>& forms, const std::map<std::string, double>& times) {
    for (const Range& range : Ranges) {
        const auto plain = times.find(BenchmarkName(forms.front(), range));
        if (plain == times.end()) {
            continue;
        }
        std::printf("speed-up over the plain loop, %s:", RangeName(range).c_str());
        for (const Form& form : forms) {
            const auto time = times.find(BenchmarkName(form, range));
            if (form.name != PlainName && time != times.end()) {
                std::printf(" %s %.2fx", form.name, plain->second / time->second);
            }
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<Form> forms = FormsHere();
    RegisterScans(forms);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSpeedUps(forms, reporter.Times());
    return 0;
}
