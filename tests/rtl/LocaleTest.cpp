// The time separator chosen from what the locale gives.
#include "rtl/Locale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Covers a missing, an empty, a one-byte and a three-byte separator: one byte is taken as it is,
// an empty text gives a zero byte, and three bytes fall back to the colon.
TEST(ChooseTimeSeparator, FallsBackToAColonAndHonoursAnEmptySeparator) {
    EXPECT_EQ(rtl::ChooseTimeSeparator(std::nullopt), ':');
    EXPECT_EQ(rtl::ChooseTimeSeparator(":"), ':');
    EXPECT_EQ(rtl::ChooseTimeSeparator("."), '.');
    EXPECT_EQ(rtl::ChooseTimeSeparator(""), '\0');
    EXPECT_EQ(rtl::ChooseTimeSeparator(" h "), ':');
    EXPECT_EQ(rtl::ChooseTimeSeparator("\xE2\x80\xA4"), ':');
}

} // namespace
