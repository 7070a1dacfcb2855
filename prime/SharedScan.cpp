#include "prime/SharedScan.h"

#include "prime/ChunkScan.h"
#include "prime/ResultLine.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace prime {

namespace {

// Items a worker gets at the least, where items can be that short: enough that the last items,
// the heaviest of a range, leave no thread idle for long.
constexpr std::int64_t ItemsPerWorker = 24;
// Items a worker may run ahead of the calling thread: enough to ride out an item that takes
// long to append, few enough that the verdicts in flight stay a few MiB.
constexpr std::int64_t ItemsAheadPerWorker = 4;

constexpr std::size_t WordBits = 64;
static_assert(ChunkSize % WordBits == 0);

// Sets words[i / 64] bit i % 64 from accepted[i]; the last word's bits past the verdicts are 0.
void PackVerdicts(std::span<const std::uint8_t> accepted, std::span<std::uint64_t> words) noexcept {
    for (std::size_t word = 0; word * WordBits < accepted.size(); ++word) {
        const std::size_t base = word * WordBits;
        const std::size_t bits = std::min(WordBits, accepted.size() - base);
        std::uint64_t packed = 0;
        for (std::size_t bit = 0; bit < bits; ++bit) {
            packed |= std::uint64_t{accepted[base + bit]} << bit;
        }
        words[word] = packed;
    }
}

class SharedRangeScan {
public:
    SharedRangeScan(std::int32_t first, std::int32_t last, const ItemPlan& plan)
        : first_(first), last_(last), plan_(plan),
          slotCount_(static_cast<std::size_t>(plan.workers * ItemsAheadPerWorker)),
          slotWords_(static_cast<std::size_t>(plan.chunksPerItem * ChunkSize) / WordBits),
          slots_(std::make_unique<std::uint64_t[]>(slotCount_ * slotWords_)),
          slotFreed_(std::make_unique<std::condition_variable[]>(slotCount_)),
          readyItem_(slotCount_, -1) {}
    SharedRangeScan(const SharedRangeScan&) = delete;
    SharedRangeScan& operator=(const SharedRangeScan&) = delete;
    ~SharedRangeScan() { StopWorkers(); }

    // Starts the threads that scan besides the calling thread, plan.workers - 1. A thread the
    // system cannot start is left out: the others share its items.
    void StartWorkers();

    // Appends every item's lines in order, as each is scanned, scanning items itself while the
    // next one is not ready; rethrows a worker's failure.
    void AppendAll(rtl::TStringList& list, ScanProgress* progress);

    // Tells the workers to stop after their current item, and joins them.
    void StopWorkers() noexcept;

private:
    void Work(ChunkBuffers& buffers) noexcept;
    // Waits until the item's slot is free; false when the scan stops first.
    bool WaitForSlot(std::int64_t item);
    void ScanItem(std::int64_t item, ChunkBuffers& buffers);
    void Publish(std::int64_t item);
    void Fail(std::exception_ptr failure) noexcept;
    // Takes the next item where its slot is free, or gives -1. Only for the calling thread,
    // which must not wait for a slot that only it can free.
    std::int64_t TakeItemInReach() noexcept;
    // Scans items in reach until the item is scanned, then waits for it; rethrows a worker's
    // failure instead.
    std::span<const std::uint64_t> WaitForItem(std::int64_t item);
    void Release(std::int64_t item);

    [[nodiscard]] std::int64_t FirstOf(std::int64_t item) const noexcept {
        return first_ + item * plan_.chunksPerItem * ChunkSize;
    }
    [[nodiscard]] std::int64_t EndOf(std::int64_t item) const noexcept {
        return std::min(FirstOf(item + 1), std::int64_t{last_} + 1);
    }
    [[nodiscard]] std::span<std::uint64_t> SlotOf(std::int64_t item) const noexcept {
        return {&slots_[SlotIndexOf(item) * slotWords_], slotWords_};
    }
    [[nodiscard]] std::size_t SlotIndexOf(std::int64_t item) const noexcept {
        return static_cast<std::size_t>(item) % slotCount_;
    }

    const std::int32_t first_;
    const std::int32_t last_;
    const ItemPlan plan_;
    const std::size_t slotCount_;
    const std::size_t slotWords_;
    // Each item's verdicts in its slot, a bit a number, packed by the worker so that the calling
    // thread visits only the accepted numbers.
    const std::unique_ptr<std::uint64_t[]> slots_;
    std::vector<std::unique_ptr<ChunkBuffers>> buffers_;
    std::vector<std::thread> workers_;
    std::atomic<std::int64_t> nextItem_ = 0;

    std::mutex mutex_;
    std::condition_variable itemScanned_;
    // One a slot: only the worker whose item goes there next waits for it.
    const std::unique_ptr<std::condition_variable[]> slotFreed_;
    // Guarded by mutex_: the item each slot holds once scanned, the items appended so far,
    // whether the workers are to stop, and the first failure of a worker.
    std::vector<std::int64_t> readyItem_;
    std::int64_t appended_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

void SharedRangeScan::StartWorkers() {
    const auto threads = static_cast<std::size_t>(plan_.workers);
    buffers_.reserve(threads);
    workers_.reserve(threads);
    buffers_.push_back(std::make_unique<ChunkBuffers>());
    while (buffers_.size() < threads) {
        ChunkBuffers& buffers = *buffers_.emplace_back(std::make_unique<ChunkBuffers>());
        try {
            workers_.emplace_back([this, &buffers] { Work(buffers); });
        } catch (const std::system_error&) {
            // No more threads to be had: a scan with fewer is slower, not wrong.
            break;
        }
    }
}

void SharedRangeScan::StopWorkers() noexcept {
    {
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    for (std::size_t slot = 0; slot < slotCount_; ++slot) {
        slotFreed_[slot].notify_all();
    }
    for (std::thread& worker : workers_) {
        worker.join();
    }
    workers_.clear();
}

void SharedRangeScan::Work(ChunkBuffers& buffers) noexcept {
    try {
        for (std::int64_t item = nextItem_++; item < plan_.items; item = nextItem_++) {
            if (!WaitForSlot(item)) {
                return;
            }
            ScanItem(item, buffers);
            Publish(item);
        }
    } catch (...) {
        Fail(std::current_exception());
    }
}

bool SharedRangeScan::WaitForSlot(std::int64_t item) {
    std::unique_lock lock(mutex_);
    slotFreed_[SlotIndexOf(item)].wait(lock, [&] {
        return stopping_ || item < appended_ + static_cast<std::int64_t>(slotCount_);
    });
    return !stopping_;
}

void SharedRangeScan::ScanItem(std::int64_t item, ChunkBuffers& buffers) {
    const std::int64_t itemFirst = FirstOf(item);
    const std::int64_t itemEnd = EndOf(item);
    const std::span<std::uint64_t> words = SlotOf(item);
    for (std::int64_t start = itemFirst; start < itemEnd; start += ChunkSize) {
        const auto count =
            static_cast<std::int32_t>(std::min<std::int64_t>(ChunkSize, itemEnd - start));
        const std::span<const std::uint8_t> accepted =
            ScanChunk(static_cast<std::int32_t>(start), count, buffers);
        PackVerdicts(accepted,
                     words.subspan(static_cast<std::size_t>(start - itemFirst) / WordBits));
    }
}

void SharedRangeScan::Publish(std::int64_t item) {
    {
        const std::scoped_lock lock(mutex_);
        readyItem_[SlotIndexOf(item)] = item;
    }
    itemScanned_.notify_one();
}

void SharedRangeScan::Fail(std::exception_ptr failure) noexcept {
    {
        const std::scoped_lock lock(mutex_);
        if (!failure_) {
            failure_ = std::move(failure);
        }
    }
    itemScanned_.notify_one();
}

std::int64_t SharedRangeScan::TakeItemInReach() noexcept {
    // Only this thread changes appended_.
    const std::int64_t reach =
        std::min(plan_.items, appended_ + static_cast<std::int64_t>(slotCount_));
    std::int64_t next = nextItem_.load();
    while (next < reach) {
        if (nextItem_.compare_exchange_weak(next, next + 1)) {
            return next;
        }
    }
    return -1;
}

std::span<const std::uint64_t> SharedRangeScan::WaitForItem(std::int64_t item) {
    const auto scanned = [&] { return failure_ || readyItem_[SlotIndexOf(item)] == item; };
    std::unique_lock lock(mutex_);
    while (!scanned()) {
        const std::int64_t taken = TakeItemInReach();
        if (taken < 0) {
            itemScanned_.wait(lock, scanned);
            break;
        }
        lock.unlock();
        ScanItem(taken, *buffers_.front());
        Publish(taken);
        lock.lock();
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    return SlotOf(item);
}

void SharedRangeScan::Release(std::int64_t item) {
    {
        const std::scoped_lock lock(mutex_);
        appended_ = item + 1;
    }
    slotFreed_[SlotIndexOf(item)].notify_all();
}

void SharedRangeScan::AppendAll(rtl::TStringList& list, ScanProgress* progress) {
    std::int32_t counter = 0;
    for (std::int64_t item = 0; item < plan_.items; ++item) {
        const std::span<const std::uint64_t> verdicts = WaitForItem(item);
        const std::int64_t itemFirst = FirstOf(item);
        const std::int64_t itemEnd = EndOf(item);
        const auto numbers = static_cast<std::size_t>(itemEnd - itemFirst);
        for (std::size_t word = 0; word * WordBits < numbers; ++word) {
            const auto wordFirst =
                static_cast<std::int32_t>(itemFirst + static_cast<std::int64_t>(word * WordBits));
            for (std::uint64_t bits = verdicts[word]; bits != 0; bits &= bits - 1) {
                ++counter;
                AddResultLine(list, counter, wordFirst + std::countr_zero(bits));
            }
        }
        Release(item);
        if (progress != nullptr) {
            progress->Advanced(static_cast<std::int32_t>(itemEnd - 1), counter);
        }
    }
}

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

void ScanShared(std::int32_t first, std::int32_t last, const ItemPlan& plan, rtl::TStringList& list,
                ScanProgress* progress) {
    SharedRangeScan scan(first, last, plan);
    scan.StartWorkers();
    scan.AppendAll(list, progress);
    scan.StopWorkers();
}

} // namespace prime
