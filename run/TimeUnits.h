// How the units of the run's times and durations nest, down to the millisecond the clock reads.
#pragma once

#include <cstdint>

namespace run {

inline constexpr std::int64_t MillisecondsPerSecond = 1000;
inline constexpr std::int64_t SecondsPerMinute = 60;
inline constexpr std::int64_t MinutesPerHour = 60;
inline constexpr std::int64_t HoursPerDay = 24;

inline constexpr std::int64_t SecondsPerHour = MinutesPerHour * SecondsPerMinute;
inline constexpr std::int64_t MillisecondsPerMinute = SecondsPerMinute * MillisecondsPerSecond;
inline constexpr std::int64_t MillisecondsPerHour = MinutesPerHour * MillisecondsPerMinute;
inline constexpr std::int64_t MillisecondsPerDay = HoursPerDay * MillisecondsPerHour;

} // namespace run
