// The time lines: the time of day, the patterns rendered with a separator, and the elapsed
// line across hours and midnight.
#include "run/TimeStamps.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace {

// Checks how counts of milliseconds are rendered as text, and the two conversions that produce
// such counts: from clock fields and from a pair of monotonic instants. At folds hours, minutes,
// seconds and milliseconds into one count without a range check, so the tables can also ask for 24
// or 25 hours. The rendering cases are rows fed to parameterized tests, and their row types have
// an operator<< so that a failure shows a readable line. PrintTo does this for rtl::ClockFields
// and stands in namespace rtl, where argument-dependent lookup finds it, which is why the unnamed
// namespace is closed and reopened around it.
constexpr std::int64_t At(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t ms) {
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

// The pattern is only a view, so its text must outlive the stored test parameter, as a string
// literal does.
struct Rendering {
    std::string_view pattern;
    std::int64_t milliseconds;
    char separator;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const Rendering& r) {
    return out << r.expected;
}

class RenderTimePattern : public testing::TestWithParam<Rendering> {};

TEST_P(RenderTimePattern, GivesTheLine) {
    const Rendering& r = GetParam();
    EXPECT_EQ(run::RenderTimePattern(r.pattern, r.milliseconds, r.separator), r.expected);
}

// The separator replaces each colon of the pattern, and '\0' drops it: 9:05:07.045 becomes
// 090507045. Runs longer than the widest form fall back to it, so hhh gives 01 and zzzz gives 004.
// mm means minutes only after an hour field, even with quoted text between; alone it stays as the
// letters mm, while nn is always minutes. An unclosed quote runs to the end. Hours wrap at 24, so
// 25 hours give 01, and a negative count renders like its positive one.
INSTANTIATE_TEST_SUITE_P(
    Lines, RenderTimePattern,
    testing::Values(
        Rendering{run::StartPattern, At(9, 5, 7, 45), ':', "performance start is: 09:05:07:045"},
        Rendering{run::StopPattern, At(23, 59, 59, 999), ':', "performance stop is: 23:59:59:999"},
        Rendering{run::StartPattern, 0, ':', "performance start is: 00:00:00:000"},
        Rendering{run::StartPattern, At(13, 4, 5, 6), ':', "performance start is: 13:04:05:006"},
        Rendering{run::StartPattern, At(9, 5, 7, 45), '.', "performance start is: 09.05.07.045"},
        Rendering{run::StartPattern, At(9, 5, 7, 45), '\0', "performance start is: 090507045"},
        Rendering{run::ElapsedPattern, At(0, 1, 2, 345), '.', " h elapsed run time is: 01.02.345"},
        Rendering{run::ElapsedPattern, At(2, 5, 7, 123), ':', " h elapsed run time is: 05:07:123"},
        Rendering{R"('lit' HH:MM "x" h:m:s:z hhh:sss:zzzz)", At(1, 2, 3, 4), ':',
                  "lit 01:02 x 1:2:3:4 01:03:004"},
        Rendering{"mm nn", At(1, 2, 3, 4), ':', "mm 02"},
        Rendering{"hh:\"q\":mm", At(1, 2, 3, 4), ':', "01:q:02"},
        Rendering{R"("unclosed hh)", 0, ':', "unclosed hh"},
        Rendering{"hh/ss-x!", At(1, 2, 3, 4), ':', "01/03-x!"},
        Rendering{"hh", At(25, 0, 0, 0), ':', "01"},
        Rendering{"nn:ss", -At(0, 2, 3, 0), ':', "02:03"}));

struct Elapsed {
    std::int64_t milliseconds;
    std::string line;
};

std::ostream& operator<<(std::ostream& out, const Elapsed& e) {
    return out << e.line;
}

class ElapsedLine : public testing::TestWithParam<Elapsed> {};

TEST_P(ElapsedLine, ShowsWholeHoursThenTheRest) {
    EXPECT_EQ(run::ElapsedLine(GetParam().milliseconds, ':'), GetParam().line);
}

// Unlike hh in a pattern, the hour count here does not wrap at 24: 25 h 10 min gives 25 and then
// 10:00:000. The rows on both sides of a full hour pin the carry from 59:59:999 to 00:00:000.
INSTANTIATE_TEST_SUITE_P(
    Durations, ElapsedLine,
    testing::Values(Elapsed{0, "0 h elapsed run time is: 00:00:000"},
                    Elapsed{At(0, 1, 2, 345), "0 h elapsed run time is: 01:02:345"},
                    Elapsed{At(0, 59, 59, 999), "0 h elapsed run time is: 59:59:999"},
                    Elapsed{At(1, 0, 0, 0), "1 h elapsed run time is: 00:00:000"},
                    Elapsed{At(1, 0, 0, 1), "1 h elapsed run time is: 00:00:001"},
                    Elapsed{At(2, 0, 0, 0), "2 h elapsed run time is: 00:00:000"},
                    Elapsed{At(23, 59, 59, 999), "23 h elapsed run time is: 59:59:999"},
                    Elapsed{At(24, 0, 0, 0), "24 h elapsed run time is: 00:00:000"},
                    Elapsed{At(25, 10, 0, 0), "25 h elapsed run time is: 10:00:000"},
                    Elapsed{At(1000, 0, 1, 0), "1000 h elapsed run time is: 00:01:000"}));

// Takes nanoseconds so that a case can fall short of a full millisecond.
run::RunInstant AtNanosecond(std::int64_t nanoseconds) {
    return run::RunInstant(std::chrono::nanoseconds(nanoseconds));
}

TEST(ElapsedMilliseconds, CountsWholeMillisecondsOfTheMonotonicClock) {
    // 999,999 ns is one short of a millisecond and counts as 0, so the remainder is cut, not
    // rounded.
    EXPECT_EQ(run::ElapsedMilliseconds(AtNanosecond(5'000'000'000), AtNanosecond(5'000'999'999)),
              0);
    EXPECT_EQ(run::ElapsedMilliseconds(AtNanosecond(5'000'000'000), AtNanosecond(5'001'000'000)),
              1);
    // Two minutes, whatever the wall clock did meanwhile (midnight, a clock set back).
    EXPECT_EQ(run::ElapsedMilliseconds(AtNanosecond(86'340'000'000'000),
                                       AtNanosecond(86'460'000'000'000)),
              At(0, 2, 0, 0));
}

TEST(TimeOfDayOf, CountsMillisecondsSinceMidnight) {
    EXPECT_EQ(run::TimeOfDayOf({.hour = 0, .minute = 0, .second = 0, .millisecond = 0}), 0);
    EXPECT_EQ(run::TimeOfDayOf({.hour = 14, .minute = 2, .second = 11, .millisecond = 338}),
              At(14, 2, 11, 338));
    // The last millisecond of a day is 86,399,999, one below 24 hours.
    EXPECT_EQ(run::TimeOfDayOf({.hour = 23, .minute = 59, .second = 59, .millisecond = 999}),
              At(24, 0, 0, 0) - 1);
}

class TimeOfDayOutOfRange : public testing::TestWithParam<rtl::ClockFields> {};

} // namespace

namespace rtl {

// Names each case by its fields, so that a failing one says which.
void PrintTo(const ClockFields& clock, std::ostream* out) {
    *out << clock.hour << ':' << clock.minute << ':' << clock.second << '.' << clock.millisecond;
}

} // namespace rtl

namespace {

// Uses try and catch because the message is checked as well as the type; an exception of another
// type escapes and fails the test.
TEST_P(TimeOfDayOutOfRange, IsAConvertError) {
    try {
        static_cast<void>(run::TimeOfDayOf(GetParam()));
        FAIL() << "no error raised";
    } catch (const rtl::EConvertError& error) {
        EXPECT_EQ(error.Message(), "Invalid argument to time encode");
    }
}

// Each row puts a single field just outside its range, so a failure points to that field's check:
// 24, 60, 60 and 1000 are one past the largest values accepted above, and -1 is one below zero.
INSTANTIATE_TEST_SUITE_P(Fields, TimeOfDayOutOfRange,
                         testing::Values(rtl::ClockFields{.hour = 24}, rtl::ClockFields{.hour = -1},
                                         rtl::ClockFields{.minute = 60},
                                         rtl::ClockFields{.second = 60},
                                         rtl::ClockFields{.millisecond = 1000},
                                         rtl::ClockFields{.millisecond = -1}));

} // namespace
