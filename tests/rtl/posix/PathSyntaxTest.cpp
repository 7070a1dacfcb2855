// Paths split after their last slash, the only separator here.
#include "rtl/PathText.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Runs one table of paths through both functions, so each row pins the two halves of a single
// split. The halves joined give the path back: the slash stays with the directory, "a//b" gives
// "a//" and "b", and backslashes and colons are ordinary characters.
TEST(DirectoryOfAndFileNameOf, SplitAfterTheLastSlash) {
    const struct {
        std::string_view path;
        std::string_view directory;
        std::string_view name;
    } rows[] = {
        {"/opt/tools/finder", "/opt/tools/", "finder"},
        {"/finder", "/", "finder"},
        {"tools/finder", "tools/", "finder"},
        {"finder", "", "finder"},
        {"", "", ""},
        {"/opt/tools/", "/opt/tools/", ""},
        {"a//b", "a//", "b"},
        {R"(C:\tools\finder)", "", R"(C:\tools\finder)"},
        {"a:b/c:d", "a:b/", "c:d"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rtl::DirectoryOf(row.path), row.directory) << row.path;
        EXPECT_EQ(rtl::FileNameOf(row.path), row.name) << row.path;
    }
}

} // namespace
