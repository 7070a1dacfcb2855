// Standard error as a terminal, its width, and blanking its line when SIGINT ends the run.
#include "rtl/Terminal.h"
#include "posix/ProcessState.h"
#include "posix/SystemCalls.h"

#include <atomic>
#include <csignal>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace rtl {

namespace {

// Read by the handler, so lock-free; the rest belongs to the main thread.
std::atomic<std::size_t> columnsToBlank{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free);
struct sigaction previousInterrupt {};
bool blanking = false;

// Runs in the signal handler: write, sigaction and raise are async-signal-safe. SIGINT stays
// blocked until the handler returns, so the raised one meets the restored disposition.
void BlankThenInterrupt(int signalNumber) {
    const BlankingText text = BlankingTextFor(columnsToBlank.load());
    static_cast<void>(posix::Calls().write(STDERR_FILENO, text.bytes.data(), text.size));
    ::sigaction(SIGINT, &previousInterrupt, nullptr);
    ::raise(signalNumber);
}

} // namespace

bool StandardErrorIsTerminal() noexcept {
    return !posix::State().standardErrorMissing && ::isatty(STDERR_FILENO) == 1;
}

std::size_t StandardErrorColumns() noexcept {
    struct winsize size {};
    if (posix::State().standardErrorMissing || ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

void BlankLineOnInterrupt(std::size_t columns) noexcept {
    columnsToBlank.store(columns);
    if (blanking) {
        return;
    }
    struct sigaction handler {};
    handler.sa_handler = BlankThenInterrupt;
    sigemptyset(&handler.sa_mask);
    if (::sigaction(SIGINT, &handler, &previousInterrupt) != 0) {
        return;
    }
    // A run started with the interrupt ignored (in the background, say) keeps ignoring it.
    if (previousInterrupt.sa_handler == SIG_IGN) {
        ::sigaction(SIGINT, &previousInterrupt, nullptr);
        return;
    }
    blanking = true;
}

void KeepLineOnInterrupt() noexcept {
    if (blanking) {
        ::sigaction(SIGINT, &previousInterrupt, nullptr);
        blanking = false;
    }
}

} // namespace rtl
