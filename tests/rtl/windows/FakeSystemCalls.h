// Replaces the layer's system calls for the life of a test, restoring them afterwards.
#pragma once

#include "rtl/windows/SystemCalls.h"

class FakeSystemCalls {
public:
    explicit FakeSystemCalls(rtl::windows::SystemCalls fake) : saved_(rtl::windows::Calls()) {
        rtl::windows::Calls() = fake;
    }
    FakeSystemCalls(const FakeSystemCalls&) = delete;
    FakeSystemCalls& operator=(const FakeSystemCalls&) = delete;
    ~FakeSystemCalls() { rtl::windows::Calls() = saved_; }

private:
    rtl::windows::SystemCalls saved_;
};
