// The text line the scan records for an accepted number: "counter: n" with its CR LF.
#pragma once

#include "rtl/NumberedLine.h"
#include "rtl/StringList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace prime {

inline constexpr std::string_view ResultSeparator = ": ";
inline constexpr std::size_t LongestResultLine =
    rtl::numbered_text::LongestLine(ResultSeparator.size());

// Appends "counter: n" to list, both in plain decimal (counter >= 1 and n >= 0, as a scan gives
// them). Lines of one scan continue a numbered run of the list, so each costs about a byte.
// Propagates the list's failure when memory runs out.
void AddResultLine(rtl::TStringList& list, std::int32_t counter, std::int32_t n);

// The bytes a result line takes at the most where both numbers have as many digits as counter
// and n at the most.
[[nodiscard]] std::size_t ResultLineSize(std::int32_t counter, std::int32_t n) noexcept;

// The renderer of a scan's result lines from the line after counterBefore on, the one the list
// renders its own text with.
[[nodiscard]] inline rtl::NumberedLine ResultLinesAfter(std::int32_t counterBefore) noexcept {
    return {ResultSeparator, static_cast<std::uint32_t>(counterBefore)};
}

// Writes the line of the next accepted n (not below the one before) at out, which has space
// for it before end, and moves out past it.
inline void WriteResultLine(rtl::NumberedLine& lines, char*& out, const char* end,
                            std::int32_t n) noexcept {
    lines.Advance(static_cast<std::uint32_t>(n) - lines.value);
    static_cast<void>(lines.CopyTo(out, end));
}

} // namespace prime
