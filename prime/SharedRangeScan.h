// The range scan shared among threads, as ScanShared runs it: items of consecutive chunks
// handed out in order, their lines appended in order by the calling thread, and their text
// rendered and written in order by the others.
#pragma once

#include "prime/ChunkBuffers.h"
#include "prime/PackedVerdicts.h"
#include "prime/ScanWorkspace.h"
#include "prime/SharedScan.h"
#include "prime/TextRing.h"
#include "rtl/StringList.h"
#include "rtl/TextSink.h"
#include "rtl/WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace prime {

// Items a worker may run ahead of the items appended (or, with a text, written): enough to ride
// out an item that takes long to append or write, few enough that the verdicts and texts in
// flight stay a few MiB.
inline constexpr std::int64_t ItemsAheadPerWorker = 4;

// A shared scan's hand-out of items to the threads and the calling thread's ordered append, with
// each item's text rendered into the ring and handed on in order while the text takes it.
class SharedRangeScan {
public:
    SharedRangeScan(std::int32_t first, std::int32_t last, const ItemPlan& plan,
                    rtl::TextSink* text);
    SharedRangeScan(const SharedRangeScan&) = delete;
    SharedRangeScan& operator=(const SharedRangeScan&) = delete;
    ~SharedRangeScan() { StopWorkers(); }

    // Whether the scan has its memory, the ring for a text that takes lines among it; without
    // it, the calling thread scans alone, as it would with a single processor.
    [[nodiscard]] bool IsReady() const noexcept {
        return workspace_.IsReady() &&
               (ring_.HasMemory() || text_ == nullptr || !text_->IsTaking());
    }

    // Starts the threads that scan besides the calling thread, plan.workers - 1. A thread the
    // system cannot start is left out: the others share its items.
    void StartWorkers();

    // Appends every item's lines in order, as each is scanned, scanning items itself while the
    // next one is not ready; with a text, returns once it has taken every line. Gives the
    // position past last, or that of the line the list had no memory for; rethrows a worker's
    // failure.
    ScanPosition AppendAll(rtl::TStringList& list, ScanProgress* progress);

    // Tells the workers to stop after their current item, and joins them.
    void StopWorkers() noexcept;

private:
    using Lock = std::unique_lock<std::mutex>;

    void Work(ChunkBuffers& buffers) noexcept;
    // Waits until the item's slot is free, rendering items meanwhile; false when the scan stops
    // first.
    bool WaitForSlot(std::int64_t item);
    // Renders items while any are left to render, for a worker with no item left to scan.
    void RenderRest();
    void ScanItem(std::int64_t item, ChunkBuffers& buffers);
    void Publish(std::int64_t item);
    void Fail(std::exception_ptr failure) noexcept;
    // Takes the next item where its slot is free, or gives -1. Only for the calling thread,
    // which must not wait for a slot that only it can free.
    std::int64_t TakeItemInReach() noexcept;
    // Scans or renders items until the item is scanned; rethrows a worker's failure instead.
    std::span<const std::uint64_t> WaitForItem(std::int64_t item);
    // Appends the item's lines, counting on in position; false where the list had no memory.
    [[nodiscard]] bool AppendLines(rtl::TStringList& list, std::int64_t item,
                                   std::span<const std::uint64_t> verdicts, ScanPosition& position);
    // Hands the appended item on to be rendered, or frees its slot where there is no text.
    void HandOver(std::int64_t item, std::int32_t counterBefore, std::int32_t counterAfter);
    // Sets aside space in the ring for the item's text, rendering items while there is none.
    void SetAsideSpace(ItemText& text, std::int64_t item, std::int32_t counterAfter);
    // Renders the next item due, if any, and writes what is then due in order; gives whether
    // there was one.
    bool RenderOne(Lock& lock);
    void WriteInOrder(Lock& lock);
    // Renders items until the text has taken every line; rethrows a worker's failure instead.
    void WaitUntilWritten();
    // Renders items, or waits for the others to, while blocked() holds for the calling thread;
    // rethrows a worker's failure instead.
    template <class Blocked> void RenderWhile(Lock& lock, Blocked blocked) {
        while (!failure_ && blocked()) {
            if (!RenderOne(lock)) {
                callerWoken_.wait(lock);
            }
        }
        RethrowFailure();
    }
    void RethrowFailure() const;

    [[nodiscard]] std::int64_t FirstOf(std::int64_t item) const noexcept {
        return first_ + item * plan_.chunksPerItem * ChunkSize;
    }
    [[nodiscard]] std::int64_t EndOf(std::int64_t item) const noexcept {
        return std::min(FirstOf(item + 1), std::int64_t{last_} + 1);
    }
    [[nodiscard]] std::span<std::uint64_t> SlotOf(std::int64_t item) const noexcept {
        return {workspace_.Words() + SlotIndexOf(item) * slotWords_, slotWords_};
    }
    [[nodiscard]] std::span<const std::uint64_t> VerdictsOf(std::int64_t item) const noexcept {
        const auto numbers = static_cast<std::size_t>(EndOf(item) - FirstOf(item));
        return SlotOf(item).first((numbers + WordBits - 1) / WordBits);
    }
    [[nodiscard]] std::size_t SlotIndexOf(std::int64_t item) const noexcept {
        return static_cast<std::size_t>(item) % slotCount_;
    }
    // Whether items are rendered and written: while the text takes them, and to the end once
    // they are.
    [[nodiscard]] bool Renders() const noexcept { return ring_.HasMemory(); }
    // Items before this have given their slots back: appended, or where they are rendered,
    // written.
    [[nodiscard]] std::int64_t Released() const noexcept {
        return Renders() ? written_ : appended_;
    }
    [[nodiscard]] bool IsSlotFree(std::int64_t item) const noexcept {
        return item < Released() + static_cast<std::int64_t>(slotCount_);
    }

    const std::int32_t first_;
    const std::int32_t last_;
    const ItemPlan plan_;
    const std::size_t slotCount_;
    const std::size_t slotWords_;
    // Each item's verdicts in its slot, a bit a number, packed by the worker so that the calling
    // thread visits only the accepted numbers; its text in the ring.
    const ScanWorkspace workspace_;
    TextRing ring_;
    rtl::TextSink* const text_;
    std::vector<std::unique_ptr<rtl::WorkerThread>> workers_;
    std::atomic<std::int64_t> nextItem_ = 0;

    std::mutex mutex_;
    // The workers wait here for a free slot or an item to render, the calling thread on its own.
    std::condition_variable workChanged_;
    std::condition_variable callerWoken_;
    // Guarded by mutex_, as is the ring's space given back: the item each slot holds once
    // scanned and once rendered, the items appended, rendered (or being rendered) and written so
    // far, whether one thread is writing, whether the workers are to stop, and the first failure
    // of a worker.
    std::int64_t* const readyItem_;
    std::int64_t* const renderedItem_;
    ItemText* const texts_;
    std::int64_t appended_ = 0;
    std::int64_t nextToRender_ = 0;
    std::int64_t written_ = 0;
    bool writing_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

} // namespace prime
