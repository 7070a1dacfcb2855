// Holding back the signals that end a process from outside, so that a step that must not be cut
// short is finished first.
#pragma once

#include <signal.h>

namespace rtl::posix {

// While it lives, every signal whose default action ends the process is blocked (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, the real-time signals...), all but
// SIGKILL and SIGSTOP and the synchronous faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
// SIGSYS); one that arrives meanwhile waits and acts, with whatever handling it has, as soon as
// the object is destroyed. Signals that were blocked before stay blocked. Never fails: where the
// system refuses to block them, nothing is held, and the mask is left as it was.
class HeldSignals {
public:
    HeldSignals() noexcept;
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
    ~HeldSignals();

private:
    sigset_t before_{};
    bool holding_ = false;
};

} // namespace rtl::posix
