// The local wall clock.
#include "rtl/Clock.h"
#include "windows/WindowsApi.h"

namespace rtl {

// Asks the system for local time once, so all four fields belong to the same moment.
ClockFields LocalClockFields() noexcept {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return {.hour = now.wHour,
            .minute = now.wMinute,
            .second = now.wSecond,
            .millisecond = now.wMilliseconds};
}

} // namespace rtl
