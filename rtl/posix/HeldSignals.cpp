// Rule: POSIX only.
#include "posix/HeldSignals.h"

#include <initializer_list>

namespace rtl::posix {

HeldSignals::HeldSignals() noexcept {
    sigset_t held{};
    ::sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        ::sigaddset(&held, signal);
    }
    ::sigprocmask(SIG_BLOCK, &held, &before_);
}

HeldSignals::~HeldSignals() {
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

} // namespace rtl::posix
