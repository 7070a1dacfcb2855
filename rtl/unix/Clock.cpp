// Rule: POSIX only. The wall clock and the monotonic clock.
#include "rtl/Clock.h"

#include <ctime>

namespace rtl {

// Reads the wall clock as local time of day and the monotonic clock as a single nanosecond count.
ClockFields LocalClockFields() noexcept {
    timespec now{};
    std::tm local{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        ::localtime_r(&now.tv_sec, &local) == nullptr) {
        // Hour 24 lies outside the valid 0 to 23, so failure stays distinct from midnight.
        return {.hour = 24};
    }
    return {.hour = local.tm_hour,
            .minute = local.tm_min,
            .second = local.tm_sec,
            .millisecond = static_cast<int>(now.tv_nsec / 1'000'000)};
}

std::int64_t MonotonicNanoseconds() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

} // namespace rtl
