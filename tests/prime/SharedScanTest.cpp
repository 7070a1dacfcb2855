// The scan shared by threads: the same lines, text and progress as one thread gives, for any
// thread count, and how a range is planned into items.
#include "prime/SharedScan.h"
#include "prime/ChunkScan.h"
#include "prime/FindPrimes.h"
#include "rtl/Exceptions.h"
#include "support/ListText.h"
#include "support/RecordedText.h"
#include "support/SieveText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace prime {
namespace {

constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();

// Thread counts: the calling thread alone, the fewest that share, an odd count, and more
// threads than any range below has items.
constexpr int ThreadCounts[] = {1, 2, 3, 1000};

TEST(PlanItems, ItemsGrowWithTheRangeAndWorkersNeverOutnumberThem) {
    struct Case {
        std::int32_t first;
        std::int32_t last;
        int threads;
        ItemPlan plan;
    };
    const Case cases[] = {
        {0, 0, 15, {1, 1, 1}},
        {0, ChunkSize, 15, {1, 2, 2}},
        {Largest - 2000000, Largest, 15, {1, 489, 15}},
        {0, 100000000, 15, {64, 382, 15}},
        {0, Largest, 15, {64, 8192, 15}},
        {0, 48 * ChunkSize - 1, 2, {1, 48, 2}},
        {0, 96 * ChunkSize - 1, 2, {2, 48, 2}},
        {0, 96 * ChunkSize, 2, {2, 49, 2}},
        {0, 10 * ChunkSize, 0, {1, 11, 1}},
        {0, 10 * ChunkSize, -3, {1, 11, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + " on " +
                     std::to_string(c.threads));
        const ItemPlan plan = PlanItems(c.first, c.last, c.threads);
        EXPECT_EQ(plan.chunksPerItem, c.plan.chunksPerItem);
        EXPECT_EQ(plan.items, c.plan.items);
        EXPECT_EQ(plan.workers, c.plan.workers);
    }
}

// Every thread count gives the lines of one thread scanning in order, in the list and in the
// text that takes them during the scan, one caller at a time: around the edges of items that do
// not start on a chunk multiple, for a range smaller than one item, and up to the largest
// number.
TEST(FindPrimesOnThreads, LinesAreThoseOfOneThreadForAnyThreadCount) {
    struct Range {
        std::int32_t first;
        std::int32_t last;
    };
    const Range ranges[] = {
        {0, 0},
        {5, 5 + ChunkSize},
        {1, 200 * ChunkSize + 77},
        {Largest - 40 * ChunkSize - 5, Largest},
        {Largest - 1, Largest},
    };
    for (const Range& range : ranges) {
        const std::string expected = SieveText(range.first, range.last);
        for (const int threads : ThreadCounts) {
            SCOPED_TRACE(std::to_string(range.first) + ".." + std::to_string(range.last) + " on " +
                         std::to_string(threads));
            rtl::TStringList list;
            RecordedText text;
            FindPrimesOnThreads(range.first, range.last, list, threads, nullptr, &text);
            EXPECT_EQ(ListText(list), expected);
            EXPECT_EQ(text.text, expected);
            EXPECT_EQ(text.lines, list.Count());
            EXPECT_FALSE(text.overlapped);
        }
    }
}

// A text that stops taking, as on a full disk, costs the scan nothing: the list is whole, and
// what the text took is its first lines, whole.
TEST(FindPrimesOnThreads, ATextThatStopsTakingLeavesTheListWhole) {
    const std::int32_t last = 300 * ChunkSize;
    const std::string expected = SieveText(0, last);
    for (const int threads : ThreadCounts) {
        SCOPED_TRACE("on " + std::to_string(threads));
        rtl::TStringList list;
        RecordedText text(2);
        FindPrimesOnThreads(0, last, list, threads, nullptr, &text);
        EXPECT_EQ(ListText(list), expected);
        EXPECT_FALSE(text.IsTaking());
        EXPECT_TRUE(expected.starts_with(text.text));
        EXPECT_TRUE(text.text.empty() || text.text.ends_with("\r\n"));
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.text.begin(), text.text.end(), '\n')),
                  text.lines);
    }
}

// Records each advance with the list's count at that moment and the thread that told it.
class RecordedProgress final : public ScanProgress {
public:
    struct Advance {
        std::int32_t scannedThrough;
        std::int32_t linesSoFar;
        std::size_t linesInList;
        std::thread::id thread;
    };

    explicit RecordedProgress(const rtl::TStringList& list) : list_(list) {}

    void Advanced(std::int32_t scannedThrough, std::int32_t linesSoFar) noexcept override {
        advances.push_back({scannedThrough, linesSoFar, list_.Count(), std::this_thread::get_id()});
    }

    std::vector<Advance> advances;

private:
    const rtl::TStringList& list_;
};

// Also for a range whose last chunk ends at the largest number, where the last number scanned
// is one step from overflowing.
TEST(FindPrimesOnThreads, ProgressIsToldInOrderOnTheCallingThreadAfterTheLines) {
    const std::vector<std::pair<std::int32_t, std::int32_t>> ranges = {
        {3, 150 * ChunkSize}, {Largest - 150 * ChunkSize, Largest}};
    for (const auto& [first, last] : ranges) {
        for (const int threads : ThreadCounts) {
            SCOPED_TRACE(std::to_string(first) + " on " + std::to_string(threads));
            rtl::TStringList list;
            RecordedProgress progress(list);
            FindPrimesOnThreads(first, last, list, threads, &progress);
            ASSERT_GT(progress.advances.size(), 1U);
            std::int32_t before = first - 1;
            for (const RecordedProgress::Advance& advance : progress.advances) {
                EXPECT_GT(advance.scannedThrough, before);
                EXPECT_EQ(static_cast<std::size_t>(advance.linesSoFar), advance.linesInList);
                EXPECT_EQ(advance.thread, std::this_thread::get_id());
                before = advance.scannedThrough;
            }
            EXPECT_EQ(progress.advances.back().scannedThrough, last);
            EXPECT_EQ(static_cast<std::size_t>(progress.advances.back().linesSoFar), list.Count());
        }
    }
}

// A negative first number fails as on one thread, before any line, whatever the thread count.
TEST(FindPrimesOnThreads, NegativeStartFailsBeforeAnyLine) {
    for (const int threads : ThreadCounts) {
        SCOPED_TRACE("on " + std::to_string(threads));
        rtl::TStringList list;
        RecordedProgress progress(list);
        EXPECT_THROW(FindPrimesOnThreads(-1, 100 * ChunkSize, list, threads, &progress),
                     rtl::EInvalidOp);
        EXPECT_EQ(list.Count(), 0U);
        EXPECT_TRUE(progress.advances.empty());
    }
}

} // namespace
} // namespace prime
