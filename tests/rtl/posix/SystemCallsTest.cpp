// Writing a whole text through the call table, whatever interruptions and short writes it meets.
#include "posix/SystemCalls.h"
#include "support/FakeState.h"
#include "support/ScopedReplacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <unistd.h>

namespace {

// A descriptor that takes at most 3 bytes a call and is interrupted before every other call,
// then runs out of space once it holds `capacity` bytes; or, while refusals last, one that is
// non-blocking and full.
struct Descriptor {
    std::string received;
    int calls = 0;
    std::size_t capacity = 0;
    int refusals = 0;
};
using FakeDescriptor = FakeState<Descriptor>;

ssize_t StingyWrite(int /*fd*/, const void* bytes, size_t count) {
    Descriptor& fake = FakeDescriptor::Current();
    if (++fake.calls % 2 == 1) {
        errno = EINTR;
        return -1;
    }
    if (fake.received.size() >= fake.capacity) {
        errno = ENOSPC;
        return -1;
    }
    const std::size_t taken =
        std::min({count, std::size_t{3}, fake.capacity - fake.received.size()});
    fake.received.append(static_cast<const char*>(bytes), taken);
    return static_cast<ssize_t>(taken);
}

ssize_t FullWhileRefusing(int fd, const void* bytes, size_t count) {
    Descriptor& fake = FakeDescriptor::Current();
    if (fake.refusals > 0) {
        --fake.refusals;
        errno = EAGAIN;
        return -1;
    }
    return ::write(fd, bytes, count);
}

class WriteAll : public testing::Test {
protected:
    FakeDescriptor fake;
};

TEST_F(WriteAll, ResumesAfterInterruptionsAndShortWrites) {
    fake->capacity = 1000;
    const ScopedReplacement calls(rtl::posix::Calls(), {.write = StingyWrite});
    const std::string text = "0123456789abcdefghij";
    EXPECT_EQ(rtl::posix::WriteAll(99, text), 0);
    EXPECT_EQ(fake->received, text);
}

TEST_F(WriteAll, StopsAtTheFirstRealErrorAndGivesItsCode) {
    fake->capacity = 7;
    const ScopedReplacement calls(rtl::posix::Calls(), {.write = StingyWrite});
    EXPECT_EQ(rtl::posix::WriteAll(99, std::string_view("0123456789abcdefghij")), ENOSPC);
    EXPECT_EQ(fake->received, "0123456");
}

TEST_F(WriteAll, TreatsAWriteThatMovesNothingAsAnError) {
    const ScopedReplacement calls(rtl::posix::Calls(),
                                  {.write = [](int, const void*, size_t) -> ssize_t { return 0; }});
    EXPECT_EQ(rtl::posix::WriteAll(99, std::string_view("x")), EIO);
}

// A non-blocking descriptor that is full the first two times: a slow reader, not a failure.
TEST_F(WriteAll, WaitsWhileANonBlockingDescriptorIsFull) {
    fake->refusals = 2;
    const ScopedReplacement calls(rtl::posix::Calls(), {.write = FullWhileRefusing});
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe(pipe.data()), 0);
    EXPECT_EQ(rtl::posix::WriteAll(pipe[1], std::string_view("bytes")), 0);
    std::array<char, 8> received{};
    EXPECT_EQ(::read(pipe[0], received.data(), received.size()), 5);
    EXPECT_EQ(std::string_view(received.data(), 5), "bytes");
    EXPECT_EQ(fake->refusals, 0);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

} // namespace
