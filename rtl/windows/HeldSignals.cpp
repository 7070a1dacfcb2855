// The hold on the console's ending events: the gate's rule, and the one handler of the process that
// keeps it.
#include "windows/HeldSignals.h"

namespace rtl::windows {

void InterruptGate::Enter() noexcept {
    ::AcquireSRWLockExclusive(&lock_);
    while (ending_) {
        ::SleepConditionVariableSRW(&never_, &lock_, INFINITE, 0);
    }
    ++holds_;
    ::ReleaseSRWLockExclusive(&lock_);
}

void InterruptGate::Leave() noexcept {
    ::AcquireSRWLockExclusive(&lock_);
    if (--holds_ == 0) {
        ::WakeAllConditionVariable(&released_);
    }
    ::ReleaseSRWLockExclusive(&lock_);
}

void InterruptGate::AwaitHolds() noexcept {
    ::AcquireSRWLockExclusive(&lock_);
    ending_ = true;
    ++waiting_;
    while (holds_ > 0) {
        ::SleepConditionVariableSRW(&released_, &lock_, INFINITE, 0);
    }
    --waiting_;
    ::ReleaseSRWLockExclusive(&lock_);
}

int InterruptGate::Waiting() noexcept {
    ::AcquireSRWLockExclusive(&lock_);
    const int waiting = waiting_;
    ::ReleaseSRWLockExclusive(&lock_);
    return waiting;
}

namespace {

InterruptGate& ProcessGate() noexcept {
    static InterruptGate gate;
    return gate;
}

// Runs on a thread the system starts for the event. Returning FALSE passes the event on, in
// the end to the system's handler, which ends the process as without the hold.
BOOL WINAPI EndAfterHolds(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        ProcessGate().AwaitHolds();
    }
    return FALSE;
}

// Installed once, at the first hold, and kept: it costs nothing where nothing is held.
bool InstallHandler() noexcept {
    static const bool installed = ::SetConsoleCtrlHandler(EndAfterHolds, TRUE) != FALSE;
    return installed;
}

} // namespace

HeldSignals::HeldSignals() noexcept : held_(InstallHandler()) {
    if (held_) {
        ProcessGate().Enter();
    }
}

HeldSignals::~HeldSignals() {
    if (held_) {
        ProcessGate().Leave();
    }
}

} // namespace rtl::windows
