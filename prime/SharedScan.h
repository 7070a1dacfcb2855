// The range scan shared among threads: items of consecutive chunks handed out in order, their
// lines appended in order by the calling thread.
#pragma once

#include "prime/ScanProgress.h"
#include "rtl/StringList.h"

#include <cstdint>

namespace prime {

// The most chunks in one item: long enough that handing items out costs nothing, short enough
// that the last items, the heaviest of a range, leave no thread idle for long.
inline constexpr std::int64_t MostChunksPerItem = 64;

// How a range is cut for the threads: items of chunksPerItem chunks from its first number on
// (the last one shorter), scanned by workers threads, the calling thread among them.
struct ItemPlan {
    std::int64_t chunksPerItem = 1;
    std::int64_t items = 0;
    int workers = 0;
};

// The plan for first..last (0 <= first <= last) on up to threadCount threads: the longest items
// up to MostChunksPerItem that give each thread about 24 of them, and no more workers than
// items.
[[nodiscard]] ItemPlan PlanItems(std::int32_t first, std::int32_t last, int threadCount) noexcept;

// Appends "K: n" to list for the K-th accepted n of first..last (0 <= first <= last), exactly as
// ScanOnCallingThread does, on plan.workers threads, the calling thread among them: the others
// scan items a bounded number ahead of it, while it alone appends to list, tells progress (where
// given) after each item, and scans items itself while the next one is not ready. Threads that
// cannot be started are left out, down to the calling thread alone. Propagates the list's
// failure when memory runs out, or a worker's, only once every worker has stopped and been
// joined.
void ScanShared(std::int32_t first, std::int32_t last, const ItemPlan& plan, rtl::TStringList& list,
                ScanProgress* progress);

} // namespace prime
