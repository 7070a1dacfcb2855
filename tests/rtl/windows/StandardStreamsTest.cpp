// Standard output on Windows: the code of a failed write, and the messages of the system's codes.
#include "rtl/StandardStreams.h"
#include "FailingCalls.h"
#include "rtl/Console.h"
#include "support/ScopedReplacement.h"
#include "windows/SystemCalls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WriteStandardOutput, GivesTheCodeOfTheFailedWrite) {
    const ScopedReplacement fake(rtl::windows::Calls(),
                                 rtl::windows::SystemCalls{.writeFile = WritesNothing,
                                                           .flushFileBuffers = ::FlushFileBuffers});
    EXPECT_EQ(rtl::WriteStandardOutput(std::string_view("x")),
              static_cast<std::int32_t>(ERROR_WRITE_FAULT));
}

// The table's numbers are this system's own codes.
TEST(SystemInOutErrorMessage, NamesTheSystemsCodesThatTheTableNames) {
    EXPECT_EQ(rtl::SystemInOutErrorMessage(ERROR_FILE_NOT_FOUND), "File not found");
    EXPECT_EQ(rtl::SystemInOutErrorMessage(ERROR_ACCESS_DENIED), "File access denied");
    // None of these has a text of its own, so the code is shown in decimal: ERROR_DISK_FULL, which
    // is 112, gives "I/O error 112".
    for (const DWORD code : {ERROR_WRITE_FAULT, ERROR_DISK_FULL, ERROR_NO_DATA}) {
        EXPECT_EQ(rtl::SystemInOutErrorMessage(static_cast<std::int32_t>(code)),
                  "I/O error " + std::to_string(code));
    }
}

} // namespace
