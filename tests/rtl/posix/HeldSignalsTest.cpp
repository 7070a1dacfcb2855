// Which signals a hold keeps waiting, and that it gives back the mask there was.
#include "posix/HeldSignals.h"
#include "posix/SystemCalls.h"
#include "support/ScopedReplacement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t arrived = 0;

// Installs a handler that counts arrivals of one signal for the life of a test.
class CountedSignal {
public:
    explicit CountedSignal(int number) : number_(number) {
        // The count is shared by the tests, so each must start from zero.
        arrived = 0;
        struct sigaction counting {};
        counting.sa_handler = [](int) { arrived = arrived + 1; };
        ::sigemptyset(&counting.sa_mask);
        ::sigaction(number_, &counting, &saved_);
    }
    CountedSignal(const CountedSignal&) = delete;
    CountedSignal& operator=(const CountedSignal&) = delete;
    ~CountedSignal() { ::sigaction(number_, &saved_, nullptr); }

private:
    int number_;
    struct sigaction saved_ {};
};

class HeldSignalsTest : public testing::TestWithParam<int> {};

TEST_P(HeldSignalsTest, ASignalWaitsUntilTheHoldEndsAndThenActs) {
    const CountedSignal counted(GetParam());
    {
        const rtl::posix::HeldSignals held;
        ASSERT_EQ(::raise(GetParam()), 0);
        EXPECT_EQ(arrived, 0);
    }
    // Unblocking a pending signal delivers it before the call that unblocks returns, so the count
    // can be read at once without waiting.
    EXPECT_EQ(arrived, 1);
}

INSTANTIATE_TEST_SUITE_P(EndingByDefault, HeldSignalsTest,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
                                         SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGPIPE, SIGABRT,
                                         SIGRTMIN, SIGRTMAX));

// Stopping, and the signals a stop or a window change sends, keep acting at once.
TEST(HeldSignals, TheStopAndNoticeSignalsAreNotHeld) {
    const rtl::posix::HeldSignals held;
    // Filled by a call with a null new set, which only reads the current mask.
    sigset_t blocked{};
    ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
    for (const int signal : {SIGTSTP, SIGCHLD, SIGCONT, SIGWINCH, SIGSEGV}) {
        EXPECT_EQ(::sigismember(&blocked, signal), 0) << signal;
    }
}

int RefusesToBlock(int how, const sigset_t* signals, sigset_t* before) {
    if (how == SIG_BLOCK) {
        errno = EINVAL;
        return -1;
    }
    return ::sigprocmask(how, signals, before);
}

// Also where the system refuses the hold: its end then restores nothing it never saved.
TEST(HeldSignals, ASignalBlockedBeforeStaysBlocked) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "hold refused" : "held");
        const CountedSignal counted(SIGTERM);
        sigset_t blocked{};
        ::sigemptyset(&blocked);
        ::sigaddset(&blocked, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
        {
            rtl::posix::SystemCalls calls;
            if (refused) {
                calls.sigprocmask = RefusesToBlock;
            }
            const ScopedReplacement fake(rtl::posix::Calls(), calls);
            const rtl::posix::HeldSignals held;
            ASSERT_EQ(::raise(SIGTERM), 0);
        }
        EXPECT_EQ(arrived, 0);
        ::sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
        EXPECT_EQ(arrived, 1);
    }
}

} // namespace
