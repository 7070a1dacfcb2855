// Saving the result list of a big scan: the text of 0..10^8's 5,761,457 lines (about 103 MB)
// written to a temporary file, flushed to disk and moved into place.

#include "prime/ResultLine.h"
#include "rtl/SaveLines.h"
#include "rtl/StringList.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>

namespace {

constexpr std::int32_t LineCount = 5761457;
constexpr std::int32_t LargestNumber = 99999989;

// Lines of the same lengths as the real ones: the counters and numbers of that size.
void FillLikeABigScan(rtl::TStringList& list) {
    for (std::int32_t counter = 1; counter <= LineCount; ++counter) {
        prime::AddResultLine(list, counter, LargestNumber - (LineCount - counter));
    }
}

void SaveResultList(benchmark::State& state) {
    rtl::TStringList list;
    FillLikeABigScan(list);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "primerange-bench-result.txt";
    for (auto _ : state) {
        rtl::SaveLinesToFile(list, path.string());
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(list.TextSize()));
}

BENCHMARK(SaveResultList)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
