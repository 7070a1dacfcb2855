// Rule: Win32 only. What StartProcess records for the rest of the layer.
#pragma once

#include <string_view>

namespace rtl::windows {

struct ProcessState {
    std::string_view executablePath; // full path of the running executable, empty if unknown
};

[[nodiscard]] ProcessState& State() noexcept;

} // namespace rtl::windows
