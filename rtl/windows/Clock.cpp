// Rule: Win32 only. The local wall clock and the performance counter.
#include "rtl/Clock.h"
#include "rtl/windows/WindowsApi.h"

namespace rtl {

ClockFields LocalClockFields() noexcept {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return {.hour = now.wHour,
            .minute = now.wMinute,
            .second = now.wSecond,
            .millisecond = now.wMilliseconds};
}

// Whole seconds and the rest are scaled apart, so that the product cannot overflow for any
// counter frequency below 9.2 GHz (the system's is fixed at start and far lower).
std::int64_t MonotonicNanoseconds() noexcept {
    constexpr std::int64_t NanosecondsPerSecond = 1'000'000'000;
    LARGE_INTEGER counter{};
    LARGE_INTEGER frequency{};
    ::QueryPerformanceCounter(&counter);
    ::QueryPerformanceFrequency(&frequency);
    const std::int64_t seconds = counter.QuadPart / frequency.QuadPart;
    const std::int64_t rest = counter.QuadPart % frequency.QuadPart;
    return seconds * NanosecondsPerSecond + rest * NanosecondsPerSecond / frequency.QuadPart;
}

} // namespace rtl
