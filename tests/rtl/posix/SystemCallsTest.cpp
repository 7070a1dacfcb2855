#include "posix/SystemCalls.h"
#include "support/ScopedReplacement.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A descriptor that takes at most 3 bytes a call and is interrupted before every other call,
// then runs out of space once it holds `capacity` bytes.
struct Stingy {
    static inline std::string received;
    static inline int calls = 0;
    static inline std::size_t capacity = 0;

    static ssize_t Write(int /*fd*/, const void* bytes, size_t count) {
        if (++calls % 2 == 1) {
            errno = EINTR;
            return -1;
        }
        if (received.size() >= capacity) {
            errno = ENOSPC;
            return -1;
        }
        const std::size_t taken = std::min({count, std::size_t{3}, capacity - received.size()});
        received.append(static_cast<const char*>(bytes), taken);
        return static_cast<ssize_t>(taken);
    }

    static void Reset(std::size_t newCapacity) {
        received.clear();
        calls = 0;
        capacity = newCapacity;
    }
};

TEST(WriteAll, ResumesAfterInterruptionsAndShortWrites) {
    Stingy::Reset(1000);
    const ScopedReplacement fake(rtl::posix::Calls(),
                                 rtl::posix::SystemCalls{.write = Stingy::Write, .fsync = ::fsync});
    const std::string text = "0123456789abcdefghij";
    EXPECT_EQ(rtl::posix::WriteAll(99, text), 0);
    EXPECT_EQ(Stingy::received, text);
}

TEST(WriteAll, StopsAtTheFirstRealErrorAndGivesItsCode) {
    Stingy::Reset(7);
    const ScopedReplacement fake(rtl::posix::Calls(),
                                 rtl::posix::SystemCalls{.write = Stingy::Write, .fsync = ::fsync});
    EXPECT_EQ(rtl::posix::WriteAll(99, std::string_view("0123456789abcdefghij")), ENOSPC);
    EXPECT_EQ(Stingy::received, "0123456");
}

TEST(WriteAll, TreatsAWriteThatMovesNothingAsAnError) {
    const ScopedReplacement fake(
        rtl::posix::Calls(),
        rtl::posix::SystemCalls{.write = [](int, const void*, size_t) -> ssize_t { return 0; },
                                .fsync = ::fsync});
    EXPECT_EQ(rtl::posix::WriteAll(99, std::string_view("x")), EIO);
}

// A non-blocking descriptor that is full the first two times: a slow reader, not a failure.
TEST(WriteAll, WaitsWhileANonBlockingDescriptorIsFull) {
    static int refusals = 0;
    refusals = 2;
    const ScopedReplacement fake(
        rtl::posix::Calls(),
        rtl::posix::SystemCalls{.write = [](int fd, const void* bytes, size_t count) -> ssize_t {
                                    if (refusals > 0) {
                                        --refusals;
                                        errno = EAGAIN;
                                        return -1;
                                    }
                                    return ::write(fd, bytes, count);
                                },
                                .fsync = ::fsync});
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe(pipe.data()), 0);
    EXPECT_EQ(rtl::posix::WriteAll(pipe[1], std::string_view("bytes")), 0);
    std::array<char, 8> received{};
    EXPECT_EQ(::read(pipe[0], received.data(), received.size()), 5);
    EXPECT_EQ(std::string_view(received.data(), 5), "bytes");
    EXPECT_EQ(refusals, 0);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

} // namespace
