// Rule: POSIX only. Holding back the signals that end a process at the user's request, so that
// a step that must not be cut short is finished first.
#pragma once

#include <signal.h>

namespace rtl::posix {

// While it lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT are blocked; one that arrives meanwhile
// waits and acts, with whatever handling it has, as soon as the object is destroyed. Signals
// that were blocked before stay blocked. Never fails.
class HeldSignals {
public:
    HeldSignals() noexcept;
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
    ~HeldSignals();

private:
    sigset_t before_{};
};

} // namespace rtl::posix
