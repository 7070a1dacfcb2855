// What StartProcess records for the rest of the layer.
#pragma once

#include <string_view>

namespace rtl::windows {

struct ProcessState {
    // Full path of the running executable in the ANSI code page, as the program shows it: cut
    // to 260 bytes and lossy where the code page lacks a character; empty if unknown.
    std::string_view executablePath;
    // The executable's file name in the ANSI code page, never cut; empty if unknown.
    std::string_view executableName;
    // The same path in UTF-16, whole: the one that names the executable's directory.
    std::wstring_view executableWidePath;
};

[[nodiscard]] ProcessState& State() noexcept;

} // namespace rtl::windows
