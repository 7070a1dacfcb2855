// Standard error as a terminal a person watches: what a line redrawn in place there needs.
// Implemented once per system.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace rtl {

// The most columns an interrupt can blank.
inline constexpr std::size_t BlankableColumns = 128;

// What blanks the first columns of a line and returns to its start: a carriage return, the
// blanks (at most BlankableColumns) and a carriage return. Made without memory, so that an
// interrupt's handler can make it.
struct BlankingText {
    std::array<char, 2 + BlankableColumns> bytes{};
    std::size_t size = 0;
};
[[nodiscard]] constexpr BlankingText BlankingTextFor(std::size_t columns) noexcept {
    BlankingText text;
    const std::size_t blanks = std::min(columns, BlankableColumns);
    text.bytes.fill(' ');
    text.bytes[0] = '\r';
    text.bytes[1 + blanks] = '\r';
    text.size = 2 + blanks;
    return text;
}

// Whether standard error is a terminal (on Windows, a console). Never fails; false when
// standard error is missing, a file or a pipe.
[[nodiscard]] bool StandardErrorIsTerminal() noexcept;

// How many columns standard error's terminal (on Windows, its console window) is wide, asked
// anew at each call so that a resized window is followed. Never fails; 0 when standard error is
// no terminal or does not tell.
[[nodiscard]] std::size_t StandardErrorColumns() noexcept;

// From now on an interrupt from the keyboard (Ctrl+C) first blanks the first columns (at most
// BlankableColumns) of standard error's current line and returns to its start, then ends the
// process as it would have without this. A later call only changes columns. Never fails;
// where that interrupt is ignored, nothing changes.
void BlankLineOnInterrupt(std::size_t columns) noexcept;

// Ends BlankLineOnInterrupt: the interrupt is handled again as it was before. Does nothing when
// BlankLineOnInterrupt is not in force.
void KeepLineOnInterrupt() noexcept;

} // namespace rtl
