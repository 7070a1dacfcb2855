#include "windows/SystemCalls.h"
#include "FailingCalls.h"
#include "support/ScopedReplacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A handle that takes at most 3 bytes a call, then fails once it holds `capacity` bytes.
struct Stingy {
    static inline std::string received;
    static inline std::size_t capacity = 0;

    static BOOL WINAPI Write(HANDLE, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED) {
        if (received.size() >= capacity) {
            ::SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        const std::size_t taken =
            std::min({std::size_t{count}, std::size_t{3}, capacity - received.size()});
        received.append(static_cast<const char*>(bytes), taken);
        *written = static_cast<DWORD>(taken);
        return TRUE;
    }

    static void Reset(std::size_t newCapacity) {
        received.clear();
        capacity = newCapacity;
    }
};

TEST(WriteAll, ResumesAfterPartialWrites) {
    Stingy::Reset(1000);
    const ScopedReplacement fake(rtl::windows::Calls(),
                                 rtl::windows::SystemCalls{.writeFile = Stingy::Write,
                                                           .flushFileBuffers = ::FlushFileBuffers});
    const std::string text = "0123456789abcdefghij";
    EXPECT_EQ(rtl::windows::WriteAll(nullptr, text), 0U);
    EXPECT_EQ(Stingy::received, text);
}

TEST(WriteAll, StopsAtTheFirstFailureAndGivesItsCode) {
    Stingy::Reset(7);
    const ScopedReplacement fake(rtl::windows::Calls(),
                                 rtl::windows::SystemCalls{.writeFile = Stingy::Write,
                                                           .flushFileBuffers = ::FlushFileBuffers});
    EXPECT_EQ(rtl::windows::WriteAll(nullptr, std::string_view("0123456789abcdefghij")),
              static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(Stingy::received, "0123456");
}

TEST(WriteAll, TreatsAWriteThatMovesNothingAsAFailure) {
    const ScopedReplacement fake(rtl::windows::Calls(),
                                 rtl::windows::SystemCalls{.writeFile = WritesNothing,
                                                           .flushFileBuffers = ::FlushFileBuffers});
    EXPECT_EQ(rtl::windows::WriteAll(nullptr, std::string_view("x")),
              static_cast<DWORD>(ERROR_WRITE_FAULT));
}

} // namespace
