#include "posix/TemporaryFile.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

using Naming = rtl::posix::TemporaryFile::Naming;

class TemporaryFileTest : public testing::TestWithParam<Naming> {
protected:
    TemporaryFileTest() : fd_(::open(directory.Path().c_str(), O_RDONLY | O_DIRECTORY)) {}
    TemporaryFileTest(const TemporaryFileTest&) = delete;
    TemporaryFileTest& operator=(const TemporaryFileTest&) = delete;
    ~TemporaryFileTest() override { ::close(fd_); }

    [[nodiscard]] int Directory() const { return fd_; }

    TemporaryDirectory directory;

private:
    int fd_;
};

void WriteText(const rtl::posix::TemporaryFile& file, std::string_view text) {
    ASSERT_EQ(::write(file.Descriptor(), text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
}

// The late name is what this system's file systems give; the early one is where they refuse.
TEST_P(TemporaryFileTest, IsMovedOverTheNameWhenComplete) {
    WriteFileText(directory.File("result.txt"), "old");
    {
        rtl::posix::TemporaryFile file(Directory(), GetParam());
        ASSERT_EQ(file.CreationFailure(), 0);
        if (GetParam() != Naming::Early && file.IsNamed()) {
            GTEST_SKIP() << "the file system of " << directory.Path() << " refuses unnamed files";
        }
        EXPECT_EQ(file.IsNamed(), GetParam() == Naming::Early);
        EXPECT_EQ(directory.EntryCount(), GetParam() == Naming::Early ? 2U : 1U);
        WriteText(file, "new");
        ASSERT_EQ(file.NameAndClose(), 0);
        EXPECT_EQ(directory.EntryCount(), 2U);
        ASSERT_EQ(file.MoveOver("result.txt"), 0);
    }
    EXPECT_EQ(ReadFileText(directory.File("result.txt")), "new");
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST_P(TemporaryFileTest, LeavesNothingWhenNotMoved) {
    {
        rtl::posix::TemporaryFile file(Directory(), GetParam());
        WriteText(file, "abandoned");
        ASSERT_EQ(file.NameAndClose(), 0);
    }
    EXPECT_EQ(directory.EntryCount(), 0U);
}

TEST_P(TemporaryFileTest, AFailedMoveLeavesNothing) {
    ASSERT_EQ(::mkdir(directory.File("occupied").c_str(), 0755), 0);
    WriteFileText(directory.File("occupied/inside"), "x");
    {
        rtl::posix::TemporaryFile file(Directory(), GetParam());
        ASSERT_EQ(file.NameAndClose(), 0);
        EXPECT_EQ(file.MoveOver("occupied"), EISDIR);
    }
    EXPECT_EQ(directory.EntryCount(), 1U);
}

TEST(TemporaryFile, ACreationFailureIsGivenAsItsErrno) {
    const rtl::posix::TemporaryFile file(-1, Naming::LateWhereAllowed);
    EXPECT_EQ(file.CreationFailure(), EBADF);
}

INSTANTIATE_TEST_SUITE_P(Namings, TemporaryFileTest,
                         testing::Values(Naming::LateWhereAllowed, Naming::Early),
                         [](const auto& param) {
                             return std::string(param.param == Naming::Early ? "Early" : "Late");
                         });

} // namespace
