/*
 * Feeds rtl::DirectoryOf a table of paths and checks that it cuts after the last backslash or
 * colon, that a forward slash does not count as a separator, and that a path without either gives
 * an empty directory.
 */
#include "rtl/Arguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DirectoryOf, KeepsThePathUpToItsLastBackslashOrColon) {
    const struct {
        const char* path;
        const char* directory;
    } rows[] = {
        {R"(C:\tools\finder.exe)", R"(C:\tools\)"},
        {R"(C:\finder.exe)", R"(C:\)"},
        {"C:finder.exe", "C:"},
        {R"(\\server\share\finder.exe)", R"(\\server\share\)"},
        {R"(C:\a:b\finder.exe)", R"(C:\a:b\)"},
        {R"(C:\tools\sub:finder.exe)", R"(C:\tools\sub:)"},
        {"C:/tools/finder.exe", "C:"},
        {"tools/finder.exe", ""},
        {"finder.exe", ""},
        {"", ""},
        {R"(C:\tools\)", R"(C:\tools\)"},
    };
    for (const auto& row : rows) {
        // The path is added to the message because the rows share this one check.
        EXPECT_EQ(rtl::DirectoryOf(row.path), row.directory) << row.path;
    }
}

} // namespace
