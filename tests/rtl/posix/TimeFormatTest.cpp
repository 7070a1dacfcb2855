// The time separator read out of strftime time formats such as locales give.
#include "posix/TimeFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

// Feeds strftime formats to TimeSeparatorOfFormat, each paired with the separator expected from
// it, and one test body compares the two. The stream operator lets gtest name a failing case by
// its quoted format instead of its raw bytes.
struct Format {
    const char* format;
    std::optional<std::string> separator;
};

std::ostream& operator<<(std::ostream& out, const Format& f) {
    return out << '"' << f.format << '"';
}

class TimeSeparatorOfFormat : public testing::TestWithParam<Format> {};

TEST_P(TimeSeparatorOfFormat, IsTheTextBetweenHourAndMinute) {
    EXPECT_EQ(rtl::posix::TimeSeparatorOfFormat(GetParam().format), GetParam().separator)
        << GetParam().format;
}

// An empty separator is an answer, as for %H%M; nullopt means that no minute follows the hour
// directly, as in %H:%S:%M, where the seconds come between. Flags and modifiers as in %-H and %OH
// are passed over, and %% is a literal percent sign.
INSTANTIATE_TEST_SUITE_P(Locales, TimeSeparatorOfFormat,
                         testing::Values(Format{"%H:%M:%S", ":"}, Format{"%H.%M.%S", "."},
                                         Format{"%T", ":"}, Format{"%R", ":"}, Format{"%r", ":"},
                                         Format{"%I:%M:%S %p", ":"}, Format{"%l.%M %p", "."},
                                         Format{"%-H h %M", " h "}, Format{"%OH:%OM", ":"},
                                         Format{"%H%M", ""}, Format{"%p %I時%M分", "時"},
                                         Format{"%H%%%M", "%"}, Format{"%S %M", std::nullopt},
                                         Format{"", std::nullopt}, Format{"%H", std::nullopt},
                                         Format{"%H:%S:%M", std::nullopt},
                                         Format{"%", std::nullopt}));

} // namespace
