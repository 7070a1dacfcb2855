// Exhausted memory on the thread that appends the lines while workers scan ahead. The list's
// blocks are the only array allocations of the largest block size, so those are made to fail
// once armed; the test program replaces the array form of operator new for that alone.
#include "prime/FindPrimes.h"
#include "reference/SmallestFactorSieve.h"
#include "support/ListText.h"
#include "support/RecordedText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr std::size_t LargestListBlock = std::size_t{1} << 20;

std::atomic<bool> listBlocksFail = false;
// When set, only this many more list blocks fail, then memory is there again.
std::atomic<int> failuresLeft = -1;

} // namespace

void* operator new[](std::size_t size) {
    if (size == LargestListBlock && listBlocksFail && failuresLeft-- != 0) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}

namespace prime {
namespace {

// The lines of 0..last, from the sieve.
std::string ExpectedText(std::int32_t last) {
    const std::vector<std::int32_t> factors = sieve::SmallestFactors(0, std::int64_t{last} + 1);
    std::string text;
    std::int32_t counter = 0;
    for (std::int32_t n = 0; n <= last; ++n) {
        if (factors[static_cast<std::size_t>(n)] == 0) {
            text += std::to_string(++counter) + ": " + std::to_string(n) + "\r\n";
        }
    }
    return text;
}

// The workers are stopped and joined before the failure leaves the scan (a thread left running
// would end the test program), and the list keeps the lines before it, numbered from 1.
TEST(FindPrimesOnThreads, ExhaustedMemoryStopsTheWorkersAndKeepsTheLinesBefore) {
    for (const int threads : {2, 3, 1000}) {
        SCOPED_TRACE("on " + std::to_string(threads));
        rtl::TStringList list;
        listBlocksFail = true;
        EXPECT_THROW(FindPrimesOnThreads(0, 30000000, list, threads), std::bad_alloc);
        listBlocksFail = false;
        ASSERT_GT(list.Count(), 1000U);
        const std::string text = ListText(list);
        EXPECT_TRUE(text.starts_with("1: 0\r\n2: 1\r\n3: 2\r\n"));
        const std::size_t lastLine = text.rfind("\r\n", text.size() - 3) + 2;
        EXPECT_TRUE(text.substr(lastLine).starts_with(std::to_string(list.Count()) + ": "));
    }
}

// Memory that runs out while the workers run, and is there again once they are gone, fails
// nothing: the calling thread goes on alone from the line that failed, with every line once.
// The text that took lines during the scan is abandoned, to be written whole from the list.
TEST(FindPrimesOnThreads, MemoryThatRunsOutWhileWorkersRunIsTriedAgainAlone) {
    const std::int32_t last = 30000000;
    const std::string expected = ExpectedText(last);
    for (const int threads : {2, 3, 1000}) {
        SCOPED_TRACE("on " + std::to_string(threads));
        rtl::TStringList list;
        RecordedText text;
        listBlocksFail = true;
        failuresLeft = 1;
        FindPrimesOnThreads(0, last, list, threads, nullptr, &text);
        listBlocksFail = false;
        failuresLeft = -1;
        EXPECT_EQ(ListText(list), expected);
        EXPECT_FALSE(text.IsTaking());
        EXPECT_TRUE(expected.starts_with(text.text));
    }
}

} // namespace
} // namespace prime
