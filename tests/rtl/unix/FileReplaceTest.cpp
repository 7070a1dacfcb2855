/*
 * Runs rtl::ReplaceFile against real files in a fresh temporary directory and checks the bytes,
 * the mode, the links and the leftovers it leaves. The plain cases use the system as it is; the
 * parameterised suite first puts failing write or fsync functions into the table returned by
 * rtl::unix::Calls(), so that the save breaks at a chosen step. A failure to reach or create the
 * file is expected as EFCreateError with the path and the system's text, a failure to write or
 * flush as EWriteError with a fixed text.
 */
#include "rtl/FileReplace.h"
#include "TemporaryDirectory.h"
#include "rtl/Exceptions.h"
#include "rtl/unix/SystemCalls.h"
#include "support/ScopedReplacement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Pieces = std::vector<std::span<const char>>;

// Saves text as a single piece. The span only points into the caller's characters and the source
// is built on pieces, so both have to live until ReplaceFile returns.
void Replace(const std::string& path, std::string_view text) {
    const Pieces pieces{std::span<const char>(text.data(), text.size())};
    rtl::PieceSequence source(pieces);
    rtl::ReplaceFile(path, source);
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    // Drops the file type bits and keeps the permissions together with set-user-ID, set-group-ID
    // and sticky, so an unexpected special bit also fails a comparison.
    return status.st_mode & 07777;
}

class ReplaceFileTest : public testing::Test {
protected:
    TemporaryDirectory directory;
    std::string result = directory.File("result.txt");
};

TEST_F(ReplaceFileTest, WritesTheTextOfAllPiecesInOrder) {
    const std::string a = "1: 0\r\n", b = "2: 1\r\n";
    const Pieces pieces{{a.data(), a.size()}, {b.data(), b.size()}};
    rtl::PieceSequence source(pieces);
    rtl::ReplaceFile(result, source);
    EXPECT_EQ(ReadFileText(result), a + b);
    // One entry means that the result is there and that no temporary file stayed beside it.
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST_F(ReplaceFileTest, ReplacesALongerFileWholeAndKeepsItsMode) {
    // Far longer than the new text, so any old tail left behind would show up in the comparison.
    WriteFileText(result, std::string(10000, 'o'));
    // chmod ignores the umask, so the old file has exactly 0640 whatever the environment; the new
    // content must not bring a default mode with it.
    ASSERT_EQ(::chmod(result.c_str(), 0640), 0);
    Replace(result, "new\r\n");
    EXPECT_EQ(ReadFileText(result), "new\r\n");
    EXPECT_EQ(ModeOf(result), 0640U);
}

TEST_F(ReplaceFileTest, GivesANewFileTheModeLessTheUmask) {
    // The umask belongs to the whole process, so it is put back before the check. 0666 less 027
    // gives the expected 0640.
    const mode_t saved = ::umask(027);
    Replace(result, "x");
    ::umask(saved);
    EXPECT_EQ(ModeOf(result), 0640U);
}

TEST_F(ReplaceFileTest, ReplacesTheTargetOfASymbolicLinkAndKeepsTheLink) {
    const std::string target = directory.File("target.txt");
    WriteFileText(target, "old");
    // The link's text is relative and resolves against the link's own directory, not the working
    // directory.
    ASSERT_EQ(::symlink("target.txt", result.c_str()), 0);
    Replace(result, "new");
    EXPECT_EQ(ReadFileText(target), "new");
    struct stat status {};
    // lstat looks at the link itself; stat would follow it and report a regular file even if the
    // link were intact.
    ASSERT_EQ(::lstat(result.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST_F(ReplaceFileTest, ADirectoryInTheWayIsACreateErrorNamingThePath) {
    ASSERT_EQ(::mkdir(result.c_str(), 0755), 0);
    try {
        Replace(result, "x");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& error) {
        EXPECT_EQ(error.Message(), "Cannot create file \"" + result + "\". Is a directory");
    }
}

TEST_F(ReplaceFileTest, AMissingDirectoryIsACreateError) {
    EXPECT_THROW(Replace(directory.File("no/such/dir/result.txt"), "x"), rtl::EFCreateError);
    // No part of the missing path may have been created on the way to the error.
    EXPECT_EQ(directory.EntryCount(), 0U);
}

TEST_F(ReplaceFileTest, ALoopOfLinksIsACreateError) {
    // The link points to itself, so resolving it never reaches a file.
    ASSERT_EQ(::symlink("result.txt", result.c_str()), 0);
    EXPECT_THROW(Replace(result, "x"), rtl::EFCreateError);
}

TEST(ReplaceFile, ARelativePathIsNamedAbsoluteInTheMessage) {
    try {
        Replace("no-such-directory-here/result.txt", "x");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& error) {
        const std::string cwd = std::filesystem::current_path();
        EXPECT_EQ(error.Message(), "Cannot create file \"" + cwd +
                                       "/no-such-directory-here/result.txt\". No such file or "
                                       "directory");
    }
}

// Write and flush failures must leave the old file as it was and no temporary file behind.
struct Failure {
    // Also becomes the suffix of the test's name, where GoogleTest takes letters, digits and
    // underscores but no spaces.
    const char* name;
    rtl::unix::SystemCalls calls;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the bytes
// of the struct.
std::ostream& operator<<(std::ostream& out, const Failure& f) {
    return out << f.name;
}

class ReplaceFileFailure : public ReplaceFileTest, public testing::WithParamInterface<Failure> {};

TEST_P(ReplaceFileFailure, IsAWriteErrorThatKeepsTheOldFile) {
    WriteFileText(result, "old content\r\n");
    const ScopedReplacement fake(rtl::unix::Calls(), GetParam().calls);
    try {
        // The text is large and differs from the old content in length and letters, so a partly
        // overwritten file could not pass for the old one.
        Replace(result, std::string(100000, 'n'));
        ADD_FAILURE() << "no error";
    } catch (const rtl::EWriteError& error) {
        EXPECT_EQ(error.Message(), "Stream write error");
    }
    EXPECT_EQ(ReadFileText(result), "old content\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// Alternates between a short write and a full disk. For 100000 bytes offered at once, the first
// call writes 50000 and the next one fails, so the caller must both continue after a short write
// and notice the later error. The flag is static and flips on each call, so an even number of
// calls leaves it ready for another run.
ssize_t HalfThenNoSpace(int fd, const void* bytes, size_t count) {
    static bool half = true;
    if (std::exchange(half, !half)) {
        return ::write(fd, bytes, count / 2);
    }
    errno = ENOSPC;
    return -1;
}

INSTANTIATE_TEST_SUITE_P(Failures, ReplaceFileFailure,
                         testing::Values(Failure{"DiskFull",
                                                 {.write = HalfThenNoSpace, .fsync = ::fsync}},
                                         Failure{"FileTooLarge",
                                                 {.write = [](int, const void*, size_t) -> ssize_t {
                                                      // Fails from the first call on, so not a single byte
                                                      // of the new text gets written.
                                                      errno = EFBIG;
                                                      return -1;
                                                  },
                                                  .fsync = ::fsync}},
                                         Failure{"FlushFails",
                                                 {.write = ::write,
                                                  .fsync =
                                                      [](int) {
                                                          // The writes are real here, so the error comes when
                                                          // the text has already been handed to the system.
                                                          errno = EIO;
                                                          return -1;
                                                      }}}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
