// Saving a list of lines to a file, whole or after a replacement begun during the scan.
#include "rtl/SaveLines.h"
#include "support/Files.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SaveLinesToFileTest : public testing::Test {
protected:
    TemporaryDirectory directory_;
    const std::string result_ = directory_.File("result.txt");
};

// Several rendering buffers' worth of numbered lines, then a plain one, replacing a longer file.
TEST_F(SaveLinesToFileTest, WritesTheWholeTextOverAnOldFile) {
    WriteFileText(result_, std::string(8 << 20, 'o'));
    rtl::TStringList lines;
    std::string expected;
    for (std::uint32_t counter = 1; counter <= 300000; ++counter) {
        lines.AddNumbered(counter, ": ", counter * 7);
        expected += std::to_string(counter) + ": " + std::to_string(counter * 7) + "\r\n";
    }
    lines.Add("0 h elapsed run time is: 00:01:500");
    expected += "0 h elapsed run time is: 00:01:500\r\n";
    ASSERT_GT(expected.size(), std::size_t{3} << 20);

    rtl::SaveLinesToFile(lines, result_);
    EXPECT_EQ(ReadFileText(result_), expected);
}

TEST_F(SaveLinesToFileTest, AnEmptyListGivesAnEmptyFile) {
    WriteFileText(result_, "old\r\n");
    rtl::SaveLinesToFile(rtl::TStringList(), result_);
    EXPECT_TRUE(std::filesystem::exists(result_));
    EXPECT_EQ(ReadFileText(result_), "");
}

} // namespace
