#include "prime/SharedScan.h"

#include "prime/ChunkScan.h"
#include "prime/ResultLine.h"
#include "rtl/MappedMemory.h"
#include "rtl/WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <system_error>
#include <vector>

namespace prime {

namespace {

// Items a worker gets at the least, where items can be that short: enough that the last items,
// the heaviest of a range, leave no thread idle for long.
constexpr std::int64_t ItemsPerWorker = 24;
// Items a worker may run ahead of the items appended (or, with a text, written): enough to ride
// out an item that takes long to append or write, few enough that the verdicts and texts in
// flight stay a few MiB.
constexpr std::int64_t ItemsAheadPerWorker = 4;

// The room for the texts in flight: many items' worth at any point of the range, a few MiB.
constexpr std::size_t TextRingSize = std::size_t{4} << 20;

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

// Calls line(n) for each accepted n of the numbers from first on whose verdicts words hold.
template <class Line>
void ForEachAccepted(std::span<const std::uint64_t> words, std::int64_t first, Line line) {
    for (std::size_t word = 0; word < words.size(); ++word) {
        const auto wordFirst =
            static_cast<std::int32_t>(first + static_cast<std::int64_t>(word * WordBits));
        for (std::uint64_t bits = words[word]; bits != 0; bits &= bits - 1) {
            line(wordFirst + std::countr_zero(bits));
        }
    }
}

// An item's lines as text, in the ring of texts: room set aside by the calling thread from
// start on (a position counted from the ring's beginning, round and round), filled by the
// thread that renders it, handed to the text in order and given back.
struct ItemText {
    std::uint64_t start = 0;
    std::size_t room = 0;
    std::size_t size = 0;
    std::int32_t counterBefore = 0;
    std::int32_t lines = 0;
};

// Where the scan's memory lies: the workers' buffers, the verdicts' slots and what is kept of
// each slot, one block taken from the system and given back whole, so that nothing of it stays
// behind for a scan on the calling thread alone to miss.
class Workspace {
public:
    Workspace(std::size_t buffers, std::size_t slots, std::size_t slotWords)
        : buffers_(buffers), slots_(slots), slotWords_(slotWords),
          memory_(BufferBytes() + slots * (slotWords * sizeof(std::uint64_t) + sizeof(ItemText) +
                                           2 * sizeof(std::int64_t))) {
        if (memory_) {
            // The block is zeroed, which is what each slot starts from but the items: none yet.
            std::uninitialized_default_construct_n(Buffers(), buffers_);
            std::uninitialized_default_construct_n(Texts(), slots_);
            std::fill_n(ReadyItems(), slots_, -1);
            std::fill_n(RenderedItems(), slots_, -1);
        }
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace() {
        if (memory_) {
            std::destroy_n(Buffers(), buffers_);
        }
    }

    [[nodiscard]] bool IsReady() const noexcept { return static_cast<bool>(memory_); }

    [[nodiscard]] ChunkBuffers* Buffers() const noexcept {
        return std::launder(reinterpret_cast<ChunkBuffers*>(memory_.Data()));
    }
    [[nodiscard]] std::uint64_t* Words() const noexcept {
        return reinterpret_cast<std::uint64_t*>(memory_.Data() + BufferBytes());
    }
    [[nodiscard]] ItemText* Texts() const noexcept {
        return reinterpret_cast<ItemText*>(Words() + slots_ * slotWords_);
    }
    [[nodiscard]] std::int64_t* ReadyItems() const noexcept {
        return reinterpret_cast<std::int64_t*>(Texts() + slots_);
    }
    [[nodiscard]] std::int64_t* RenderedItems() const noexcept { return ReadyItems() + slots_; }

private:
    [[nodiscard]] std::size_t BufferBytes() const noexcept {
        return buffers_ * sizeof(ChunkBuffers);
    }

    std::size_t buffers_;
    std::size_t slots_;
    std::size_t slotWords_;
    rtl::MappedMemory memory_;
};
static_assert(sizeof(ChunkBuffers) % alignof(std::uint64_t) == 0 &&
              sizeof(ItemText) % alignof(std::int64_t) == 0);

class SharedRangeScan {
public:
    SharedRangeScan(std::int32_t first, std::int32_t last, const ItemPlan& plan,
                    rtl::TextSink* text)
        : first_(first), last_(last), plan_(plan),
          slotCount_(static_cast<std::size_t>(plan.workers * ItemsAheadPerWorker)),
          slotWords_(static_cast<std::size_t>(plan.chunksPerItem * ChunkSize) / WordBits),
          workspace_(static_cast<std::size_t>(plan.workers), slotCount_, slotWords_),
          ring_(text != nullptr && text->IsTaking() ? rtl::MappedMemory(TextRingSize)
                                                    : rtl::MappedMemory()),
          text_(text), readyItem_(workspace_.ReadyItems()),
          renderedItem_(workspace_.RenderedItems()), texts_(workspace_.Texts()) {
        workers_.reserve(static_cast<std::size_t>(plan.workers));
    }
    SharedRangeScan(const SharedRangeScan&) = delete;
    SharedRangeScan& operator=(const SharedRangeScan&) = delete;
    ~SharedRangeScan() { StopWorkers(); }

    // Whether the scan has its memory, the ring for a text that takes lines among it; without
    // it, the calling thread scans alone, as it would with a single processor.
    [[nodiscard]] bool IsReady() const noexcept {
        return workspace_.IsReady() && (ring_ || text_ == nullptr || !text_->IsTaking());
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
    // Sets aside room in the ring for the item's text, rendering items while there is none.
    void TakeRoom(ItemText& text, std::int64_t item, std::int32_t counterAfter);
    // Renders the next item due, if any, and writes what is then due in order; gives whether
    // there was one.
    bool RenderOne(Lock& lock);
    void Render(std::int64_t item) noexcept;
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
    [[nodiscard]] char* RingAt(std::uint64_t position) const noexcept {
        return reinterpret_cast<char*>(ring_.Data()) + position % TextRingSize;
    }
    // Whether items are rendered and written: while the text takes them, and to the end once
    // they are.
    [[nodiscard]] bool Renders() const noexcept { return static_cast<bool>(ring_); }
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
    const Workspace workspace_;
    const rtl::MappedMemory ring_;
    rtl::TextSink* const text_;
    std::vector<std::unique_ptr<rtl::WorkerThread>> workers_;
    std::atomic<std::int64_t> nextItem_ = 0;
    // Where the next text goes in the ring; only the calling thread uses it.
    std::uint64_t ringHead_ = 0;

    std::mutex mutex_;
    // The workers wait here for a free slot or an item to render, the calling thread on its own.
    std::condition_variable workChanged_;
    std::condition_variable callerWoken_;
    // Guarded by mutex_: the item each slot holds once scanned and once rendered, the items
    // appended, rendered (or being rendered) and written so far, the ring's room given back,
    // whether one thread is writing, whether the workers are to stop, and the first failure of
    // a worker.
    std::int64_t* const readyItem_;
    std::int64_t* const renderedItem_;
    ItemText* const texts_;
    std::int64_t appended_ = 0;
    std::int64_t nextToRender_ = 0;
    std::int64_t written_ = 0;
    std::uint64_t ringTail_ = 0;
    bool writing_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

void SharedRangeScan::StartWorkers() {
    for (int worker = 1; worker < plan_.workers; ++worker) {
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
        PackVerdicts(accepted,
                     words.subspan(static_cast<std::size_t>(start - itemFirst) / WordBits));
    }
}

void SharedRangeScan::Publish(std::int64_t item) {
    {
        const std::scoped_lock lock(mutex_);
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
    const std::int64_t reach =
        std::min(plan_.items, Released() + static_cast<std::int64_t>(slotCount_));
    std::int64_t next = nextItem_.load();
    while (next < reach) {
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
    if (Renders()) {
        ItemText& text = texts_[SlotIndexOf(item)];
        text.counterBefore = counterBefore;
        text.lines = counterAfter - counterBefore;
        TakeRoom(text, item, counterAfter);
    }
    {
        const std::scoped_lock lock(mutex_);
        appended_ = item + 1;
    }
    if (Renders()) {
        workChanged_.notify_one();
    } else {
        workChanged_.notify_all();
    }
}

// Texts are given back in the order they are set aside, so the ring is used round and round; a
// text that would not fit before its end starts at its beginning again.
void SharedRangeScan::TakeRoom(ItemText& text, std::int64_t item, std::int32_t counterAfter) {
    text.room = text_->IsTaking()
                    ? static_cast<std::size_t>(text.lines) *
                          ResultLineSize(counterAfter, static_cast<std::int32_t>(EndOf(item) - 1))
                    : 0;
    if (text.room > TextRingSize) {
        text_->Abandon();
        text.room = 0;
    }
    std::uint64_t start = ringHead_;
    if (start % TextRingSize + text.room > TextRingSize) {
        start += TextRingSize - start % TextRingSize;
    }
    Lock lock(mutex_);
    // Where nothing is in flight, nothing stands in the way, wherever the text starts.
    RenderWhile(lock, [&] {
        return ringTail_ != ringHead_ && start + text.room - ringTail_ > TextRingSize;
    });
    text.start = start;
    ringHead_ = start + text.room;
}

bool SharedRangeScan::RenderOne(Lock& lock) {
    if (!Renders() || nextToRender_ == appended_) {
        return false;
    }
    const std::int64_t item = nextToRender_++;
    lock.unlock();
    Render(item);
    lock.lock();
    renderedItem_[SlotIndexOf(item)] = item;
    WriteInOrder(lock);
    return true;
}

void SharedRangeScan::Render(std::int64_t item) noexcept {
    ItemText& text = texts_[SlotIndexOf(item)];
    if (text.room == 0) {
        text.size = 0;
        return;
    }
    char* const begin = RingAt(text.start);
    const char* const end = begin + text.room;
    char* out = begin;
    rtl::NumberedLine lines = ResultLinesAfter(text.counterBefore);
    ForEachAccepted(VerdictsOf(item), FirstOf(item),
                    [&](std::int32_t n) { WriteResultLine(lines, out, end, n); });
    text.size = static_cast<std::size_t>(out - begin);
}

// One thread writes at a time, every item rendered in order that it finds; the others go on.
void SharedRangeScan::WriteInOrder(Lock& lock) {
    if (writing_) {
        return;
    }
    writing_ = true;
    while (written_ < appended_ && renderedItem_[SlotIndexOf(written_)] == written_) {
        const std::int64_t item = written_;
        const ItemText& text = texts_[SlotIndexOf(item)];
        lock.unlock();
        if (text.size > 0) {
            text_->Append({RingAt(text.start), text.size}, static_cast<std::size_t>(text.lines));
        }
        lock.lock();
        written_ = item + 1;
        ringTail_ = text.start + text.room;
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
    return {.next = std::int64_t{last_} + 1, .counter = position.counter};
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
