/*
 * Runs the content replacement on real files and checks what is left behind: the text, the mode,
 * links, attributes and the number of directory entries. Some failures come from the file system
 * itself, such as a directory in the way or a held lock. Others come from functions swapped into
 * the table that rtl::posix::Calls() returns, for as long as a ScopedReplacement lives. The rows
 * of SystemFailures, at the end, pair such functions with the error expected of them.
 */
#include "rtl/FileReplace.h"
#include "SystemFailures.h"
#include "posix/SystemCalls.h"
#include "rtl/Exceptions.h"
#include "support/FakeState.h"
#include "support/ReplaceText.h"
#include "support/ScopedReplacement.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const std::string& path) {
    // The mask drops the file type and keeps the permission, set-id and sticky bits, so the result
    // compares directly with a chmod value.
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST_F(ReplaceFileContentTest, ReplacesALongerFileWholeAndKeepsItsMode) {
    // The old text is far longer than the new five bytes, so writing over it without shortening
    // the file would leave a tail of 'o'.
    WriteFileText(result, std::string(10000, 'o'));
    ASSERT_EQ(::chmod(result.c_str(), 0640), 0);
    ReplaceText(result, "new\r\n");
    EXPECT_EQ(ReadFileText(result), "new\r\n");
    EXPECT_EQ(ModeOf(result), 0640U);
}

TEST_F(ReplaceFileContentTest, GivesANewFileTheModeLessTheUmask) {
    // The umask belongs to the whole process, so it is put back right after the replace, before
    // any check. The expected 0640 is 0666 with the bits of 027 cleared.
    const mode_t saved = ::umask(027);
    ReplaceText(result, "x");
    ::umask(saved);
    EXPECT_EQ(ModeOf(result), 0640U);
}

TEST_F(ReplaceFileContentTest, ReplacesTheTargetOfASymbolicLinkAndKeepsTheLink) {
    const std::string target = directory.File("target.txt");
    WriteFileText(target, "old");
    // The link's text is relative and resolves against the directory that holds the link, not the
    // working directory.
    ASSERT_EQ(::symlink("target.txt", result.c_str()), 0);
    ReplaceText(result, "new");
    EXPECT_EQ(ReadFileText(target), "new");
    struct stat status {};
    // lstat looks at the link itself; stat would follow it and report a regular file even if the
    // link were intact.
    ASSERT_EQ(::lstat(result.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(ReplaceFileContentTest, ADirectoryInTheWayIsACreateErrorNamingThePath) {
    ASSERT_EQ(::mkdir(result.c_str(), 0755), 0);
    try {
        ReplaceText(result, "x");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& error) {
        EXPECT_EQ(error.Message(), "Cannot create file \"" + result + "\". Is a directory");
    }
}

TEST_F(ReplaceFileContentTest, ALoopOfLinksIsACreateError) {
    // The link points to its own name, so following it never reaches a file.
    ASSERT_EQ(::symlink("result.txt", result.c_str()), 0);
    EXPECT_THROW(ReplaceText(result, "x"), rtl::EFCreateError);
}

TEST_F(ReplaceFileContentTest, AFileWithASecondNameIsWrittenInPlace) {
    const std::string second = directory.File("second.txt");
    WriteFileText(result, std::string(1000, 'o'));
    // A rename over one name would leave the other with the old file. Both names reading the new
    // text shows that the shared file itself was written, and cut from 1000 bytes to 5.
    ASSERT_EQ(::link(result.c_str(), second.c_str()), 0);
    ReplaceText(result, "new\r\n");
    EXPECT_EQ(ReadFileText(result), "new\r\n");
    EXPECT_EQ(ReadFileText(second), "new\r\n");
}

// Another run writing the same file in place holds it: this one changes not a byte.
TEST_F(ReplaceFileContentTest, AFileInPlaceThatAnotherHoldsIsRefusedUnchanged) {
    const std::string second = directory.File("second.txt");
    WriteFileText(result, "old");
    ASSERT_EQ(::link(result.c_str(), second.c_str()), 0);
    const int held = ::open(result.c_str(), O_RDONLY | O_CLOEXEC);
    // A flock lock belongs to the open file description, so a second open in this same process
    // conflicts with it just as another process would. A read-only descriptor is enough to take
    // it.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    try {
        ReplaceText(result, "new");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot create file \"" + result + "\". " + std::strerror(EWOULDBLOCK));
    }
    ::close(held);
    // Read through the second name, which reaches the same file: the refusal must come before any
    // truncation or write.
    EXPECT_EQ(ReadFileText(second), "old");
}

// A device is shared as with any other writer: one that another run holds still takes the text.
TEST_F(ReplaceFileContentTest, ADeviceThatAnotherHoldsIsWrittenAllTheSame) {
    ASSERT_EQ(::symlink("/dev/null", result.c_str()), 0);
    const int held = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_NO_THROW(ReplaceText(result, "new"));
    ::close(held);
}

// The new file carries the old one's extended attributes.
TEST_F(ReplaceFileContentTest, ExtendedAttributesAreCarriedOver) {
    WriteFileText(result, "old");
    // Not every file system takes user attributes, so a refusal here skips the test instead of
    // failing it. The value is three bytes with no terminator.
    if (::setxattr(result.c_str(), "user.origin", "run", 3, 0) != 0) {
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    }
    ReplaceText(result, "new");
    std::array<char, 8> value{};
    // getxattr returns the value's length, so 3 also rules out added bytes; the buffer has room to
    // show a longer value.
    ASSERT_EQ(::getxattr(result.c_str(), "user.origin", value.data(), value.size()), 3);
    EXPECT_EQ(std::string(value.data(), 3), "run");
    EXPECT_EQ(ReadFileText(result), "new");
}

// The result's full path is one byte short of the system's limit: no room for a longer
// temporary name beside it.
TEST_F(ReplaceFileContentTest, AResultPathJustWithinTheLimitIsNotFailedByTheTemporaryName) {
    const std::string name = "result.txt";
    // PATH_MAX counts the terminating null, hence the first 1; the second is the slash before the
    // name. With 4096 the directory gets 4084 bytes, and slash and name bring the path to 4095.
    const std::size_t directoryLength = PATH_MAX - 1 - 1 - name.size();
    std::string deep = directory.Path();
    while (deep.size() < directoryLength) {
        const std::size_t room = directoryLength - deep.size() - 1;
        // The cap of 200 keeps each component below the usual 255-byte limit for one name.
        std::size_t taken = std::min<std::size_t>(200, room);
        // With room for 201, taking 200 would leave a single byte, and the next round would append
        // a bare slash and fail in mkdir. Taking 199 leaves two bytes, enough for "/d".
        if (room - taken == 1) {
            --taken; // a last directory needs its slash and one character
        }
        deep += "/" + std::string(taken, 'd');
        ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0) << deep.size();
    }
    const std::string path = deep + "/" + name;
    ASSERT_EQ(path.size(), std::size_t{PATH_MAX - 1});
    ReplaceText(path, "new\r\n");
    EXPECT_EQ(ReadFileText(path), "new\r\n");
    // The one entry is the result, so no temporary file stays beside it.
    EXPECT_EQ(EntryCount(deep), 1U);
}

// A sync that fails only for the directory: the rename has happened, but is not known to last.
int FailsTheSecondSync(int fd) {
    // The first sync is passed to the real fsync so that the replace gets as far as the directory.
    if (++FakeCallCounts::Current().syncs == 1) {
        return ::fsync(fd);
    }
    errno = EIO;
    return -1;
}

TEST_F(ReplaceFileContentTest, AFailedSyncOfTheDirectoryIsAWriteError) {
    // Declared before the replacement, so the real calls are back in the table before the counts
    // go away.
    FakeCallCounts counts;
    const ScopedReplacement fake(rtl::posix::Calls(), {.fsync = FailsTheSecondSync});
    try {
        ReplaceText(result, "new\r\n");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EWriteError& error) {
        EXPECT_EQ(error.Message(), "Stream write error");
    }
    EXPECT_EQ(counts->syncs, 2);
    // The rename is not undone: the result stays as the only entry, although the caller gets an
    // error.
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST(ReplaceFileContent, ARelativePathIsNamedAbsoluteInTheMessage) {
    try {
        ReplaceText("no-such-directory-here/result.txt", "x");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& error) {
        // The message must hold the working directory in front of the path as it was passed.
        const std::string cwd = std::filesystem::current_path();
        EXPECT_EQ(error.Message(), "Cannot create file \"" + cwd +
                                       "/no-such-directory-here/result.txt\". No such file or "
                                       "directory");
    }
}

ssize_t HalfThenNoSpace(int fd, const void* bytes, size_t count) {
    // Odd calls write half of what is asked and even calls fail, so the error arrives after part
    // of the text is in the file. Of 10 bytes, 5 are taken before the disk is full.
    if (++FakeCallCounts::Current().writes % 2 == 1) {
        return ::write(fd, bytes, count / 2);
    }
    errno = ENOSPC;
    return -1;
}

// The code is a template argument, so one body serves calls of different signatures, each through
// a small lambda.
template <int Code> int Fails() {
    errno = Code;
    return -1;
}

// Linux releases the descriptor even when close fails.
int CloseFailsWithIo(int fd) {
    ::close(fd);
    // Set after the real close, which could otherwise overwrite it.
    errno = EIO;
    return -1;
}

} // namespace

std::string SystemText(int code) {
    return std::strerror(code);
}

// Rows that end in EWriteError carry 0, since that message holds no system text. Rows that end in
// EFCreateError carry the errno their fake sets, whose text the message quotes.
std::vector<SystemFailure> SystemFailures() {
    return {
        SystemFailure{"DiskFull", {.write = HalfThenNoSpace}, "EWriteError", 0},
        SystemFailure{"FileTooLarge",
                      {.write = [](int, const void*, size_t) -> ssize_t { return Fails<EFBIG>(); }},
                      "EWriteError",
                      0},
        SystemFailure{"FlushFails", {.fsync = [](int) { return Fails<EIO>(); }}, "EWriteError", 0},
        SystemFailure{"CloseFails", {.close = CloseFailsWithIo}, "EWriteError", 0},
        SystemFailure{
            "RenameFails",
            {.renameat = [](int, const char*, int, const char*) { return Fails<EXDEV>(); }},
            "EFCreateError",
            EXDEV},
        SystemFailure{"ModeRefused",
                      {.fchmod = [](int, mode_t) { return Fails<EROFS>(); }},
                      "EFCreateError",
                      EROFS,
                      true},
        SystemFailure{"OwnerRefused",
                      {.fchown = [](int, uid_t, gid_t) { return Fails<EPERM>(); }},
                      "EFCreateError",
                      EPERM,
                      true}};
}
