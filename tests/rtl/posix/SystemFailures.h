// The failing calls of this system that the portable replace cases run, one per way a replace
// can fail.
#pragma once

#include "posix/SystemCalls.h"
#include "support/ReplaceFailure.h"

#include <string>
#include <vector>

using SystemFailure = ReplaceFailure<rtl::posix::SystemCalls, int>;

[[nodiscard]] inline rtl::posix::SystemCalls& SystemCallTable() {
    return rtl::posix::Calls();
}

// The system's text for code, as a create error's message gives it.
[[nodiscard]] std::string SystemText(int code);

[[nodiscard]] std::vector<SystemFailure> SystemFailures();
