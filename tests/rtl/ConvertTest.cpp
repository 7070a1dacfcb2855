// The conversions between integers and text: every accepted and rejected form of a bound.
#include "rtl/Convert.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace {

// Pins down which texts TextToInteger takes as a 32-bit integer and how integers are written back
// in decimal and hexadecimal. Two parameterised suites feed the parser: one pairs each text with
// its value, the other expects an EConvertError that quotes the text unchanged. The formatting
// tests call their functions directly, mostly at the limits of the integer widths.
struct Accepted {
    const char* text;
    std::int32_t value;
};

// The quotes keep leading blanks visible when a failing case is printed.
std::ostream& operator<<(std::ostream& out, const Accepted& a) {
    return out << '"' << a.text << '"';
}

class TextToIntegerAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(TextToIntegerAccepts, GivesTheValue) {
    EXPECT_EQ(rtl::TextToInteger(GetParam().text), GetParam().value) << GetParam().text;
}

// Decimal values must fit the signed range, but hexadecimal ones fill 32 bits and are then read as
// signed: $FFFFFFFF is -1, and a minus turns it into 1. -$80000000 wraps back to the minimum.
// Leading zeros do not count towards the width.
INSTANTIATE_TEST_SUITE_P(
    Forms, TextToIntegerAccepts,
    testing::Values(
        Accepted{"0", 0}, Accepted{"42", 42}, Accepted{"+42", 42}, Accepted{"-42", -42},
        Accepted{"   42", 42}, Accepted{" -7", -7}, Accepted{"0020", 20}, Accepted{"-0", 0},
        Accepted{"$10", 16}, Accepted{"0x2A", 42}, Accepted{"0X2a", 42}, Accepted{"x2A", 42},
        Accepted{"X2a", 42}, Accepted{"$2a", 42}, Accepted{"-$10", -16}, Accepted{"+$10", 16},
        Accepted{"$FFFFFFFF", -1}, Accepted{"$80000000", std::numeric_limits<std::int32_t>::min()},
        Accepted{"$7FFFFFFF", std::numeric_limits<std::int32_t>::max()}, Accepted{"-$FFFFFFFF", 1},
        Accepted{"-$80000000", std::numeric_limits<std::int32_t>::min()},
        Accepted{"$00000000FFFFFFFF", -1}, Accepted{"2147483647", 2147483647},
        Accepted{"-2147483648", std::numeric_limits<std::int32_t>::min()},
        Accepted{"000000000002147483647", 2147483647},
        Accepted{"-00000000002147483648", std::numeric_limits<std::int32_t>::min()}));

class TextToIntegerRejects : public testing::TestWithParam<std::string> {};

TEST_P(TextToIntegerRejects, NamingTheWholeText) {
    const std::string& text = GetParam();
    try {
        static_cast<void>(rtl::TextToInteger(text));
        ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const rtl::EConvertError& error) {
        EXPECT_EQ(error.Message(), "'" + text + "' is not a valid integer value");
    }
}

// Blanks may only lead, a sign may stand only once and before the prefix, and $100000000 is
// refused because it needs 33 bits. The literal with the zero byte is split so that its 2 does not
// join the octal escape, and its length of 3 keeps the text from ending at that byte.
INSTANTIATE_TEST_SUITE_P(Forms, TextToIntegerRejects,
                         testing::Values("", " ", "   ", "-", "+", "$", "0x", "x", "-$", "42 ",
                                         "- 42", "+-42", "--42", "$-10", "0x-1", "1.5", "1,000",
                                         "12a", "\t42", "42\t", "2147483648", "-2147483649",
                                         "0002147483648", "$100000000", "0x1FFFFFFFF", "00x10",
                                         "$G", "0b101", "4 2",
                                         std::string("4\0"
                                                     "2",
                                                     3),
                                         "١٢"));

TEST(IntegerToText, WritesPlainDecimalAtBothEndsOfBothWidths) {
    EXPECT_EQ(rtl::IntegerToText(0), "0");
    EXPECT_EQ(rtl::IntegerToText(-1), "-1");
    EXPECT_EQ(rtl::IntegerToText(1000), "1000");
    EXPECT_EQ(rtl::IntegerToText(std::numeric_limits<std::int32_t>::max()), "2147483647");
    // The minimum has no positive counterpart in its own width: 2147483648 is one more than the
    // 32-bit maximum.
    EXPECT_EQ(rtl::IntegerToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
    EXPECT_EQ(rtl::IntegerToText(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(rtl::IntegerToText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(IntegerToHex, WritesUpperCaseDigitsWithLeadingZerosToTheWidthAsked) {
    EXPECT_EQ(rtl::IntegerToHex(0, 0), "0");
    EXPECT_EQ(rtl::IntegerToHex(0, 8), "00000000");
    // The width is a minimum: a longer number keeps all its digits.
    EXPECT_EQ(rtl::IntegerToHex(0xC0000005, 1), "C0000005");
    EXPECT_EQ(rtl::IntegerToHex(0xA1C4, 8), "0000A1C4");
    EXPECT_EQ(rtl::IntegerToHex(0x1234567890ABCDEF, 8), "1234567890ABCDEF");
    EXPECT_EQ(rtl::IntegerToHex(0xFFFFFFFFFFFFFFFF, 0), "FFFFFFFFFFFFFFFF");
    // Padding stops at 16 digits, the most a 64-bit value needs, however large the width.
    EXPECT_EQ(rtl::IntegerToHex(0xFF, 40), "00000000000000FF");
}

} // namespace
