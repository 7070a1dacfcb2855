#include "rtl/SaveLines.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

class SaveLinesToFileTest : public testing::Test {
protected:
    SaveLinesToFileTest() { std::filesystem::create_directory(directory_); }
    ~SaveLinesToFileTest() override { std::filesystem::remove_all(directory_); }
    SaveLinesToFileTest(const SaveLinesToFileTest&) = delete;
    SaveLinesToFileTest& operator=(const SaveLinesToFileTest&) = delete;

    const std::filesystem::path directory_ =
        std::filesystem::temp_directory_path() /
        ("primerange-save-lines-" + std::to_string(std::random_device()()));
    const std::string result_ = (directory_ / "result.txt").string();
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
