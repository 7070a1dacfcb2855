/*
 * Checks that rtl::DirectoryOf cuts a path just after its last slash, treats backslashes and
 * colons as ordinary characters, and gives an empty text without a slash.
 */
#include "rtl/Arguments.h"

#include <gtest/gtest.h>

namespace {

TEST(DirectoryOf, KeepsThePathUpToItsLastSlash) {
    const struct {
        const char* path;
        const char* directory;
    } rows[] = {
        {"/opt/tools/finder", "/opt/tools/"},
        {"/finder", "/"},
        {"tools/finder", "tools/"},
        {"finder", ""},
        {"", ""},
        {"/opt/tools/", "/opt/tools/"},
        {R"(C:\tools\finder)", ""},
        {"a:b/c:d", "a:b/"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rtl::DirectoryOf(row.path), row.directory) << row.path;
    }
}

} // namespace
