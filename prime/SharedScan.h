// The range scan shared among threads: how a range is cut into items for them, and the scan
// that gives its memory back and leaves the rest to the calling thread where memory runs out.
#pragma once

#include "prime/ScanProgress.h"
#include "rtl/StringList.h"
#include "rtl/TextSink.h"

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

// Where a shared scan stopped short: the next number to scan and the lines appended before it.
struct ScanPosition {
    std::int64_t next = 0;
    std::int32_t counter = 0;
};

// Appends "K: n" to list for the K-th accepted n of first..last (0 <= first <= last), exactly as
// ScanOnCallingThread does, on plan.workers threads, the calling thread among them: the others
// scan items a bounded number ahead of it, while it alone appends to list, tells progress (where
// given) after each item, and scans items itself while the next one is not ready. Where text is
// given, each item's lines are rendered by the threads that scan and handed to it in order, the
// calling thread rendering only while it has nothing else to do; text has taken every line when
// the scan returns. Threads that cannot be started are left out, down to the calling thread
// alone.
//
// Gives a position past last when every line is appended. Where memory runs out for the list, or
// for the scan's own buffers, while other threads run, it stops and joins them, gives back what
// the scan held and gives the position of the line that failed, for the calling thread to go on
// alone from there (text is abandoned then). Propagates a worker's failure only once every
// worker has stopped and been joined.
[[nodiscard]] ScanPosition ScanShared(std::int32_t first, std::int32_t last, const ItemPlan& plan,
                                      rtl::TStringList& list, ScanProgress* progress,
                                      rtl::TextSink* text);

} // namespace prime
