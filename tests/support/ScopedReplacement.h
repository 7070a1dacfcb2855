// Puts a replacement into a slot for the life of a test, such as a fake system-call table, and
// restores what was there afterwards.
#pragma once

#include <utility>

template <class T> class ScopedReplacement {
public:
    ScopedReplacement(T& slot, T replacement)
        : slot_(slot), saved_(std::exchange(slot, replacement)) {}
    ScopedReplacement(const ScopedReplacement&) = delete;
    ScopedReplacement& operator=(const ScopedReplacement&) = delete;
    ~ScopedReplacement() { slot_ = saved_; }

private:
    T& slot_;
    T saved_;
};
