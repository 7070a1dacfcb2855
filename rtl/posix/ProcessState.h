// What StartProcess records for the rest of the layer.
#pragma once

#include <span>
#include <string_view>

namespace rtl::posix {

struct ProcessState {
    std::span<char*> arguments;      // argv as delivered
    std::string_view executablePath; // full path of the running executable, or what it was
                                     // started as when no directory for it can be found
    bool standardOutputMissing = false;
    bool standardErrorMissing = false;
};

[[nodiscard]] ProcessState& State() noexcept;

} // namespace rtl::posix
