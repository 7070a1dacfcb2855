// The progress line's text: its parts, how it is shortened to fit a width, its limits, and the
// work a range's scan weighs.
#include "run/ProgressText.h"
#include "run/ScanWork.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

constexpr std::int64_t Seconds = 1000;
constexpr std::int64_t Hours = 3600 * Seconds;

struct Rendering {
    run::ProgressFigures figures;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const Rendering& r) {
    return out << r.expected;
}

class ProgressTextTest : public testing::TestWithParam<Rendering> {};

TEST_P(ProgressTextTest, ShowsShareLinesElapsedAndTimeLeft) {
    const Rendering& r = GetParam();
    EXPECT_EQ(run::ProgressText(r.figures).View(), r.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProgressTextTest,
    testing::Values(
        Rendering{{0.25, 1234, 30 * Seconds},
                  "25.0% done, 1234 lines, 0:30 elapsed, about 1:30 left"},
        // Tenths are cut, not rounded: 99.96% is not yet all.
        Rendering{{0.9996, 7, 59999}, "99.9% done, 7 lines, 0:59 elapsed, about 0:00 left"},
        Rendering{{1.0, 105097568, 2 * Hours + 5 * Seconds},
                  "100.0% done, 105097568 lines, 2:00:05 elapsed, about 0:00 left"},
        Rendering{{0.001, 0, 10 * Seconds}, "0.1% done, 0 lines, 0:10 elapsed, about 2:46:30 left"},
        Rendering{{0.0, 0, 1 * Seconds}, "0.0% done, 0 lines, 0:01 elapsed, estimating"}));

struct Fitting {
    std::size_t mostColumns;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const Fitting& f) {
    return out << f.mostColumns << " columns";
}

class ProgressTextFittingTest : public testing::TestWithParam<Fitting> {};

// Each width takes the most the line holds: the lines go first, then the time elapsed, then the
// time left; narrower than the share alone, nothing.
TEST_P(ProgressTextFittingTest, DropsTheLeastUsefulPartsFirst) {
    const Fitting& f = GetParam();
    EXPECT_EQ(run::ProgressText({0.374, 39512345, 45 * Seconds}, f.mostColumns).View(), f.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ProgressTextFittingTest,
    testing::Values(Fitting{96, "37.4% done, 39512345 lines, 0:45 elapsed, about 1:15 left"},
                    Fitting{57, "37.4% done, 39512345 lines, 0:45 elapsed, about 1:15 left"},
                    Fitting{56, "37.4% done, 0:45 elapsed, about 1:15 left"},
                    Fitting{41, "37.4% done, 0:45 elapsed, about 1:15 left"},
                    Fitting{40, "37.4% done, about 1:15 left"},
                    Fitting{27, "37.4% done, about 1:15 left"}, Fitting{26, "37.4% done"},
                    Fitting{10, "37.4% done"}, Fitting{9, ""}, Fitting{0, ""}));

TEST(ProgressTextFitting, KeepsEstimatingInPlaceOfTheTimeLeft) {
    EXPECT_EQ(run::ProgressText({0.0, 0, 1 * Seconds}, 21).View(), "0.0% done, estimating");
}

// The longest line there can be fits whole.
TEST(ProgressTextLimits, FitsTheLargestFigures) {
    const run::ProgressText text({1e-12, std::numeric_limits<std::int32_t>::max(), 999 * Hours});
    EXPECT_LT(text.View().size(), run::ProgressText::Capacity);
    EXPECT_TRUE(text.View().ends_with(" left")) << text.View();
}

struct Share {
    std::int32_t first;
    std::int32_t last;
    std::int32_t scannedThrough;
    double expected;
};

std::ostream& operator<<(std::ostream& out, const Share& s) {
    return out << s.first << ".." << s.last << " through " << s.scannedThrough;
}

class ScanWorkTest : public testing::TestWithParam<Share> {};

TEST_P(ScanWorkTest, WeighsEachNumberByItsDivisors) {
    const Share& s = GetParam();
    EXPECT_NEAR(run::ScanWork(s.first, s.last).ShareThrough(s.scannedThrough), s.expected, 1e-3);
}

constexpr std::int32_t Top = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Shares, ScanWorkTest,
    testing::Values(
        // Half of the numbers, (1/2)^1.5 of the work.
        Share{0, 1000000, 500000, 0.3536}, Share{0, Top, Top / 2, 0.3536}, Share{0, Top, Top, 1.0},
        Share{Top - 9, Top, Top - 5, 0.5},
        // Numbers of about one size cost alike.
        Share{2000000000, 2000999999, 2000499999, 0.5},
        // Before the first number, and a range that fails at its first negative number.
        Share{100, 200, 99, 0.0}, Share{-10, 9, -1, 0.2434},
        // An empty range is all done.
        Share{10, 5, 7, 1.0}));

} // namespace
