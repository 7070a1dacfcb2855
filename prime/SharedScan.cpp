#include "prime/SharedScan.h"

#include "prime/ChunkBuffers.h"
#include "prime/SharedRangeScan.h"

#include <algorithm>
#include <memory>
#include <new>

namespace prime {

namespace {

// Items a worker gets at the least, where items can be that short: enough that the last items,
// the heaviest of a range, leave no thread idle for long.
constexpr std::int64_t ItemsPerWorker = 24;

} // namespace

ItemPlan PlanItems(std::int32_t first, std::int32_t last, int threadCount) noexcept {
    const std::int64_t chunks = (std::int64_t{last} - first) / ChunkSize + 1;
    const std::int64_t threads = std::max(threadCount, 1);
    const std::int64_t chunksPerItem =
        std::clamp<std::int64_t>(chunks / (threads * ItemsPerWorker), 1, MostChunksPerItem);
    const std::int64_t items = (chunks + chunksPerItem - 1) / chunksPerItem;
    return {.chunksPerItem = chunksPerItem,
            .items = items,
            .workers = static_cast<int>(std::min(threads, items))};
}

ScanPosition ScanShared(std::int32_t first, std::int32_t last, const ItemPlan& plan,
                        rtl::TStringList& list, ScanProgress* progress, rtl::TextSink* text) {
    ScanPosition position{.next = first, .counter = 0};
    std::unique_ptr<SharedRangeScan> scan;
    try {
        scan = std::make_unique<SharedRangeScan>(first, last, plan, text);
    } catch (const std::bad_alloc&) {
        // Too little memory to share the scan: the calling thread scans the range alone.
    }
    if (scan && !scan->IsReady()) {
        scan.reset();
    }
    if (scan) {
        scan->StartWorkers();
        position = scan->AppendAll(list, progress);
        // Joined and given back before the calling thread goes on alone, where it must.
        scan.reset();
    }
    if (position.next <= last && text != nullptr) {
        text->Abandon();
    }
    return position;
}

} // namespace prime
