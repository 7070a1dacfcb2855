// The text line the scan records for an accepted number.
#pragma once

#include "rtl/StringList.h"

#include <cstddef>
#include <cstdint>

namespace prime {

// Appends "counter: n" to list, both in plain decimal (counter >= 1 and n >= 0, as a scan gives
// them). Lines of one scan continue a numbered run of the list, so each costs about a byte.
// Propagates the list's failure when memory runs out.
void AddResultLine(rtl::TStringList& list, std::int32_t counter, std::int32_t n);

// The room WriteResultLine needs at the most: where both numbers have digits at most, or any
// line at all.
[[nodiscard]] std::size_t ResultLineRoom(std::int32_t counter, std::int32_t n) noexcept;
inline constexpr std::size_t LongestResultLine = 10 + 2 + 10 + 2;

// Writes the line "counter: n" and its CR LF, exactly as the list's text holds it, at out,
// which has room for it; gives the end of what it wrote.
char* WriteResultLine(char* out, std::int32_t counter, std::int32_t n) noexcept;

} // namespace prime
