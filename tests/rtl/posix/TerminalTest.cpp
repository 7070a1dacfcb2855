// Standard error as a terminal: whether it is one, its width, and blanking its line on SIGINT.
#include "rtl/Terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Points standard error at descriptor for one test.
class RedirectedError {
public:
    // The duplicate is taken before dup2 replaces standard error, as it is what the destructor
    // puts back. The descriptor passed in stays the caller's to close.
    explicit RedirectedError(int descriptor) : saved_(::dup(STDERR_FILENO)) {
        ::dup2(descriptor, STDERR_FILENO);
    }
    RedirectedError(const RedirectedError&) = delete;
    RedirectedError& operator=(const RedirectedError&) = delete;
    ~RedirectedError() {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

// Opens the other end of a pseudo terminal, for the caller to close. The leader has to be granted
// and unlocked before that end can be opened, and O_NOCTTY keeps it from becoming the controlling
// terminal of the test process.
int OpenTerminalFollower(int leader) {
    ::grantpt(leader);
    ::unlockpt(leader);
    return ::open(::ptsname(leader), O_RDWR | O_NOCTTY);
}

TEST(StandardErrorIsTerminal, OnlyForATerminal) {
    const int leader = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_NE(leader, -1);
    const int follower = OpenTerminalFollower(leader);
    ASSERT_NE(follower, -1);
    std::FILE* file = std::tmpfile();
    int pipe[2] = {};
    ASSERT_EQ(::pipe(pipe), 0);
    // A regular file and a pipe are open, writable descriptors too, so being writable is not
    // enough to pass for a terminal.
    for (const auto& [descriptor, isTerminal] :
         {std::pair{follower, true}, {::fileno(file), false}, {pipe[1], false}}) {
        const RedirectedError redirected(descriptor);
        EXPECT_EQ(rtl::StandardErrorIsTerminal(), isTerminal) << "descriptor " << descriptor;
    }
    std::fclose(file);
    for (const int descriptor : {pipe[0], pipe[1], follower, leader}) {
        ::close(descriptor);
    }
}

// The width a window gives its terminal, read anew each time; a file has none.
TEST(StandardErrorColumns, FollowsTheTerminalsWidth) {
    const int leader = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_NE(leader, -1);
    const int follower = OpenTerminalFollower(leader);
    ASSERT_NE(follower, -1);
    {
        const RedirectedError redirected(follower);
        // The last width, 0, is a terminal whose size was not set; it reads the same as no
        // terminal at all.
        for (const unsigned short columns : {37, 100, 0}) {
            struct winsize size {};
            size.ws_row = 24;
            size.ws_col = columns;
            // Set on the leader, as a terminal window does, and read back through the follower
            // that standard error now points at.
            ASSERT_EQ(::ioctl(leader, TIOCSWINSZ, &size), 0);
            EXPECT_EQ(rtl::StandardErrorColumns(), columns);
        }
    }
    std::FILE* file = std::tmpfile();
    {
        const RedirectedError redirected(::fileno(file));
        EXPECT_EQ(rtl::StandardErrorColumns(), 0U);
    }
    std::fclose(file);
    ::close(follower);
    ::close(leader);
}

// Only its address matters: it stands for a handler that is neither the default nor ignoring.
void SomeoneElsesHandler(int /*signalNumber*/) {}

using Handler = void (*)(int);

// With no new action given, sigaction reports the handling in force and changes nothing.
Handler CurrentInterruptHandling() {
    struct sigaction current {};
    ::sigaction(SIGINT, nullptr, &current);
    return current.sa_handler;
}

// The handling in force before, the handling while the line is blanked, and after.
TEST(BlankLineOnInterrupt, TakesTheInterruptOnlyUntilKeepLineAndNeverAnIgnoredOne) {
    for (const Handler before : {SomeoneElsesHandler, SIG_DFL, SIG_IGN}) {
        const Handler saved = std::signal(SIGINT, before);
        rtl::BlankLineOnInterrupt(10);
        // The second call meets the handler that the first one installed. It must not take that
        // for the earlier handling, or KeepLineOnInterrupt would not bring back the one from
        // before both calls.
        rtl::BlankLineOnInterrupt(20);
        if (before == SIG_IGN) {
            EXPECT_EQ(CurrentInterruptHandling(), SIG_IGN);
        } else {
            EXPECT_NE(CurrentInterruptHandling(), before);
        }
        rtl::KeepLineOnInterrupt();
        EXPECT_EQ(CurrentInterruptHandling(), before);
        // Gives back what the test process had, so that no round leaves its handling to the next.
        std::signal(SIGINT, saved);
    }
}

} // namespace
