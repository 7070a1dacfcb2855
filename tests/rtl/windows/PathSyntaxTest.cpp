// Windows paths split into directory and file name after the last backslash or colon, in the
// ANSI and the wide form.
#include "rtl/PathText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::wstring Widened(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

// Both forms of a path split alike, so that the wide path the files are reached by and the
// ANSI one the program shows never disagree on where the directory ends.
TEST(DirectoryOfAndFileNameOf, SplitAfterTheLastBackslashOrColonInBothForms) {
    const struct {
        std::string_view path;
        std::string_view directory;
        std::string_view name;
    } rows[] = {
        {R"(C:\tools\finder.exe)", R"(C:\tools\)", "finder.exe"},
        {R"(C:\finder.exe)", R"(C:\)", "finder.exe"},
        {"C:finder.exe", "C:", "finder.exe"},
        {R"(\\server\share\finder.exe)", R"(\\server\share\)", "finder.exe"},
        {R"(\\?\C:\tools\finder.exe)", R"(\\?\C:\tools\)", "finder.exe"},
        {R"(C:\a:b\finder.exe)", R"(C:\a:b\)", "finder.exe"},
        {R"(C:\tools\sub:finder.exe)", R"(C:\tools\sub:)", "finder.exe"},
        {"C:/tools/finder.exe", "C:", "/tools/finder.exe"},
        {"tools/finder.exe", "", "tools/finder.exe"},
        {"finder.exe", "", "finder.exe"},
        {"", "", ""},
        {R"(C:\tools\)", R"(C:\tools\)", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rtl::DirectoryOf(row.path), row.directory) << row.path;
        EXPECT_EQ(rtl::FileNameOf(row.path), row.name) << row.path;
        EXPECT_EQ(rtl::DirectoryOf(std::wstring_view(Widened(row.path))), Widened(row.directory))
            << row.path;
    }
}

// A UTF-16 unit beyond ASCII never reads as a separator, even where its low byte is one.
TEST(DirectoryOf, TakesNoWideCharacterForTheSeparatorItsLowByteSpells) {
    EXPECT_EQ(rtl::DirectoryOf(std::wstring_view(L"C:\\a\u015Cb")), L"C:\\");
    EXPECT_EQ(rtl::DirectoryOf(std::wstring_view(L"C:\\a\u013Ab")), L"C:\\");
}

} // namespace
