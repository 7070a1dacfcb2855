// Holding back the console's ending signals (Ctrl+C, Ctrl+Break, the console's closing) while a
// step that must not be cut runs.
#pragma once

#include "windows/WindowsApi.h"

namespace rtl::windows {

// The rule the console handler keeps: an ending event waits until no hold is active, and once
// it has come no new hold begins, since the process ends right after it. Kept apart from the
// handler so that tests can drive one of their own.
class InterruptGate {
public:
    InterruptGate() noexcept = default;
    InterruptGate(const InterruptGate&) = delete;
    InterruptGate& operator=(const InterruptGate&) = delete;
    ~InterruptGate() = default;

    // A hold begins; where an ending event has come, waits for the process's end instead.
    void Enter() noexcept;
    // A hold ends; the last one lets a waiting event go on.
    void Leave() noexcept;
    // For an ending event: marks the run ending and waits until no hold is active.
    void AwaitHolds() noexcept;
    // How many events wait in AwaitHolds, so that a test knows one waits.
    [[nodiscard]] int Waiting() noexcept;

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE released_ = CONDITION_VARIABLE_INIT;
    CONDITION_VARIABLE never_ = CONDITION_VARIABLE_INIT;
    int holds_ = 0;
    int waiting_ = 0;
    bool ending_ = false;
};

// While it lives, an ending console event waits, then ends the process as it would have: for
// the moments whose cut would leave a damaged file or a named temporary behind. Never raises;
// where no handler can be installed, nothing is held, as before.
class HeldSignals {
public:
    HeldSignals() noexcept;
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
    ~HeldSignals();

private:
    bool held_ = false;
};

} // namespace rtl::windows
