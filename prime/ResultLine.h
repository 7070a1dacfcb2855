// The text line the scan records for an accepted number.
#pragma once

#include "rtl/NumberedLine.h"
#include "rtl/StringList.h"

#include <cstddef>
#include <cstdint>

namespace prime {

// Appends "counter: n" to list, both in plain decimal (counter >= 1 and n >= 0, as a scan gives
// them). Lines of one scan continue a numbered run of the list, so each costs about a byte.
// Propagates the list's failure when memory runs out.
void AddResultLine(rtl::TStringList& list, std::int32_t counter, std::int32_t n);

// The room a result line takes at the most where both numbers have as many digits as counter
// and n at the most.
[[nodiscard]] std::size_t ResultLineRoom(std::int32_t counter, std::int32_t n) noexcept;
inline constexpr std::size_t LongestResultLine = 10 + 2 + 10 + 2;

// Renders a scan's result lines one after the other, each with its CR LF, exactly as the list's
// text holds them: counted on from the line before, as the list renders its own.
class ResultLineWriter {
public:
    explicit ResultLineWriter(std::int32_t counterBefore) noexcept : counter_(counterBefore) {}

    // Writes the line of the next accepted n (above the one before) at out, which has room for
    // it, and moves out past it.
    void Write(char*& out, const char* end, std::int32_t n) noexcept;

private:
    rtl::NumberedLine line_;
    std::int32_t counter_;
    std::int32_t last_ = 0;
};

} // namespace prime
