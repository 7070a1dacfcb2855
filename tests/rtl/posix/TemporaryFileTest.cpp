// The temporary file: named late or early, moved over its target, and leaving nothing otherwise.
#include "posix/TemporaryFile.h"
#include "posix/SystemCalls.h"
#include "support/FakeState.h"
#include "support/ScopedReplacement.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Naming = rtl::posix::TemporaryFile::Naming;

// Gives each test a fresh directory and an open descriptor for it, and runs the test once per
// Naming. The tests hand TemporaryFile the descriptor and a bare name, then count the directory's
// entries to see what is on disk at each stage.
class TemporaryFileTest : public testing::TestWithParam<Naming> {
protected:
    TemporaryFileTest() : fd_(::open(directory.Path().c_str(), O_RDONLY | O_DIRECTORY)) {}
    TemporaryFileTest(const TemporaryFileTest&) = delete;
    TemporaryFileTest& operator=(const TemporaryFileTest&) = delete;
    ~TemporaryFileTest() override { ::close(fd_); }

    [[nodiscard]] int Directory() const { return fd_; }

    // Declared before fd_ so that it is built first, as the constructor opens its path. The
    // destructor's body closes the descriptor before this member is destroyed.
    TemporaryDirectory directory;

private:
    int fd_;
};

// A short write counts as a failure. The ASSERT returns from this helper only, so the calling test
// goes on.
void WriteText(const rtl::posix::TemporaryFile& file, std::string_view text) {
    ASSERT_EQ(::write(file.Descriptor(), text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
}

// The late name is what this system's file systems give; the early one is where they refuse.
TEST_P(TemporaryFileTest, IsMovedOverTheNameWhenComplete) {
    WriteFileText(directory.File("result.txt"), "old");
    {
        rtl::posix::TemporaryFile file(Directory(), "result.txt", GetParam());
        ASSERT_EQ(file.CreationFailure(), 0);
        // A file that already has a name although a late one was asked for means that unnamed
        // files are refused here, so there is no late naming to test.
        if (GetParam() != Naming::Early && file.IsNamed()) {
            GTEST_SKIP() << "the file system of " << directory.Path() << " refuses unnamed files";
        }
        EXPECT_EQ(file.IsNamed(), GetParam() == Naming::Early);
        // The old target is one entry. An early temporary name adds a second, and a late one adds
        // nothing until NameAndClose.
        EXPECT_EQ(directory.EntryCount(), GetParam() == Naming::Early ? 2U : 1U);
        WriteText(file, "new");
        ASSERT_EQ(file.NameAndClose(), 0);
        // Both namings meet here: the temporary name stands beside the old target until MoveOver
        // makes them one entry again.
        EXPECT_EQ(directory.EntryCount(), 2U);
        ASSERT_EQ(file.MoveOver(), 0);
    }
    EXPECT_EQ(ReadFileText(directory.File("result.txt")), "new");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// Named and closed but not moved, the file has to be removed by its destructor, so the inner block
// ends before the entries are counted.
TEST_P(TemporaryFileTest, LeavesNothingWhenNotMoved) {
    {
        rtl::posix::TemporaryFile file(Directory(), "result.txt", GetParam());
        WriteText(file, "abandoned");
        ASSERT_EQ(file.NameAndClose(), 0);
    }
    EXPECT_EQ(directory.EntryCount(), 0U);
}

// Each descriptor the file opened, recorded as the fake close saw it.
struct Closes {
    // The descriptors themselves rather than a count, so that closing the wrong one fails the
    // comparison as a second close does.
    std::vector<int> descriptors;
};
using FakeCloses = FakeState<Closes>;

// Records the descriptor and then really closes it, so that the file goes through its stages as it
// would without the fake.
int RecordedClose(int fd) {
    FakeCloses::Current().descriptors.push_back(fd);
    return ::close(fd);
}

// Abandoned at any stage, the file is closed exactly once and leaves nothing behind.
TEST_P(TemporaryFileTest, IsClosedOnceAndRemovedWhereverItIsAbandoned) {
    // Abandoned while still open, the file is closed by its destructor; abandoned after
    // NameAndClose, it has only its name left to remove.
    for (const bool closedFirst : {false, true}) {
        FakeCloses closes;
        // Stands before the file is made and outlasts it, so that a close in the file's destructor
        // is recorded too.
        const ScopedReplacement fake(rtl::posix::Calls(), {.close = RecordedClose});
        int descriptor = -1;
        {
            rtl::posix::TemporaryFile file(Directory(), "result.txt", GetParam());
            ASSERT_EQ(file.CreationFailure(), 0);
            descriptor = file.Descriptor();
            WriteText(file, "abandoned");
            if (closedFirst) {
                ASSERT_EQ(file.NameAndClose(), 0);
            }
        }
        EXPECT_EQ(closes->descriptors, std::vector<int>{descriptor}) << closedFirst;
        EXPECT_EQ(directory.EntryCount(), 0U) << closedFirst;
    }
}

// A directory stands at the target's name, and a plain file cannot be renamed over a directory,
// hence EISDIR. The one entry left at the end is that directory.
TEST_P(TemporaryFileTest, AFailedMoveLeavesNothing) {
    ASSERT_EQ(::mkdir(directory.File("occupied").c_str(), 0755), 0);
    WriteFileText(directory.File("occupied/inside"), "x");
    {
        rtl::posix::TemporaryFile file(Directory(), "occupied", GetParam());
        ASSERT_EQ(file.NameAndClose(), 0);
        EXPECT_EQ(file.MoveOver(), EISDIR);
    }
    EXPECT_EQ(directory.EntryCount(), 1U);
}

// As a plain create: the owner-only default, or the mode asked for less the umask.
TEST_P(TemporaryFileTest, HasTheModeAPlainCreateGives) {
    // The umask belongs to the whole process, so it is put back as soon as both files exist.
    const mode_t saved = ::umask(027);
    const rtl::posix::TemporaryFile hidden(Directory(), "a.txt", GetParam());
    const rtl::posix::TemporaryFile shared(Directory(), "b.txt", GetParam(), 0666);
    ::umask(saved);
    struct stat status {};
    ASSERT_EQ(::fstat(hidden.Descriptor(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600U);
    ASSERT_EQ(::fstat(shared.Descriptor(), &status), 0);
    // 0666 less the umask 027 is 0640. The 0600 above has no group or other bits for that umask to
    // clear.
    EXPECT_EQ(status.st_mode & 07777, 0640U);
}

// No directory is open on -1. The constructor does not throw; the error stays in the object for
// the caller to ask for.
TEST(TemporaryFile, ACreationFailureIsGivenAsItsErrno) {
    const rtl::posix::TemporaryFile file(-1, "result.txt", Naming::LateWhereAllowed);
    EXPECT_EQ(file.CreationFailure(), EBADF);
}

// The temporary name is the target's, hidden, with six fresh characters; a target as long as the
// directory takes is cut, at the start of a character, to leave room for them.
TEST(TemporaryFile, IsNamedAfterItsTargetWithinTheLongestName) {
    const TemporaryDirectory directory;
    const int fd = ::open(directory.Path().c_str(), O_RDONLY | O_DIRECTORY);
    const auto longest = static_cast<std::size_t>(::fpathconf(fd, _PC_NAME_MAX));
    // With a limit of 255 this is 246 letters and a character of two bytes, 248 bytes in all.
    // There is room for 247, which would split the character, so it goes whole and 246 bytes stay.
    const std::string twoByteAtTheCut = std::string(longest - 9, 'a') + "\xC3\xA9";
    const struct {
        std::string target;
        std::string kept;
    } rows[] = {
        {"result.txt", "result.txt"},
        {std::string(longest, 'n'), std::string(longest - 8, 'n')},
        {twoByteAtTheCut, std::string(longest - 9, 'a')},
    };
    for (const auto& row : rows) {
        WriteFileText(directory.File(row.target), "old");
        {
            // Early, so that the temporary name can be read from the directory while the file is
            // still being written.
            rtl::posix::TemporaryFile file(fd, row.target.c_str(), Naming::Early);
            ASSERT_EQ(file.CreationFailure(), 0) << row.target.size();
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
                names.push_back(entry.path().filename());
            }
            std::erase(names, row.target);
            ASSERT_EQ(names.size(), 1U);
            EXPECT_TRUE(names[0].starts_with("." + row.kept + ".")) << names[0];
            // The eight bytes added are the leading dot, the dot after the kept part and the six
            // fresh characters.
            EXPECT_EQ(names[0].size(), row.kept.size() + 8);
            WriteText(file, "new");
            ASSERT_EQ(file.NameAndClose(), 0);
            ASSERT_EQ(file.MoveOver(), 0);
        }
        EXPECT_EQ(ReadFileText(directory.File(row.target)), "new");
        EXPECT_EQ(directory.EntryCount(), 1U);
        // The next row expects to find only its own target beside the temporary name.
        std::filesystem::remove(directory.File(row.target));
    }
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Namings, TemporaryFileTest,
                         testing::Values(Naming::LateWhereAllowed, Naming::Early),
                         [](const auto& param) {
                             // Puts the naming into each test's name in place of an index.
                             return std::string(param.param == Naming::Early ? "Early" : "Late");
                         });

} // namespace
