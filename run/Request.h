// What the command line asks for: the run, or, as its only argument, help or the version.
#pragma once

#include <string_view>

namespace run {

enum class Request { Run, Help, Version };

// first and second are the first two arguments, empty when missing. Only one of this
// system's help switches, or --version, standing alone asks for anything but the run; every
// other command line, none at all included, is the run's to judge.
[[nodiscard]] Request RequestOf(std::string_view first, std::string_view second) noexcept;

} // namespace run
