// Blocking the ending signals for a while, and giving back the mask there was before.
#include "posix/HeldSignals.h"
#include "posix/SystemCalls.h"

#include <initializer_list>

namespace rtl::posix {

namespace {

// Every signal whose default action ends the process and that blocking can hold: all but
// SIGKILL and SIGSTOP, which cannot be blocked, the faults a running instruction raises, which
// would end the process on the spot anyway, and those that by default stop, continue or are
// ignored.
sigset_t EndingSignals() noexcept {
    sigset_t signals{};
    ::sigfillset(&signals);
    for (const int excluded : {SIGKILL, SIGSTOP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
                               SIGCHLD, SIGCONT, SIGTSTP, SIGTTIN, SIGTTOU, SIGURG, SIGWINCH}) {
        ::sigdelset(&signals, excluded);
    }
    return signals;
}

} // namespace

HeldSignals::HeldSignals() noexcept {
    const sigset_t held = EndingSignals();
    holding_ = Calls().sigprocmask(SIG_BLOCK, &held, &before_) == 0;
}

HeldSignals::~HeldSignals() {
    if (holding_) {
        Calls().sigprocmask(SIG_SETMASK, &before_, nullptr);
    }
}

} // namespace rtl::posix
