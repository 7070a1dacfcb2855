#include "rtl/FileReplace.h"
#include "TemporaryDirectory.h"
#include "posix/SystemCalls.h"
#include "rtl/Exceptions.h"
#include "support/ScopedReplacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <limits.h>
#include <new>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Pieces = std::vector<std::span<const char>>;

void Replace(const std::string& path, std::string_view text) {
    const Pieces pieces{std::span<const char>(text.data(), text.size())};
    rtl::PieceSequence source(pieces);
    rtl::ReplaceFile(path, source);
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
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
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST_F(ReplaceFileTest, ReplacesALongerFileWholeAndKeepsItsMode) {
    WriteFileText(result, std::string(10000, 'o'));
    ASSERT_EQ(::chmod(result.c_str(), 0640), 0);
    Replace(result, "new\r\n");
    EXPECT_EQ(ReadFileText(result), "new\r\n");
    EXPECT_EQ(ModeOf(result), 0640U);
}

TEST_F(ReplaceFileTest, GivesANewFileTheModeLessTheUmask) {
    const mode_t saved = ::umask(027);
    Replace(result, "x");
    ::umask(saved);
    EXPECT_EQ(ModeOf(result), 0640U);
}

TEST_F(ReplaceFileTest, ReplacesTheTargetOfASymbolicLinkAndKeepsTheLink) {
    const std::string target = directory.File("target.txt");
    WriteFileText(target, "old");
    ASSERT_EQ(::symlink("target.txt", result.c_str()), 0);
    Replace(result, "new");
    EXPECT_EQ(ReadFileText(target), "new");
    struct stat status {};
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
    EXPECT_EQ(directory.EntryCount(), 0U);
}

TEST_F(ReplaceFileTest, ALoopOfLinksIsACreateError) {
    ASSERT_EQ(::symlink("result.txt", result.c_str()), 0);
    EXPECT_THROW(Replace(result, "x"), rtl::EFCreateError);
}

// A text whose source fails after its first piece, as one rendered block by block may.
class FailingSource final : public rtl::TextSource {
public:
    [[nodiscard]] std::span<const char> NextPiece() override {
        if (std::exchange(first_, false)) {
            return {Piece.data(), Piece.size()};
        }
        throw std::bad_alloc();
    }

private:
    static constexpr std::string_view Piece = "1: 2\r\n";
    bool first_ = true;
};

TEST_F(ReplaceFileTest, ASourceFailingMidwayLeavesTheOldFileAndNoTemporary) {
    WriteFileText(result, "old\r\n");
    FailingSource source;
    EXPECT_THROW(rtl::ReplaceFile(result, source), std::bad_alloc);
    EXPECT_EQ(ReadFileText(result), "old\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST_F(ReplaceFileTest, AFileWithASecondNameIsWrittenInPlace) {
    const std::string second = directory.File("second.txt");
    WriteFileText(result, std::string(1000, 'o'));
    ASSERT_EQ(::link(result.c_str(), second.c_str()), 0);
    Replace(result, "new\r\n");
    EXPECT_EQ(ReadFileText(result), "new\r\n");
    EXPECT_EQ(ReadFileText(second), "new\r\n");
}

// The result's full path is one byte short of the system's limit: no room for a longer
// temporary name beside it.
TEST_F(ReplaceFileTest, AResultPathJustWithinTheLimitIsNotFailedByTheTemporaryName) {
    const std::string name = "vorantek30_dos_lumbra.txt";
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
    Replace(path, "new\r\n");
    EXPECT_EQ(ReadFileText(path), "new\r\n");
    EXPECT_EQ(EntryCount(deep), 1U);
}

// A sync that fails only for the directory: the rename has happened, but is not known to last.
TEST_F(ReplaceFileTest, AFailedSyncOfTheDirectoryIsAWriteError) {
    static int syncs = 0;
    syncs = 0;
    const ScopedReplacement fake(rtl::posix::Calls(),
                                 rtl::posix::SystemCalls{.write = ::write, .fsync = [](int fd) {
                                                             if (++syncs == 1) {
                                                                 return ::fsync(fd);
                                                             }
                                                             errno = EIO;
                                                             return -1;
                                                         }});
    try {
        Replace(result, "new\r\n");
        ADD_FAILURE() << "no error";
    } catch (const rtl::EWriteError& error) {
        EXPECT_EQ(error.Message(), "Stream write error");
    }
    EXPECT_EQ(syncs, 2);
    EXPECT_EQ(directory.EntryCount(), 1U);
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
    const char* name;
    rtl::posix::SystemCalls calls;
};

std::ostream& operator<<(std::ostream& out, const Failure& f) {
    return out << f.name;
}

class ReplaceFileFailure : public ReplaceFileTest, public testing::WithParamInterface<Failure> {};

TEST_P(ReplaceFileFailure, IsAWriteErrorThatKeepsTheOldFile) {
    WriteFileText(result, "old content\r\n");
    const ScopedReplacement fake(rtl::posix::Calls(), GetParam().calls);
    try {
        Replace(result, std::string(100000, 'n'));
        ADD_FAILURE() << "no error";
    } catch (const rtl::EWriteError& error) {
        EXPECT_EQ(error.Message(), "Stream write error");
    }
    EXPECT_EQ(ReadFileText(result), "old content\r\n");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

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
                                                      errno = EFBIG;
                                                      return -1;
                                                  },
                                                  .fsync = ::fsync}},
                                         Failure{"FlushFails",
                                                 {.write = ::write,
                                                  .fsync =
                                                      [](int) {
                                                          errno = EIO;
                                                          return -1;
                                                      }}}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
