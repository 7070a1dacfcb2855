/*
 * Chooses between scanning a range on the calling thread alone and sharing it among threads; both
 * FindPrimes overloads end in FindPrimesOnThreads, which finishes on the calling thread whatever a
 * shared scan leaves undone.
 */
#include "prime/FindPrimes.h"

#include "prime/CallingThreadScan.h"
#include "prime/SharedScan.h"
#include "rtl/ProcessorCount.h"

namespace prime {

void FindPrimes(std::int32_t first, std::int32_t last, rtl::TStringList& resultList,
                ScanProgress* progress, rtl::TextSink* text) {
    FindPrimesOnThreads(first, last, resultList, rtl::UsableProcessorCount(), progress, text);
}

void FindPrimes(std::int32_t first, std::int32_t last, ResultFile& file, ScanProgress* progress) {
    FindPrimes(first, last, file.Lines(), progress, file.Text());
}

void FindPrimesOnThreads(std::int32_t first, std::int32_t last, rtl::TStringList& resultList,
                         int threadCount, ScanProgress* progress, rtl::TextSink* text) {
    if (last < first) {
        return;
    }
    // A negative first fails at its first chunk, which the calling thread raises before any
    // thread starts.
    const ItemPlan plan = first < 0 ? ItemPlan{} : PlanItems(first, last, threadCount);
    if (plan.workers < 2) {
        ScanOnCallingThread(first, last, resultList, progress, text);
        return;
    }
    const ScanPosition stop = ScanShared(first, last, plan, resultList, progress, text);
    // Compared before the cast below: a finished scan leaves next past last, and for last =
    // 2147483647 that no longer fits in 32 bits.
    if (stop.next <= last) {
        // Handing on the counter lets the line numbers continue from the shared part instead of
        // starting again.
        ScanOnCallingThread(static_cast<std::int32_t>(stop.next), last, resultList, progress,
                            nullptr, stop.counter);
    }
}

} // namespace prime
