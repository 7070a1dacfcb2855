// The old file written in place when one of the writing's calls fails: the error an overwrite
// meeting it would raise, and no file but the old one.
#include "FailingCalls.h"
#include "ReplaceFakes.h"
#include "SystemFailures.h"
#include "rtl/Exceptions.h"
#include "support/ReplaceText.h"
#include "support/ScopedReplacement.h"
#include "windows/SystemCalls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace {

constexpr const char* OldText = "old content, longer than the new\r\n";

BOOL WINAPI RewindRefused(HANDLE, LARGE_INTEGER, PLARGE_INTEGER, DWORD) {
    ::SetLastError(ERROR_NEGATIVE_SEEK);
    return FALSE;
}

BOOL WINAPI EmptyingRefused(HANDLE) {
    ::SetLastError(ERROR_USER_MAPPED_FILE);
    return FALSE;
}

// Closes the file, and reports a write the system could not finish.
BOOL WINAPI ClosesWithAFailure(HANDLE file) {
    ::CloseHandle(file);
    ::SetLastError(ERROR_IO_DEVICE);
    return FALSE;
}

// Each table refuses the temporary file, so that the old file is written in place.
struct InPlaceFailure {
    const char* name;
    rtl::windows::SystemCalls calls;
    const char* kind;      // the error kind raised
    DWORD code;            // of a create error, whose message gives the system's text for it
    std::string_view left; // what the file holds afterwards
};

std::ostream& operator<<(std::ostream& out, const InPlaceFailure& c) {
    return out << c.name;
}

class InPlaceWriteFailure : public ReplaceFileContentTest,
                            public testing::WithParamInterface<InPlaceFailure> {};

TEST_P(InPlaceWriteFailure, IsTheOverwritesErrorAndLeavesOnlyTheOldFile) {
    const InPlaceFailure& c = GetParam();
    WriteFileText(result, OldText);
    const std::uint64_t index = FileIndexOf(result);
    try {
        const ScopedReplacement fake(rtl::windows::Calls(), c.calls);
        ReplaceText(result, "new");
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& error) {
        EXPECT_EQ(error.KindName(), c.kind);
        EXPECT_EQ(error.Message(),
                  c.code == 0 ? "Stream write error"
                              : "Cannot create file \"" + result + "\". " + SystemText(c.code));
    }
    EXPECT_EQ(ReadFileText(result), c.left);
    EXPECT_EQ(FileIndexOf(result), index);
    EXPECT_EQ(directory.EntryCount(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, InPlaceWriteFailure,
    testing::Values(
        InPlaceFailure{"RewindRefused",
                       {.createFileW = TemporaryRefused, .setFilePointerEx = RewindRefused},
                       "EFCreateError",
                       ERROR_NEGATIVE_SEEK,
                       OldText},
        InPlaceFailure{"EmptyingRefused",
                       {.createFileW = TemporaryRefused, .setEndOfFile = EmptyingRefused},
                       "EFCreateError",
                       ERROR_USER_MAPPED_FILE,
                       OldText},
        // Emptied, as an overwrite that could write nothing leaves it.
        InPlaceFailure{"NothingWritten",
                       {.writeFile = WritesNothing, .createFileW = TemporaryRefused},
                       "EWriteError",
                       0,
                       ""},
        // Written, but not known to be whole.
        InPlaceFailure{"CloseReportsAFailure",
                       {.createFileW = TemporaryRefused, .closeHandle = ClosesWithAFailure},
                       "EWriteError",
                       0,
                       "new"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
