// The failing calls of this system that the portable replace cases run, one per way a replace
// can fail.
#pragma once

#include "support/ReplaceFailure.h"
#include "windows/SystemCalls.h"

#include <string>
#include <vector>

using SystemFailure = ReplaceFailure<rtl::windows::SystemCalls, DWORD>;

[[nodiscard]] inline rtl::windows::SystemCalls& SystemCallTable() {
    return rtl::windows::Calls();
}

// The system's text for code, as a create error's message gives it.
[[nodiscard]] std::string SystemText(DWORD code);

[[nodiscard]] std::vector<SystemFailure> SystemFailures();
