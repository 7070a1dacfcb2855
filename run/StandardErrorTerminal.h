// The progress line's terminal in a real run: standard error.
#pragma once

#include "run/ProgressLine.h"

namespace run {

// Standard error, watched when it is a terminal. Never fails.
[[nodiscard]] ProgressTerminal& StandardErrorTerminal() noexcept;

} // namespace run
