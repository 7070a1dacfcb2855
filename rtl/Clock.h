// The local wall clock. Implemented once per system.
#pragma once

namespace rtl {

struct ClockFields {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The local wall-clock time of day. Fields out of their ranges are passed on unchecked.
[[nodiscard]] ClockFields LocalClockFields() noexcept;

} // namespace rtl
