#include "rtl/FileReplace.h"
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
#include <ostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST_F(ReplaceFileContentTest, ReplacesALongerFileWholeAndKeepsItsMode) {
    WriteFileText(result, std::string(10000, 'o'));
    ASSERT_EQ(::chmod(result.c_str(), 0640), 0);
    ReplaceText(result, "new\r\n");
    EXPECT_EQ(ReadFileText(result), "new\r\n");
    EXPECT_EQ(ModeOf(result), 0640U);
}

TEST_F(ReplaceFileContentTest, GivesANewFileTheModeLessTheUmask) {
    const mode_t saved = ::umask(027);
    ReplaceText(result, "x");
    ::umask(saved);
    EXPECT_EQ(ModeOf(result), 0640U);
}

TEST_F(ReplaceFileContentTest, ReplacesTheTargetOfASymbolicLinkAndKeepsTheLink) {
    const std::string target = directory.File("target.txt");
    WriteFileText(target, "old");
    ASSERT_EQ(::symlink("target.txt", result.c_str()), 0);
    ReplaceText(result, "new");
    EXPECT_EQ(ReadFileText(target), "new");
    struct stat status {};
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
    ASSERT_EQ(::symlink("result.txt", result.c_str()), 0);
    EXPECT_THROW(ReplaceText(result, "x"), rtl::EFCreateError);
}

TEST_F(ReplaceFileContentTest, AFileWithASecondNameIsWrittenInPlace) {
    const std::string second = directory.File("second.txt");
    WriteFileText(result, std::string(1000, 'o'));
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
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    try {
        ReplaceText(result, "new");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& error) {
        EXPECT_EQ(error.Message(),
                  "Cannot create file \"" + result + "\". " + std::strerror(EWOULDBLOCK));
    }
    ::close(held);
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
    if (::setxattr(result.c_str(), "user.origin", "run", 3, 0) != 0) {
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    }
    ReplaceText(result, "new");
    std::array<char, 8> value{};
    ASSERT_EQ(::getxattr(result.c_str(), "user.origin", value.data(), value.size()), 3);
    EXPECT_EQ(std::string(value.data(), 3), "run");
    EXPECT_EQ(ReadFileText(result), "new");
}

// The result's full path is one byte short of the system's limit: no room for a longer
// temporary name beside it.
TEST_F(ReplaceFileContentTest, AResultPathJustWithinTheLimitIsNotFailedByTheTemporaryName) {
    const std::string name = "result.txt";
    const std::size_t directoryLength = PATH_MAX - 1 - 1 - name.size();
    std::string deep = directory.Path();
    while (deep.size() < directoryLength) {
        const std::size_t room = directoryLength - deep.size() - 1;
        std::size_t taken = std::min<std::size_t>(200, room);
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
    EXPECT_EQ(EntryCount(deep), 1U);
}

// What the fakes of a test have counted so far.
struct Counts {
    int syncs = 0;
    int writes = 0;
};
using FakeCounts = FakeState<Counts>;

// A sync that fails only for the directory: the rename has happened, but is not known to last.
int FailsTheSecondSync(int fd) {
    if (++FakeCounts::Current().syncs == 1) {
        return ::fsync(fd);
    }
    errno = EIO;
    return -1;
}

TEST_F(ReplaceFileContentTest, AFailedSyncOfTheDirectoryIsAWriteError) {
    FakeCounts counts;
    const ScopedReplacement fake(rtl::posix::Calls(), {.fsync = FailsTheSecondSync});
    try {
        ReplaceText(result, "new\r\n");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EWriteError& error) {
        EXPECT_EQ(error.Message(), "Stream write error");
    }
    EXPECT_EQ(counts->syncs, 2);
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST(ReplaceFileContent, ARelativePathIsNamedAbsoluteInTheMessage) {
    try {
        ReplaceText("no-such-directory-here/result.txt", "x");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& error) {
        const std::string cwd = std::filesystem::current_path();
        EXPECT_EQ(error.Message(), "Cannot create file \"" + cwd +
                                       "/no-such-directory-here/result.txt\". No such file or "
                                       "directory");
    }
}

// Failures of the system's calls must leave the old file as it was and no temporary file
// behind, raising the error a plain overwrite that met them would.
struct Failure {
    const char* name;
    rtl::posix::SystemCalls calls;
    const char* kind;
    int code;                   // of a create error, whose message gives the system's text for it
    bool onlyOverAFile = false; // the call is made only when a file is replaced
};

std::ostream& operator<<(std::ostream& out, const Failure& f) {
    return out << f.name;
}

class ReplaceFileContentFailure : public ReplaceFileContentTest,
                                  public testing::WithParamInterface<Failure> {
protected:
    [[nodiscard]] std::string ExpectedMessage() const {
        return GetParam().code == 0
                   ? "Stream write error"
                   : "Cannot create file \"" + result + "\". " + std::strerror(GetParam().code);
    }

    FakeCounts counts;
};

TEST_P(ReplaceFileContentFailure, IsTheRightErrorAndKeepsTheOldFile) {
    WriteFileText(result, "old content\r\n");
    const ScopedReplacement fake(rtl::posix::Calls(), GetParam().calls);
    try {
        ReplaceText(result, std::string(100000, 'n'));
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& error) {
        EXPECT_EQ(error.KindName(), GetParam().kind);
        EXPECT_EQ(error.Message(), ExpectedMessage());
    }
    EXPECT_EQ(ReadFileText(result), "old content\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// A failure that only replacing a file can meet does not arise where there was none.
TEST_P(ReplaceFileContentFailure, LeavesNoFileWhereNoneWas) {
    const ScopedReplacement fake(rtl::posix::Calls(), GetParam().calls);
    if (GetParam().onlyOverAFile) {
        ReplaceText(result, "new");
        EXPECT_EQ(ReadFileText(result), "new");
        return;
    }
    EXPECT_THROW(ReplaceText(result, std::string(100000, 'n')), rtl::Exception);
    EXPECT_EQ(directory.EntryCount(), 0U);
}

ssize_t HalfThenNoSpace(int fd, const void* bytes, size_t count) {
    if (++FakeCounts::Current().writes % 2 == 1) {
        return ::write(fd, bytes, count / 2);
    }
    errno = ENOSPC;
    return -1;
}

template <int Code> int Fails() {
    errno = Code;
    return -1;
}

// Linux releases the descriptor even when close fails.
int CloseFailsWithIo(int fd) {
    ::close(fd);
    errno = EIO;
    return -1;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ReplaceFileContentFailure,
    testing::Values(
        Failure{"DiskFull", {.write = HalfThenNoSpace}, "EWriteError", 0},
        Failure{"FileTooLarge",
                {.write = [](int, const void*, size_t) -> ssize_t { return Fails<EFBIG>(); }},
                "EWriteError",
                0},
        Failure{"FlushFails", {.fsync = [](int) { return Fails<EIO>(); }}, "EWriteError", 0},
        Failure{"CloseFails", {.close = CloseFailsWithIo}, "EWriteError", 0},
        Failure{"RenameFails",
                {.renameat = [](int, const char*, int, const char*) { return Fails<EXDEV>(); }},
                "EFCreateError",
                EXDEV},
        Failure{"ModeRefused",
                {.fchmod = [](int, mode_t) { return Fails<EROFS>(); }},
                "EFCreateError",
                EROFS,
                true},
        Failure{"OwnerRefused",
                {.fchown = [](int, uid_t, gid_t) { return Fails<EPERM>(); }},
                "EFCreateError",
                EPERM,
                true}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
