/*
 * Turns clock readings into the run's printed times. Local clock fields are checked and packed
 * into milliseconds since midnight; rendering splits such a number into its units again and walks
 * a pattern from left to right, filling in the elements. Durations come from the steady clock
 * instead but take the same rendering path, with their whole hours put in front, because the split
 * drops full days.
 */
#include "run/TimeStamps.h"

#include "rtl/Convert.h"
#include "rtl/Exceptions.h"
#include "run/BoundedText.h"
#include "run/TimeUnits.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace run {

namespace {

struct TimeParts {
    std::int64_t hour;
    std::int64_t minute;
    std::int64_t second;
    std::int64_t millisecond;
};

[[nodiscard]] TimeParts SplitTime(std::int64_t milliseconds) {
    // Negated as unsigned, since the smallest 64-bit value has no positive counterpart and
    // negating it as signed would overflow.
    const std::uint64_t magnitude = milliseconds < 0 ? 0 - static_cast<std::uint64_t>(milliseconds)
                                                     : static_cast<std::uint64_t>(milliseconds);
    // Full days fall away here: 90061001 ms leaves 3661001, which splits into 1 h, 1 min, 1 s and
    // 1 ms.
    const auto withinDay =
        static_cast<std::int64_t>(magnitude % static_cast<std::uint64_t>(MillisecondsPerDay));
    return {.hour = withinDay / MillisecondsPerHour,
            .minute = withinDay / MillisecondsPerMinute % MinutesPerHour,
            .second = withinDay % MillisecondsPerMinute / MillisecondsPerSecond,
            .millisecond = withinDay % MillisecondsPerSecond};
}

// The most digits an element shows: the milliseconds' three.
constexpr std::size_t MostElementDigits = 3;

void AppendPadded(std::string& out, std::int64_t value, std::size_t digits) {
    std::array<char, MostDecimalChars + MostElementDigits> room{};
    BoundedText text(room);
    text.AppendNumber(value, digits);
    out.append(text.View());
}

// Renders one run of the same pattern letter; gives false when the letter is no element.
bool AppendElement(std::string& out, char letter, std::size_t run, const TimeParts& time,
                   bool afterHour) {
    switch (letter) {
    case 'h':
        // Longer runs are capped, so hhhh renders as hh does.
        AppendPadded(out, time.hour, std::min<std::size_t>(run, 2));
        return true;
    case 'm':
        if (!afterHour) {
            return false;
        }
        AppendPadded(out, time.minute, std::min<std::size_t>(run, 2));
        return true;
    case 'n':
        AppendPadded(out, time.minute, std::min<std::size_t>(run, 2));
        return true;
    case 's':
        AppendPadded(out, time.second, std::min<std::size_t>(run, 2));
        return true;
    case 'z':
        AppendPadded(out, time.millisecond, std::min(run, MostElementDigits));
        return true;
    default:
        return false;
    }
}

// The cast matters: std::tolower is undefined for negative values other than EOF, which a plain
// char above 127 can be.
[[nodiscard]] char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

TimeOfDay TimeOfDayOf(const rtl::ClockFields& clock) {
    // The limit itself is out of range, so a leap second read as 60 raises too.
    const auto inRange = [](int value, std::int64_t limit) { return value >= 0 && value < limit; };
    if (!inRange(clock.hour, HoursPerDay) || !inRange(clock.minute, MinutesPerHour) ||
        !inRange(clock.second, SecondsPerMinute) ||
        !inRange(clock.millisecond, MillisecondsPerSecond)) {
        rtl::Raise<rtl::EConvertError>("Invalid argument to time encode");
    }
    return static_cast<TimeOfDay>(clock.hour * MillisecondsPerHour +
                                  clock.minute * MillisecondsPerMinute +
                                  clock.second * MillisecondsPerSecond + clock.millisecond);
}

void PrepareLocalClock() noexcept {
    // Bypasses TimeOfDayOf, whose exception would terminate the process when leaving a noexcept
    // function.
    static_cast<void>(rtl::LocalClockFields());
}

TimeOfDay ReadTimeOfDay() {
    return TimeOfDayOf(rtl::LocalClockFields());
}

RunInstant ReadRunClock() noexcept {
    return std::chrono::steady_clock::now();
}

std::int64_t ElapsedMilliseconds(RunInstant start, RunInstant stop) noexcept {
    // The cast truncates: 1999 microseconds count as 1 ms.
    return std::chrono::duration_cast<std::chrono::milliseconds>(stop - start).count();
}

std::string RenderTimePattern(std::string_view pattern, std::int64_t milliseconds, char separator) {
    const TimeParts time = SplitTime(milliseconds);
    std::string out;
    bool afterHour = false;
    for (std::size_t position = 0; position < pattern.size();) {
        const char c = pattern[position];
        if (c == '"' || c == '\'') {
            // Without a closing quote the rest of the pattern is literal, and position then lands
            // past the end, which stops the loop.
            const std::size_t close = std::min(pattern.find(c, position + 1), pattern.size());
            out.append(pattern.substr(position + 1, close - position - 1));
            position = close + 1;
            continue;
        }
        if (c == ':') {
            if (separator != '\0') {
                out.push_back(separator);
            }
            ++position;
            continue;
        }
        const char letter = Lower(c);
        std::size_t run = 1;
        while (position + run < pattern.size() && Lower(pattern[position + run]) == letter) {
            ++run;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) &&
            AppendElement(out, letter, run, time, afterHour)) {
            // Only another element clears this; separators and literals leave it alone. So mm in
            // hh:mm is minutes, while the second mm in hh:mm:mm is copied as letters.
            afterHour = letter == 'h';
        } else {
            // Copied from the pattern rather than from letter, which keeps the original case.
            out.append(pattern.substr(position, run));
        }
        position += run;
    }
    return out;
}

std::int64_t HourCount(std::int64_t milliseconds) noexcept {
    return milliseconds / MillisecondsPerHour;
}

// Hours are counted apart so that they can pass 23: with ':' as separator, 90061001 ms gives "25 h
// elapsed run time is: 01:01:001".
std::string ElapsedLine(std::int64_t milliseconds, char separator) {
    return rtl::IntegerToText(HourCount(milliseconds)) +
           RenderTimePattern(ElapsedPattern, milliseconds, separator);
}

} // namespace run
