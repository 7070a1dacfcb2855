// Replaces the layer's system calls for the life of a test, restoring them afterwards.
#pragma once

#include "rtl/unix/SystemCalls.h"

class FakeSystemCalls {
public:
    explicit FakeSystemCalls(rtl::unix::SystemCalls fake) : saved_(rtl::unix::Calls()) {
        rtl::unix::Calls() = fake;
    }
    FakeSystemCalls(const FakeSystemCalls&) = delete;
    FakeSystemCalls& operator=(const FakeSystemCalls&) = delete;
    ~FakeSystemCalls() { rtl::unix::Calls() = saved_; }

private:
    rtl::unix::SystemCalls saved_;
};
