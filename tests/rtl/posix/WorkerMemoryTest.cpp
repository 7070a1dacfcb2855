// What the scan's workers take from the system and give back: mapped pages and threads on
// stacks of their own, and how a refusal of either is told.
#include "rtl/MappedMemory.h"
#include "rtl/WorkerThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// Whether any page of the stretch is mapped in this process.
bool IsMapped(const std::byte* begin, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = address / page * page;
    const std::uintptr_t length = address + size - first;
    std::vector<unsigned char> resident((length + page - 1) / page);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the page that holds begin.
    return ::mincore(reinterpret_cast<void*>(first), length, resident.data()) == 0 ||
           errno != ENOMEM;
}

TEST(MappedMemory, GivesZeroedPagesAndGivesThemBackToTheSystem) {
    constexpr std::size_t Size = std::size_t{3} << 20;
    const std::byte* address = nullptr;
    {
        const rtl::MappedMemory memory(Size);
        ASSERT_TRUE(memory);
        address = memory.Data();
        EXPECT_EQ(memory.Size(), Size);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(address) %
                      static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)),
                  0U);
        EXPECT_TRUE(
            std::all_of(address, address + Size, [](std::byte b) { return b == std::byte{0}; }));
        EXPECT_TRUE(IsMapped(address, Size));
    }
    EXPECT_FALSE(IsMapped(address, Size));
}

// A size the address space cannot hold: the system refuses it, and the block is empty.
TEST(MappedMemory, ARefusedMappingIsAnEmptyBlock) {
    const rtl::MappedMemory memory(std::size_t{1} << 62U);
    EXPECT_FALSE(memory);
    EXPECT_EQ(memory.Data(), nullptr);
    EXPECT_EQ(memory.Size(), 0U);
}

TEST(WorkerThread, RunsItsBodyAndGivesItsStackBackAtTheJoin) {
    std::atomic<int> runs = 0;
    std::atomic<const std::byte*> onStack = nullptr;
    {
        const rtl::WorkerThread worker([&] {
            const std::byte local{};
            onStack = &local;
            ++runs;
        });
    }
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(IsMapped(onStack, 1));
}

// Lowers the process's address space to what it uses now, for the life of a test.
class NoMoreAddressSpace {
public:
    NoMoreAddressSpace() {
        ::getrlimit(RLIMIT_AS, &saved_);
        std::ifstream status("/proc/self/statm");
        std::size_t pages = 0;
        status >> pages;
        const rlimit lowered{.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)),
                             .rlim_max = saved_.rlim_max};
        set_ = pages > 0 && ::setrlimit(RLIMIT_AS, &lowered) == 0;
    }
    NoMoreAddressSpace(const NoMoreAddressSpace&) = delete;
    NoMoreAddressSpace& operator=(const NoMoreAddressSpace&) = delete;
    ~NoMoreAddressSpace() { ::setrlimit(RLIMIT_AS, &saved_); }

    [[nodiscard]] bool IsSet() const noexcept { return set_; }

private:
    rlimit saved_{};
    bool set_ = false;
};

// No room for its stack: the thread is not started, and the caller is told so, to go on with
// the threads it has.
TEST(WorkerThread, AThreadThatCannotStartIsASystemError) {
    std::atomic<int> runs = 0;
    const NoMoreAddressSpace limit;
    if (!limit.IsSet()) {
        GTEST_SKIP() << "the address space cannot be limited here";
    }
    EXPECT_THROW(rtl::WorkerThread([&] { ++runs; }), std::system_error);
    EXPECT_EQ(runs, 0);
}

} // namespace
