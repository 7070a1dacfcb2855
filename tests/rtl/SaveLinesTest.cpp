// Saving a list of lines to a file, whole or after a replacement begun during the scan.
#include "rtl/SaveLines.h"
#include "rtl/Exceptions.h"
#include "support/Files.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

class SaveLinesToFileTest : public testing::Test {
protected:
    TemporaryDirectory directory_;
    // Members are initialised in order of declaration, so the directory must stay above this path.
    const std::string result_ = directory_.File("result.txt");
};

// Several rendering buffers' worth of numbered lines, then a plain one, replacing a longer file.
TEST_F(SaveLinesToFileTest, WritesTheWholeTextOverAnOldFile) {
    // A new line has at most 17 bytes, so 300000 of them stay well below these 8 MiB.
    WriteFileText(result_, std::string(8 << 20, 'o'));
    rtl::TStringList lines;
    std::string expected;
    for (std::uint32_t counter = 1; counter <= 300000; ++counter) {
        lines.AddNumbered(counter, ": ", counter * 7);
        expected += std::to_string(counter) + ": " + std::to_string(counter * 7) + "\r\n";
    }
    lines.Add("0 h elapsed run time is: 00:01:500");
    expected += "0 h elapsed run time is: 00:01:500\r\n";
    // Stops the test if the text is too short to span several buffers.
    ASSERT_GT(expected.size(), std::size_t{3} << 20);

    rtl::SaveLinesToFile(lines, result_);
    EXPECT_EQ(ReadFileText(result_), expected);
}

TEST_F(SaveLinesToFileTest, AnEmptyListGivesAnEmptyFile) {
    WriteFileText(result_, "old\r\n");
    rtl::SaveLinesToFile(rtl::TStringList(), result_);
    // Checked separately, so that a missing file cannot pass for an empty one.
    EXPECT_TRUE(std::filesystem::exists(result_));
    EXPECT_EQ(ReadFileText(result_), "");
}

// The directory itself replaced while the text is made: the text goes where the path leads at
// the save, as the whole save would put it, and no result lands in the directory moved away.
TEST(SaveLinesToFile, ABegunSaveFollowsTheDirectoryThePathLeadsToAtTheEnd) {
    rtl::TStringList lines;
    std::string text;
    for (std::uint32_t counter = 1; counter <= 1000; ++counter) {
        lines.AddNumbered(counter, ": ", counter * 7);
        text += std::to_string(counter) + ": " + std::to_string(counter * 7) + "\r\n";
    }
    const std::string taken = text;
    lines.Add("elapsed");
    text += "elapsed\r\n";
    for (const bool oldFileMovedBack : {true, false}) {
        SCOPED_TRACE(oldFileMovedBack ? "a new directory, the old file moved into it"
                                      : "the directory moved away, no old file");
        const TemporaryDirectory place;
        const std::filesystem::path before = place.Path() / "d";
        const std::filesystem::path away = place.Path() / "e";
        const std::string file = (before / "result.txt").string();
        std::filesystem::create_directory(before);
        if (oldFileMovedBack) {
            WriteFileText(file, "old\r\n");
        }
        const std::unique_ptr<rtl::StreamedReplacement> begun = rtl::BeginReplacement(file);
        ASSERT_NE(begun, nullptr);
        begun->Append(taken, 1000);
        std::error_code refused;
        std::filesystem::rename(before, away, refused);
        if (refused) {
            GTEST_SKIP() << "the system keeps a directory that holds an open file where it is";
        }
        if (oldFileMovedBack) {
            std::filesystem::create_directory(before);
            std::filesystem::rename(away / "result.txt", file);
            rtl::SaveLinesToFile(lines, file, begun.get());
            EXPECT_EQ(ReadFileText(file), text);
        } else {
            EXPECT_THROW(rtl::SaveLinesToFile(lines, file, begun.get()), rtl::EFCreateError);
        }
        // Wine removes a file that vanishes on closing by the path it was made under, so a
        // dropped temporary may stay in the directory moved away there; no result may.
        EXPECT_FALSE(std::filesystem::exists(away / "result.txt"));
    }
}

} // namespace
