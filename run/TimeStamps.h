// The clock readings of the run and the start, stop and elapsed lines made from them.
#pragma once

#include "rtl/Clock.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace run {

// Patterns: quoted literal text, then the time elements.
inline constexpr std::string_view StartPattern = R"("performance start is:" hh:mm:ss:zzz)";
inline constexpr std::string_view StopPattern = R"("performance stop is:" hh:mm:ss:zzz)";
inline constexpr std::string_view ElapsedPattern = R"(" h elapsed run time is:" nn:ss:zzz)";

// A time of day in milliseconds since local midnight, 0 to 86399999.
using TimeOfDay = std::int32_t;

// The time of day that clock shows. Raises EConvertError "Invalid argument to time encode" when
// a field is out of its range.
[[nodiscard]] TimeOfDay TimeOfDayOf(const rtl::ClockFields& clock);

// Reads the local clock once and forgets the reading, so that what the system needs for the local
// time (a time zone's file) is in hand before the run holds descriptors of its own: with few
// descriptors to spare, it could not be opened later, and the times would be UTC's. Never fails.
void PrepareLocalClock() noexcept;

// The local time of day now; raises as TimeOfDayOf does.
[[nodiscard]] TimeOfDay ReadTimeOfDay();

// A point on a clock that only moves forward, whatever the wall clock does.
using RunInstant = std::chrono::steady_clock::time_point;

[[nodiscard]] RunInstant ReadRunClock() noexcept;

// Whole milliseconds from start to stop.
[[nodiscard]] std::int64_t ElapsedMilliseconds(RunInstant start, RunInstant stop) noexcept;

// Renders pattern for a time given in milliseconds (taken within its day; a negative time by
// its magnitude). Elements, letters in any case: hh hours, mm minutes after an hour element,
// nn minutes, ss seconds, zzz milliseconds, a run's length being the least digit count; ':'
// the separator, left out when it is NUL; text in double or single quotes unchanged without
// the quotes; anything else unchanged.
[[nodiscard]] std::string RenderTimePattern(std::string_view pattern, std::int64_t milliseconds,
                                            char separator);

// Whole hours of a duration in milliseconds, truncated toward zero.
[[nodiscard]] std::int64_t HourCount(std::int64_t milliseconds) noexcept;

// The elapsed line: the hour count in decimal, then the elapsed pattern rendered.
[[nodiscard]] std::string ElapsedLine(std::int64_t milliseconds, char separator);

} // namespace run
