// Exhausted memory on the thread that appends the lines while workers scan ahead. The list's
// blocks are the only array allocations of the largest block size, so those are made to fail
// once armed; the test program replaces the array form of operator new for that alone.
#include "prime/FindPrimes.h"
#include "support/ListText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr std::size_t LargestListBlock = std::size_t{1} << 20;

std::atomic<bool> listBlocksFail = false;

} // namespace

void* operator new[](std::size_t size) {
    if (size == LargestListBlock && listBlocksFail) {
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

// The workers are stopped and joined before the failure leaves the scan (a thread left running
// would end the test program), and the list keeps the lines before it, numbered from 1.
TEST(FindPrimesOnThreads, ExhaustedMemoryStopsTheWorkersAndKeepsTheLinesBefore) {
    for (const int threads : {2, 3, 1000}) {
        SCOPED_TRACE("on " + std::to_string(threads));
        std::unique_ptr<rtl::TStringList> list;
        listBlocksFail = true;
        EXPECT_THROW(FindPrimesOnThreads(0, 30000000, list, threads), std::bad_alloc);
        listBlocksFail = false;
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->Count(), 1000U);
        const std::string text = ListText(*list);
        EXPECT_TRUE(text.starts_with("1: 0\r\n2: 1\r\n3: 2\r\n"));
        const std::size_t lastLine = text.rfind("\r\n", text.size() - 3) + 2;
        EXPECT_TRUE(text.substr(lastLine).starts_with(std::to_string(list->Count()) + ": "));
    }
}

} // namespace
} // namespace prime
