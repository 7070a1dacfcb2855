// Fuzz target: rendering time patterns. The input is a time in milliseconds (8 bytes, little
// endian, two's complement), the separator byte, then a pattern. The pattern of the input is
// rendered for its bounds; the three patterns of the run are rendered and read back.
#include "fuzz/FuzzTarget.h"
#include "run/TimeStamps.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t TimeBytes = 8;
// Written out here rather than taken from the tool, so that a wrong unit there fails the checks.
constexpr std::uint64_t MillisecondsPerDay = 86'400'000;
constexpr std::uint64_t MillisecondsPerHour = 3'600'000;

[[nodiscard]] std::int64_t ReadTime(const std::uint8_t* data) {
    std::uint64_t bits = 0;
    for (std::size_t i = TimeBytes; i-- > 0;) {
        bits = (bits << 8U) | data[i];
    }
    return static_cast<std::int64_t>(bits);
}

// The time within its day that a rendering shows: a negative time by its magnitude.
[[nodiscard]] std::uint64_t WithinDay(std::int64_t milliseconds) {
    const auto bits = static_cast<std::uint64_t>(milliseconds);
    return (milliseconds < 0 ? 0 - bits : bits) % MillisecondsPerDay;
}

// Reads the digits at the front of text as a number below limit, consuming them.
[[nodiscard]] std::uint64_t TakeField(std::string_view& text, std::size_t digits,
                                      std::uint64_t limit) {
    fuzz::Require(text.size() >= digits, "a time line holds every field");
    std::uint64_t value = 0;
    for (const char c : text.substr(0, digits)) {
        fuzz::Require(c >= '0' && c <= '9', "a time field holds only digits");
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    fuzz::Require(value < limit, "a time field stays below its limit");
    text.remove_prefix(digits);
    return value;
}

// Consumes the separator, which is left out when it is NUL.
void TakeSeparator(std::string_view& text, char separator) {
    if (separator == '\0') {
        return;
    }
    fuzz::Require(text.starts_with(separator), "time fields stand apart by the separator");
    text.remove_prefix(1);
}

// Takes literal off the front of line, then the clock fields: hours (when withHours), minutes,
// seconds and milliseconds, and gives the milliseconds they add up to.
[[nodiscard]] std::uint64_t ReadLine(std::string_view line, std::string_view literal,
                                     bool withHours, char separator) {
    const std::size_t separators = separator == '\0' ? 0 : (withHours ? 3 : 2);
    const std::size_t fieldDigits = withHours ? 9 : 7;
    fuzz::Require(line.size() == literal.size() + 1 + fieldDigits + separators,
                  "a line of the run has its fixed length");
    fuzz::Require(line.starts_with(literal) && line[literal.size()] == ' ',
                  "a line of the run begins with its literal part and a blank");
    line.remove_prefix(literal.size() + 1);
    std::uint64_t total = 0;
    if (withHours) {
        total = TakeField(line, 2, 24) * MillisecondsPerHour;
        TakeSeparator(line, separator);
    }
    total += TakeField(line, 2, 60) * 60'000;
    TakeSeparator(line, separator);
    total += TakeField(line, 2, 60) * 1'000;
    TakeSeparator(line, separator);
    return total + TakeField(line, 3, 1'000);
}

// Whether a character of a pattern is copied as it stands.
[[nodiscard]] bool IsPlain(char c) {
    constexpr std::string_view Special = "\"':hHmMnNsSzZ";
    return Special.find(c) == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < TimeBytes + 1) {
        return 0;
    }
    const std::int64_t milliseconds = ReadTime(data);
    const auto separator = static_cast<char>(data[TimeBytes]);
    const std::string_view pattern = fuzz::AsText(data + TimeBytes + 1, size - TimeBytes - 1);
    try {
        const std::string rendered = run::RenderTimePattern(pattern, milliseconds, separator);
        fuzz::Require(rendered.size() <= 3 * pattern.size(),
                      "a pattern character writes at most three characters");
        if (std::ranges::all_of(pattern, IsPlain)) {
            fuzz::Require(rendered == pattern, "a pattern without elements is copied unchanged");
        }

        const std::uint64_t withinDay = WithinDay(milliseconds);
        const auto render = [&](std::string_view runPattern) {
            return run::RenderTimePattern(runPattern, milliseconds, separator);
        };
        fuzz::Require(ReadLine(render(run::StartPattern), "performance start is:", true,
                               separator) == withinDay,
                      "the start line shows the time");
        fuzz::Require(ReadLine(render(run::StopPattern), "performance stop is:", true, separator) ==
                          withinDay,
                      "the stop line shows the time");
        fuzz::Require(ReadLine(render(run::ElapsedPattern), " h elapsed run time is:", false,
                               separator) == withinDay % MillisecondsPerHour,
                      "the elapsed line shows the time within its hour");
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (...) {
        fuzz::Require(false, "raises nothing but exhausted memory");
    }
    return 0;
}
