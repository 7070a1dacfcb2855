// The message of a result file that cannot be created.
#include "rtl/FileErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks that the message puts the path in quotes and the system's text after it, with line ends,
// blanks and full stops cut from that text's end only.
TEST(FileCreateErrorMessage, TrimsTheSystemTextsEnd) {
    EXPECT_EQ(rtl::FileCreateErrorMessage("/a/b.txt", "Permission denied"),
              R"(Cannot create file "/a/b.txt". Permission denied)");
    EXPECT_EQ(rtl::FileCreateErrorMessage(R"(C:\x\b.txt)", "Access is denied.\r\n"),
              R"(Cannot create file "C:\x\b.txt". Access is denied)");
    EXPECT_EQ(rtl::FileCreateErrorMessage("/b", "Odd . . \t\x01 .."),
              R"(Cannot create file "/b". Odd)");
    // With no system text, the full stop and blank after the path remain.
    EXPECT_EQ(rtl::FileCreateErrorMessage("/b", ""), R"(Cannot create file "/b". )");
}

TEST(FileCreateErrorMessage, LeavesOutASystemTextLongerThan255Bytes) {
    EXPECT_EQ(rtl::FileCreateErrorMessage("/b", std::string(255, 'e')),
              R"(Cannot create file "/b". )" + std::string(255, 'e'));
    // One byte over the limit drops the whole text instead of cutting it to 255.
    EXPECT_EQ(rtl::FileCreateErrorMessage("/b", std::string(256, 'e')),
              R"(Cannot create file "/b". )");
}

} // namespace
