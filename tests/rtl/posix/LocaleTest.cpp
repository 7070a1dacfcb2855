// The locale's time separator, read without changing the process's own locale.
#include "rtl/Locale.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace {

// Reading the user's time format must leave the process's own LC_TIME as it was, so that
// nothing else the process formats follows the user's locale.
TEST(LocaleTimeSeparatorText, LeavesTheProcessTimeLocaleAsItWas) {
    ASSERT_EQ(::setenv("LC_ALL", "C.UTF-8", 1), 0);
    ASSERT_NE(::setlocale(LC_TIME, "C"), nullptr);
    EXPECT_EQ(rtl::LocaleTimeSeparatorText(), std::optional<std::string>(":"));
    EXPECT_EQ(std::string(::setlocale(LC_TIME, nullptr)), "C");
    ASSERT_EQ(::unsetenv("LC_ALL"), 0);
}

} // namespace
