/*
 * Scans a range on several threads while its lines reach one list, and one text, in order. Threads
 * draw item numbers from an atomic counter, scan each item into the slot its number picks and mark
 * it ready under the mutex. The calling thread appends ready items in turn and releases each for
 * rendering or, without rendering, frees its slot. Threads with nothing to scan yet render, one at
 * a time writes, and a slot then comes free once its text is written.
 */
#include "prime/SharedRangeScan.h"

#include "prime/ChunkScan.h"
#include "prime/ResultLine.h"

#include <new>
#include <system_error>

namespace prime {

// Three workers, the calling thread among them, get 12 slots. The slot pointers are read from
// workspace_, so it has to stay declared before them.
SharedRangeScan::SharedRangeScan(std::int32_t first, std::int32_t last, const ItemPlan& plan,
                                 rtl::TextSink* text)
    : first_(first), last_(last), plan_(plan),
      slotCount_(static_cast<std::size_t>(plan.workers * ItemsAheadPerWorker)),
      slotWords_(static_cast<std::size_t>(plan.chunksPerItem * ChunkSize) / WordBits),
      workspace_(static_cast<std::size_t>(plan.workers), slotCount_, slotWords_),
      ring_(text != nullptr && text->IsTaking()), text_(text), readyItem_(workspace_.ReadyItems()),
      renderedItem_(workspace_.RenderedItems()), texts_(workspace_.Texts()) {
    workers_.reserve(static_cast<std::size_t>(plan.workers));
}

void SharedRangeScan::StartWorkers() {
    for (int worker = 1; worker < plan_.workers; ++worker) {
        // Buffers 0 stays with the calling thread, which scans items in WaitForItem.
        ChunkBuffers& buffers = workspace_.Buffers()[worker];
        try {
            workers_.push_back(
                std::make_unique<rtl::WorkerThread>([this, &buffers] { Work(buffers); }));
        } catch (const std::system_error&) {
            // No more threads to be had: a scan with fewer is slower, not wrong.
            break;
        } catch (const std::bad_alloc&) {
            // Nor memory to start another.
            break;
        }
    }
}

void SharedRangeScan::StopWorkers() noexcept {
    {
        // Set under the mutex, so that a worker between its test of stopping_ and its wait cannot
        // miss the wake-up. The lock is let go before the join, since the workers need it to see
        // the flag.
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    workChanged_.notify_all();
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
        RenderRest();
    } catch (...) {
        Fail(std::current_exception());
    }
}

// Rendering comes first: it is what frees the slots.
bool SharedRangeScan::WaitForSlot(std::int64_t item) {
    Lock lock(mutex_);
    while (!stopping_) {
        if (RenderOne(lock)) {
            continue;
        }
        if (IsSlotFree(item)) {
            return true;
        }
        workChanged_.wait(lock);
    }
    return false;
}

void SharedRangeScan::RenderRest() {
    if (!Renders()) {
        return;
    }
    Lock lock(mutex_);
    while (!stopping_ && nextToRender_ < plan_.items) {
        if (!RenderOne(lock)) {
            workChanged_.wait(lock);
        }
    }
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
        // Each chunk starts on a whole word, ChunkSize being a multiple of 64, so the division
        // loses nothing.
        PackVerdicts(accepted,
                     words.subspan(static_cast<std::size_t>(start - itemFirst) / WordBits));
    }
}

void SharedRangeScan::Publish(std::int64_t item) {
    {
        const std::scoped_lock lock(mutex_);
        // The item number, not a flag, marks the slot: with 12 slots, items 0 and 12 share slot 0,
        // and an old 0 must not pass for 12. The lock also makes the packed words visible to the
        // calling thread.
        readyItem_[SlotIndexOf(item)] = item;
    }
    callerWoken_.notify_one();
}

void SharedRangeScan::Fail(std::exception_ptr failure) noexcept {
    {
        const std::scoped_lock lock(mutex_);
        if (!failure_) {
            failure_ = std::move(failure);
        }
    }
    callerWoken_.notify_one();
}

void SharedRangeScan::RethrowFailure() const {
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

std::int64_t SharedRangeScan::TakeItemInReach() noexcept {
    // With 12 slots and 5 items released, reach is 17 and item 16 the last to take.
    const std::int64_t reach =
        std::min(plan_.items, Released() + static_cast<std::int64_t>(slotCount_));
    std::int64_t next = nextItem_.load();
    while (next < reach) {
        // A drawn item cannot be put back, so the counter moves only while next is in reach; a
        // failed exchange reloads next.
        if (nextItem_.compare_exchange_weak(next, next + 1)) {
            return next;
        }
    }
    return -1;
}

std::span<const std::uint64_t> SharedRangeScan::WaitForItem(std::int64_t item) {
    Lock lock(mutex_);
    while (!failure_ && readyItem_[SlotIndexOf(item)] != item) {
        if (const std::int64_t taken = TakeItemInReach(); taken >= 0) {
            lock.unlock();
            ScanItem(taken, workspace_.Buffers()[0]);
            lock.lock();
            readyItem_[SlotIndexOf(taken)] = taken;
            continue;
        }
        if (!RenderOne(lock)) {
            callerWoken_.wait(lock);
        }
    }
    RethrowFailure();
    return VerdictsOf(item);
}

bool SharedRangeScan::AppendLines(rtl::TStringList& list, std::int64_t item,
                                  std::span<const std::uint64_t> verdicts, ScanPosition& position) {
    try {
        ForEachAccepted(verdicts, FirstOf(item), [&](std::int32_t n) {
            // Set before the append, so that a failure leaves next at the number whose line is
            // missing and counter at the lines appended.
            position.next = n;
            AddResultLine(list, position.counter + 1, n);
            ++position.counter;
        });
    } catch (const std::bad_alloc&) {
        // Not the end of the run while other threads hold memory: once they have given it back
        // the calling thread tries again alone, and that failure ends the run.
        return false;
    }
    return true;
}

void SharedRangeScan::HandOver(std::int64_t item, std::int32_t counterBefore,
                               std::int32_t counterAfter) {
    // The text's fields are filled in before appended_ moves on, for a renderer may take the item
    // at once.
    if (Renders()) {
        ItemText& text = texts_[SlotIndexOf(item)];
        text.counterBefore = counterBefore;
        text.lines = counterAfter - counterBefore;
        SetAsideSpace(text, item, counterAfter);
    }
    {
        const std::scoped_lock lock(mutex_);
        appended_ = item + 1;
    }
    if (Renders()) {
        // Any one worker can render the new item, but a freed slot serves only the worker whose
        // item it brings into reach, so all are woken then.
        workChanged_.notify_one();
    } else {
        workChanged_.notify_all();
    }
}

void SharedRangeScan::SetAsideSpace(ItemText& text, std::int64_t item, std::int32_t counterAfter) {
    // An upper bound, each line counted at the digits of the item's last number and counter: 500
    // lines of up to 16 bytes set aside 8000.
    text.space = text_->IsTaking()
                     ? static_cast<std::size_t>(text.lines) *
                           ResultLineSize(counterAfter, static_cast<std::int32_t>(EndOf(item) - 1))
                     : 0;
    if (text.space > TextRing::Size) {
        text_->Abandon();
        text.space = 0;
    }
    const std::uint64_t start = ring_.NextStart(text.space);
    Lock lock(mutex_);
    RenderWhile(lock, [&] { return ring_.IsInTheWay(start, text.space); });
    ring_.SetAside(text, start);
}

bool SharedRangeScan::RenderOne(Lock& lock) {
    if (!Renders() || nextToRender_ == appended_) {
        return false;
    }
    const std::int64_t item = nextToRender_++;
    lock.unlock();
    ring_.Render(texts_[SlotIndexOf(item)], VerdictsOf(item), FirstOf(item));
    lock.lock();
    renderedItem_[SlotIndexOf(item)] = item;
    WriteInOrder(lock);
    return true;
}

// One thread writes at a time, every item rendered in order that it finds; the others go on.
void SharedRangeScan::WriteInOrder(Lock& lock) {
    // The writer looks again under the lock after each append, so it finds what this thread has
    // just rendered. Items 5 and 6 rendered before 4 stay unwritten until 4 is rendered, then go
    // out after it.
    if (writing_) {
        return;
    }
    writing_ = true;
    while (written_ < appended_ && renderedItem_[SlotIndexOf(written_)] == written_) {
        const std::int64_t item = written_;
        const ItemText& text = texts_[SlotIndexOf(item)];
        lock.unlock();
        // An item without text still moves written_ on, or its slot would never come free.
        if (text.size > 0) {
            text_->Append(ring_.TextOf(text), static_cast<std::size_t>(text.lines));
        }
        lock.lock();
        written_ = item + 1;
        ring_.GiveBack(text);
        workChanged_.notify_all();
        callerWoken_.notify_one();
    }
    writing_ = false;
}

void SharedRangeScan::WaitUntilWritten() {
    if (!Renders()) {
        return;
    }
    Lock lock(mutex_);
    RenderWhile(lock, [&] { return written_ < plan_.items; });
}

ScanPosition SharedRangeScan::AppendAll(rtl::TStringList& list, ScanProgress* progress) {
    ScanPosition position{.next = first_, .counter = 0};
    for (std::int64_t item = 0; item < plan_.items; ++item) {
        const std::span<const std::uint64_t> verdicts = WaitForItem(item);
        const std::int32_t counterBefore = position.counter;
        if (!AppendLines(list, item, verdicts, position)) {
            return position;
        }
        HandOver(item, counterBefore, position.counter);
        if (progress != nullptr) {
            progress->Advanced(static_cast<std::int32_t>(EndOf(item) - 1), position.counter);
        }
    }
    WaitUntilWritten();
    // 64 bits wide, as last may be 2147483647 and the position past it is 2147483648.
    return {.next = std::int64_t{last_} + 1, .counter = position.counter};
}

} // namespace prime
