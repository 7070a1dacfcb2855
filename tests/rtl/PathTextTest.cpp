// Where a path's directory ends, in single- and double-byte code pages.
#include "rtl/PathText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shift JIS: lead bytes 0x81 to 0x9F and 0xE0 to 0xFC; "表" is 0x95 0x5C, "ソ" is 0x83 0x5C, so
// their second bytes read as backslashes on their own.
bool ShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

TEST(EndOfLastSeparator, CountsNoSecondByteOfADoubleByteCharacter) {
    const struct {
        std::string path;
        std::size_t end;
    } rows[] = {
        {"C:\\\x95\x5C.exe", 3},
        {"C:\\\x95\x5C\\x.exe", 6},
        {"\x83\x5C\x83\x5C", 0},
        {"\x83:", 0},
        {"a\x83", 0},
        {"\\\x83", 1},
        {"x\xE0\\\\", 4},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rtl::EndOfLastSeparator(row.path, "\\:", ShiftJisLeadByte), row.end)
            << testing::PrintToString(row.path);
    }
}

TEST(EndOfLastSeparator, ReadsEveryByteAloneWithoutLeadBytes) {
    EXPECT_EQ(rtl::EndOfLastSeparator("C:\\\x95\x5C.exe", "\\", rtl::NoLeadBytes), 5U);
    EXPECT_EQ(rtl::EndOfLastSeparator("a/b\\c/d", "/", rtl::NoLeadBytes), 6U);
}

} // namespace
