// The state of a fake system call, owned by the test that installs the fake: a fake is a plain
// function in a table, so it reaches the state of the test running it through Current(), and
// every test starts from fresh state whatever ran before.
#pragma once

#include <stdexcept>

template <class State> class FakeState {
public:
    FakeState() noexcept : saved_(current_) { current_ = &state_; }
    FakeState(const FakeState&) = delete;
    FakeState& operator=(const FakeState&) = delete;
    ~FakeState() { current_ = saved_; }

    // The state of the test that runs now, the innermost fake alive. Throws std::logic_error
    // when none is: a fake was called outside the test that declares its state.
    [[nodiscard]] static State& Current() {
        if (current_ == nullptr) {
            throw std::logic_error("a fake system call ran with no FakeState of its state alive: "
                                   "declare one in the test that installs the fake");
        }
        return *current_;
    }

    [[nodiscard]] State& operator*() noexcept { return state_; }
    [[nodiscard]] State* operator->() noexcept { return &state_; }

private:
    State state_{};
    State* saved_;
    static inline State* current_ = nullptr;
};
