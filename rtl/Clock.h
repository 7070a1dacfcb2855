// The clocks of the run. Implemented once per system.
#pragma once

#include <cstdint>

namespace rtl {

struct ClockFields {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The local wall-clock time of day. Fields out of their ranges are passed on unchecked.
[[nodiscard]] ClockFields LocalClockFields() noexcept;

// A clock that only moves forward, unaffected by changes of the wall clock, in nanoseconds
// from an arbitrary origin.
[[nodiscard]] std::int64_t MonotonicNanoseconds() noexcept;

} // namespace rtl
