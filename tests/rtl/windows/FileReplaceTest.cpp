// The Windows save: the replacement through a temporary, the write in place, waiting out
// other programs' sharing, and what each failing call leaves.
#include "rtl/FileReplace.h"
#include "FailingCalls.h"
#include "ReplaceFakes.h"
#include "SystemFailures.h"
#include "rtl/Exceptions.h"
#include "support/FakeState.h"
#include "support/ReplaceText.h"
#include "support/ScopedReplacement.h"
#include "support/TemporaryDirectory.h"
#include "windows/SystemCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ostream>
#include <string_view>

// Saves text over real files in a temporary directory, with single entries of the system call
// table swapped for fakes where a failure is wanted. SystemText gives the wording Windows has for
// a code, and CreateErrorOf the message a save really raised, so the tests can compare whole
// messages. After each save they look at what is left: the file's text, the number of directory
// entries, and the file index where it matters whether the old file was replaced or written in
// place. Fakes that count calls or remember a handle keep that in a FakeState object, which a test
// sets up before its save.
std::string SystemText(DWORD code) {
    std::array<char, 256> text{};
    // Inserts are ignored because no arguments are passed for messages that contain placeholders
    // such as %1. A code without a text gives length 0 and so an empty string.
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         0, text.data(), static_cast<DWORD>(text.size()), nullptr);
    std::string_view trimmed(text.data(), length);
    // System texts end in a full stop and a line break, so "Access is denied.\r\n" becomes "Access
    // is denied". The cast keeps letters beyond ASCII: as a signed char they would be negative,
    // and be cut off as if they were blanks.
    while (!trimmed.empty() &&
           (static_cast<unsigned char>(trimmed.back()) <= 32 || trimmed.back() == '.')) {
        trimmed.remove_suffix(1);
    }
    return std::string(trimmed);
}

namespace {

// Only a create error becomes text. A save that succeeds gives "no error", which matches no
// expected message, and an error of an unrelated kind passes through and fails the test.
std::string CreateErrorOf(const std::string& path, std::string_view text) {
    try {
        ReplaceText(path, text);
    } catch (const rtl::EFCreateError& error) {
        return error.Message();
    }
    return "no error";
}

TEST_F(ReplaceFileContentTest, AcceptsForwardSlashesAsTheFileSystemDoes) {
    std::string slashed = result;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    ReplaceText(slashed, "x");
    EXPECT_EQ(ReadFileText(result), "x");
    // The one entry is the result itself, so no temporary file was left beside it.
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// What a plain overwrite would refuse fails with its code, the old file unchanged and nothing
// left behind.
TEST_F(ReplaceFileContentTest, AReadOnlyFileIsACreateErrorAndStaysAsItWas) {
    WriteFileText(result, "old\r\n");
    ASSERT_NE(::SetFileAttributesA(result.c_str(), FILE_ATTRIBUTE_READONLY), FALSE);
    EXPECT_EQ(CreateErrorOf(result, "new"),
              "Cannot create file \"" + result + "\". " + SystemText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(ReadFileText(result), "old\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST_F(ReplaceFileContentTest, AFileHeldOpenWithoutSharingIsACreateErrorAndStaysAsItWas) {
    WriteFileText(result, "old\r\n");
    {
        // Sharing 0 refuses every other open while the handle lives. The save must therefore stop
        // waiting at some point and report the violation. The block closes the handle before the
        // file is read again, as that read would be refused too.
        const HeldFile held(result, 0);
        ASSERT_TRUE(held.IsOpen());
        EXPECT_EQ(CreateErrorOf(result, "new"),
                  "Cannot create file \"" + result + "\". " + SystemText(ERROR_SHARING_VIOLATION));
    }
    EXPECT_EQ(ReadFileText(result), "old\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST_F(ReplaceFileContentTest, ADirectoryInTheWayIsACreateError) {
    // Opening a directory as a file is answered with access denied, which is why this case expects
    // the same code as the read-only one. The entry counted below is the directory.
    ASSERT_NE(::CreateDirectoryA(result.c_str(), nullptr), FALSE);
    EXPECT_EQ(CreateErrorOf(result, "x"),
              "Cannot create file \"" + result + "\". " + SystemText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST_F(ReplaceFileContentTest, AMissingDirectoryIsACreateError) {
    const std::string path = directory.File(R"(no\such\result.txt)");
    EXPECT_EQ(CreateErrorOf(path, "x"),
              "Cannot create file \"" + path + "\". " + SystemText(ERROR_PATH_NOT_FOUND));
    // Zero entries show that the save did not create the missing directories on its way.
    EXPECT_EQ(directory.EntryCount(), 0U);
}

TEST(ReplaceFileContent, ARelativePathIsNamedAbsoluteInTheMessage) {
    std::array<char, MAX_PATH> current{};
    ASSERT_NE(::GetCurrentDirectoryA(MAX_PATH, current.data()), 0U);
    std::string expected = current.data();
    // The current directory ends in a backslash only at the root of a drive: "C:\" stays as it is,
    // while "C:\work" needs one before the relative path is added.
    if (!expected.ends_with('\\')) {
        expected += '\\';
    }
    expected += R"(no-such-directory-here\result.txt)";
    EXPECT_EQ(CreateErrorOf(R"(no-such-directory-here\result.txt)", "x"),
              "Cannot create file \"" + expected + "\". " + SystemText(ERROR_PATH_NOT_FOUND));
}

// How many writes the fakes of a test have seen.
struct Writes {
    int count = 0;
};
using FakeWrites = FakeState<Writes>;

BOOL WINAPI HalfThenDiskFull(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written,
                             LPOVERLAPPED overlapped) {
    // Odd calls write half and succeed, even calls fail. Of 10 bytes the first call takes 5, so
    // the caller has to come back for the rest and then meets the full disk. A single byte halves
    // to 0, a success that moves nothing.
    if (++FakeCallCounts::Current().writes % 2 == 1) {
        return ::WriteFile(file, bytes, count / 2, written, overlapped);
    }
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
}

// The table holds plain function pointers, which can carry no state, so the refused kind and its
// code are template parameters. Requests of other kinds reach the system, which leaves the rest of
// the save working.
template <FILE_INFO_BY_HANDLE_CLASS Failing, DWORD Code>
BOOL WINAPI InformationRefused(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information,
                               DWORD size) {
    if (kind == Failing) {
        ::SetLastError(Code);
        return FALSE;
    }
    return ::SetFileInformationByHandle(file, kind, information, size);
}

// Fails only once the text is written: the first setting of the attributes goes through. The
// fake's state counts the settings.
BOOL WINAPI SecondBasicInformationRefused(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind,
                                          LPVOID information, DWORD size) {
    // The kind is tested first so that only settings of the basic information are counted. The
    // first one passes, the second fails, and later ones would pass again.
    if (kind == FileBasicInfo && ++FakeWrites::Current().count == 2) {
        ::SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return ::SetFileInformationByHandle(file, kind, information, size);
}

// Only an old file's attributes are given to the new one, again once the text is written.
TEST_F(ReplaceFileContentTest, AttributesRefusedAfterWritingAreACreateErrorThatKeepsTheOldFile) {
    WriteFileText(result, "old content\r\n");
    // Declared before the replacement, so it is destroyed after it: the real calls are back in the
    // table before the counter goes.
    FakeWrites settings;
    const ScopedReplacement fake(
        rtl::windows::Calls(),
        rtl::windows::SystemCalls{.setFileInformationByHandle = SecondBasicInformationRefused});
    EXPECT_EQ(CreateErrorOf(result, "new"),
              "Cannot create file \"" + result + "\". " + SystemText(ERROR_DISK_FULL));
    EXPECT_EQ(ReadFileText(result), "old content\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST_F(ReplaceFileContentTest, AnOldFileIsReplacedByAnotherFile) {
    WriteFileText(result, "old\r\n");
    const std::uint64_t before = FileIndexOf(result);
    ReplaceText(result, "new");
    EXPECT_EQ(ReadFileText(result), "new");
    // A new index proves that another file took the name; the text alone would look the same after
    // a write in place.
    EXPECT_NE(FileIndexOf(result), before);
}

// A table of fake calls, named for the case it makes.
struct FakeCalls {
    // Also the test's name in the suites below, where GoogleTest accepts only letters and digits,
    // without repeats.
    const char* name;
    rtl::windows::SystemCalls calls;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the table.
std::ostream& operator<<(std::ostream& out, const FakeCalls& c) {
    return out << c.name;
}

// The fakes below fail for the old file alone, the first file they are asked about: the new
// one's answers go through, so that only the reading of what the old file is fails.
struct OldFile {
    HANDLE handle = nullptr;
};
using FakeOldFile = FakeState<OldFile>;

// The first handle seen is stored and later ones are compared with it, so the save has to ask
// about the old file before the new one. Handle values can be used again after closing, so the
// answer holds only while the old file stays open.
bool IsTheOldFile(HANDLE file) {
    HANDLE& old = FakeOldFile::Current().handle;
    if (old == nullptr) {
        old = file;
    }
    return file == old;
}

BOOL WINAPI OldSecurityUnreadable(HANDLE file, SECURITY_INFORMATION kind,
                                  PSECURITY_DESCRIPTOR security, DWORD size, LPDWORD needed) {
    if (IsTheOldFile(file)) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ::GetKernelObjectSecurity(file, kind, security, size, needed);
}

BOOL WINAPI OldAttributesUnreadable(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information,
                                    DWORD size) {
    if (IsTheOldFile(file)) {
        ::SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    return ::GetFileInformationByHandleEx(file, kind, information, size);
}

BOOL WINAPI OldLinkCountUnreadable(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information) {
    if (IsTheOldFile(file)) {
        ::SetLastError(ERROR_INVALID_FUNCTION);
        return FALSE;
    }
    return ::GetFileInformationByHandle(file, information);
}

// Where the directory takes no new file, the new file cannot carry the old one's security, or
// what the old file is cannot be read, the old file is written in place, as a plain overwrite
// does.
class ReplaceFileContentInPlace : public ReplaceFileContentTest,
                                  public testing::WithParamInterface<FakeCalls> {
protected:
    // A fixture member, so each case starts with no handle remembered. Rows whose fake does not
    // ask for the old file leave it untouched.
    FakeOldFile oldFile;
};

TEST_P(ReplaceFileContentInPlace, WritesTheOldFileItself) {
    // The length matters: written in place without being cut, the file would read "new content,
    // longer than the new".
    WriteFileText(result, "old content, longer than the new\r\n");
    // Gives the old file a security that a new file would not have by default, so there is
    // something to carry over when the setting of it is refused. It has to come before the fakes
    // are in place.
    OpenToEveryone(result);
    const std::uint64_t before = FileIndexOf(result);
    const ScopedReplacement fake(rtl::windows::Calls(), GetParam().calls);
    ReplaceText(result, "new");
    EXPECT_EQ(ReadFileText(result), "new");
    // The same index means the old file itself was written, the opposite of what
    // AnOldFileIsReplacedByAnotherFile expects.
    EXPECT_EQ(FileIndexOf(result), before);
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// Each row makes one call fail, so each cause has to lead to the write in place by itself.
INSTANTIATE_TEST_SUITE_P(
    Causes, ReplaceFileContentInPlace,
    testing::Values(
        FakeCalls{"DirectoryTakesNoNewFile", {.createFileW = TemporaryRefused}},
        FakeCalls{"SecurityNotCarried", {.setKernelObjectSecurity = SecurityRefused}},
        FakeCalls{"FinalPathUnreadable", {.getFinalPathNameByHandleW = FinalPathUnreadable}},
        FakeCalls{"SecurityUnreadable", {.getKernelObjectSecurity = OldSecurityUnreadable}},
        FakeCalls{"AttributesUnreadable",
                  {.getFileInformationByHandleEx = OldAttributesUnreadable}},
        FakeCalls{"LinkCountUnreadable", {.getFileInformationByHandle = OldLinkCountUnreadable}}),
    [](const auto& param) { return std::string(param.param.name); });

// Without an old file there is nothing to write in place, so the refusal of the temporary file is
// what the caller gets. The empty directory shows that the target was not created directly either.
TEST_F(ReplaceFileContentTest, ADirectoryThatTakesNoNewFileIsACreateErrorWhereNoFileWas) {
    const ScopedReplacement fake(rtl::windows::Calls(),
                                 rtl::windows::SystemCalls{.createFileW = TemporaryRefused});
    EXPECT_EQ(CreateErrorOf(result, "new"),
              "Cannot create file \"" + result + "\". " + SystemText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(directory.EntryCount(), 0U);
}

// Another run's hold on the file, a few calls long, is waited out at the open and the rename.
constexpr int HeldCalls = 3;

// Opens of the temporary file are neither refused nor counted. For the target, calls 1 to 3 fail
// with a sharing violation and call 4 reaches the system.
HANDLE WINAPI TargetBrieflyShared(LPCWSTR path, DWORD access, DWORD sharing,
                                  LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                  HANDLE model) {
    if (!IsTemporary(path) && ++FakeWrites::Current().count <= HeldCalls) {
        ::SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    return ::CreateFileW(path, access, sharing, security, disposition, flags, model);
}

// Here the hold shows as access denied, so the save has to try again on that code too, not only on
// a sharing violation. Renames 1 to 3 fail and the fourth goes through.
BOOL WINAPI RenameBrieflyDenied(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information,
                                DWORD size) {
    if (kind == FileRenameInfo && ++FakeWrites::Current().count <= HeldCalls) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return ::SetFileInformationByHandle(file, kind, information, size);
}

class ReplaceFileContentSharing : public ReplaceFileContentTest,
                                  public testing::WithParamInterface<FakeCalls> {
protected:
    FakeWrites calls;
};

TEST_P(ReplaceFileContentSharing, IsWaitedOut) {
    WriteFileText(result, "old\r\n");
    const ScopedReplacement fake(rtl::windows::Calls(), GetParam().calls);
    ReplaceText(result, "new");
    EXPECT_EQ(ReadFileText(result), "new");
    EXPECT_EQ(directory.EntryCount(), 1U);
    // More than three calls prove that the save met all the refusals and tried again; the right
    // text alone could also come from a path that never used the faked call.
    EXPECT_GT(calls->count, HeldCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Holds, ReplaceFileContentSharing,
    testing::Values(FakeCalls{"AtTheOpen", {.createFileW = TargetBrieflyShared}},
                    FakeCalls{"AtTheRename", {.setFileInformationByHandle = RenameBrieflyDenied}}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace

// Each row gives the fakes, the expected error kind and the system code; the code is 0 for write
// errors. A write that succeeds with no bytes moved has to end as an error, not as an endless
// loop, and a failed flush counts as a write error although every byte was accepted. The rename
// fails with a code other than the access denied that RenameBrieflyDenied has waited out. The last
// two rows repeat earlier failures with removal by name refused as well.
std::vector<SystemFailure> SystemFailures() {
    return {
        SystemFailure{"DiskFull",
                      {.writeFile = HalfThenDiskFull, .flushFileBuffers = ::FlushFileBuffers},
                      "EWriteError",
                      0},
        SystemFailure{"NothingWritten",
                      {.writeFile = WritesNothing, .flushFileBuffers = ::FlushFileBuffers},
                      "EWriteError",
                      0},
        SystemFailure{"FlushFails",
                      {.writeFile = ::WriteFile, .flushFileBuffers = FlushFails},
                      "EWriteError",
                      0},
        SystemFailure{"RenameFails",
                      {.setFileInformationByHandle =
                           InformationRefused<FileRenameInfo, ERROR_UNABLE_TO_MOVE_REPLACEMENT>},
                      "EFCreateError",
                      ERROR_UNABLE_TO_MOVE_REPLACEMENT},
        SystemFailure{"DeleteOnCloseRefused",
                      {.setFileInformationByHandle =
                           InformationRefused<FileDispositionInfo, ERROR_INVALID_FUNCTION>},
                      "EFCreateError",
                      ERROR_INVALID_FUNCTION},
        SystemFailure{"FullPathUnknown",
                      {.getFullPathNameW = FullPathRefused},
                      "EFCreateError",
                      ERROR_FILENAME_EXCED_RANGE},
        // Only the mark to vanish on closing removes the temporary file, at any failure.
        SystemFailure{"DiskFullAndNoRemovalByName",
                      {.writeFile = HalfThenDiskFull, .deleteFileW = RemovalRefused},
                      "EWriteError",
                      0},
        SystemFailure{"RenameFailsAndNoRemovalByName",
                      {.setFileInformationByHandle =
                           InformationRefused<FileRenameInfo, ERROR_UNABLE_TO_MOVE_REPLACEMENT>,
                       .deleteFileW = RemovalRefused},
                      "EFCreateError",
                      ERROR_UNABLE_TO_MOVE_REPLACEMENT},
    };
}
