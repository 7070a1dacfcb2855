// Standard error as a terminal a person watches: what a line redrawn in place there needs.
// Implemented once per system.
#pragma once

#include <cstddef>

namespace rtl {

// The most columns an interrupt can blank.
inline constexpr std::size_t BlankableColumns = 128;

// Whether standard error is a terminal (on Windows, a console). Never fails; false when
// standard error is missing, a file or a pipe.
[[nodiscard]] bool StandardErrorIsTerminal() noexcept;

// From now on an interrupt from the keyboard (Ctrl+C) first blanks the first columns (at most
// BlankableColumns) of standard error's current line and returns to its start, then ends the
// process as it would have without this. A later call only changes columns. Never fails;
// where that interrupt is ignored, nothing changes.
void BlankLineOnInterrupt(std::size_t columns) noexcept;

// Ends BlankLineOnInterrupt: the interrupt is handled again as it was before. Does nothing when
// BlankLineOnInterrupt is not in force.
void KeepLineOnInterrupt() noexcept;

} // namespace rtl
