// Writing a whole text through the replaceable calls, across short writes and failures.
#include "windows/SystemCalls.h"
#include "FailingCalls.h"
#include "support/FakeState.h"
#include "support/ScopedReplacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A handle that takes at most 3 bytes a call, then fails once it holds `capacity` bytes.
struct Handle {
    std::string received;
    // Room in bytes. It starts at 0, which makes the very first write fail, so a test that
    // installs StingyWrite sets it first.
    std::size_t capacity = 0;
};
using FakeHandle = FakeState<Handle>;

BOOL WINAPI StingyWrite(HANDLE, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED) {
    // The call table holds plain function pointers, which carry no state, so the fake is reached
    // through Current().
    Handle& fake = FakeHandle::Current();
    // Checked before the subtraction below, which therefore cannot wrap, and a full handle fails
    // rather than succeeding with 0 bytes.
    if (fake.received.size() >= fake.capacity) {
        ::SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    const std::size_t taken =
        std::min({std::size_t{count}, std::size_t{3}, fake.capacity - fake.received.size()});
    fake.received.append(static_cast<const char*>(bytes), taken);
    *written = static_cast<DWORD>(taken);
    return TRUE;
}

class WriteAll : public testing::Test {
protected:
    FakeHandle fake;
};

TEST_F(WriteAll, ResumesAfterPartialWrites) {
    fake->capacity = 1000;
    const ScopedReplacement calls(
        rtl::windows::Calls(), rtl::windows::SystemCalls{.writeFile = StingyWrite,
                                                         .flushFileBuffers = ::FlushFileBuffers});
    const std::string text = "0123456789abcdefghij";
    // StingyWrite ignores its handle, so nullptr will do. The 20 characters need seven calls, six
    // of 3 bytes and one of 2; resuming at a wrong offset would repeat or skip characters in
    // received.
    EXPECT_EQ(rtl::windows::WriteAll(nullptr, text), 0U);
    EXPECT_EQ(fake->received, text);
}

TEST_F(WriteAll, StopsAtTheFirstFailureAndGivesItsCode) {
    fake->capacity = 7;
    const ScopedReplacement calls(
        rtl::windows::Calls(), rtl::windows::SystemCalls{.writeFile = StingyWrite,
                                                         .flushFileBuffers = ::FlushFileBuffers});
    EXPECT_EQ(rtl::windows::WriteAll(nullptr, std::string_view("0123456789abcdefghij")),
              static_cast<DWORD>(ERROR_DISK_FULL));
    // The calls take 3, 3 and 1 bytes and the fourth fails, so what was accepted before the
    // failure stays written.
    EXPECT_EQ(fake->received, "0123456");
}

// A loop that resumes after short writes would never advance on a write of 0 bytes, so this case
// has to end with a code of its own.
TEST_F(WriteAll, TreatsAWriteThatMovesNothingAsAFailure) {
    const ScopedReplacement calls(
        rtl::windows::Calls(), rtl::windows::SystemCalls{.writeFile = WritesNothing,
                                                         .flushFileBuffers = ::FlushFileBuffers});
    EXPECT_EQ(rtl::windows::WriteAll(nullptr, std::string_view("x")),
              static_cast<DWORD>(ERROR_WRITE_FAULT));
}

} // namespace
