// The local wall clock.
#include "rtl/Clock.h"

#include <ctime>

namespace rtl {

// Splits the system's real-time clock into local time of day, with milliseconds cut off, not
// rounded. If either call fails, hour is 24, which no real time has.
ClockFields LocalClockFields() noexcept {
    timespec now{};
    std::tm local{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        ::localtime_r(&now.tv_sec, &local) == nullptr) {
        return {.hour = 24};
    }
    return {.hour = local.tm_hour,
            .minute = local.tm_min,
            .second = local.tm_sec,
            .millisecond = static_cast<int>(now.tv_nsec / 1'000'000)};
}

} // namespace rtl
