// The executable found from what the process was started as, when the system's record is not there.
#include "posix/ExecutablePath.h"
#include "support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <limits.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A directory holding bin/prog and prog, both executable, and a link to bin/prog; the test
// runs in it.
class FindStartedAsTest : public testing::Test {
protected:
    FindStartedAsTest() : saved_(std::filesystem::current_path()) {
        std::filesystem::create_directory(directory.Path() / "bin");
        for (const char* name : {"bin/prog", "prog"}) {
            WriteFileText(directory.File(name), "");
            ::chmod(directory.File(name).c_str(), 0755);
        }
        // A relative link target is resolved from the link's own directory, so this leads to
        // bin/prog inside the tree.
        std::filesystem::create_symlink("bin/prog", directory.Path() / "link");
        std::filesystem::current_path(directory.Path());
    }
    FindStartedAsTest(const FindStartedAsTest&) = delete;
    FindStartedAsTest& operator=(const FindStartedAsTest&) = delete;
    // Runs before the members are destroyed, so the process has left the tree by the time the
    // temporary directory goes.
    ~FindStartedAsTest() override { std::filesystem::current_path(saved_); }

    [[nodiscard]] std::string Find(std::string_view startedAs) {
        // Copied into a string, because a view into the shared storage would change with the next
        // call.
        return std::string(rtl::posix::FindStartedAs(startedAs, storage_));
    }
    [[nodiscard]] std::string Real(const char* name) const {
        return std::filesystem::canonical(directory.Path() / name);
    }

    TemporaryDirectory directory;

private:
    std::filesystem::path saved_;
    std::array<char, PATH_MAX> storage_{};
};

TEST_F(FindStartedAsTest, MakesAPathWithASlashAbsoluteAndResolvesItsLinks) {
    EXPECT_EQ(Find("./prog"), Real("prog"));
    EXPECT_EQ(Find("bin/prog"), Real("bin/prog"));
    EXPECT_EQ(Find("./link"), Real("bin/prog"));
    EXPECT_EQ(Find(directory.File("link")), Real("bin/prog"));
}

// A bare name was executed from the current directory: bin/prog, also a program, is not it.
TEST_F(FindStartedAsTest, TakesABareNameFromTheCurrentDirectory) {
    EXPECT_EQ(Find("prog"), Real("prog"));
    EXPECT_EQ(Find("link"), Real("bin/prog"));
}

TEST_F(FindStartedAsTest, GivesTheNameItselfWhenNoDirectoryIsFound) {
    EXPECT_EQ(Find(""), "");
    std::filesystem::create_directory(directory.Path() / "gone");
    std::filesystem::current_path(directory.Path() / "gone");
    // The process is now in a directory that has no path any more, so a relative name cannot be
    // made absolute and comes back unchanged.
    std::filesystem::remove(directory.Path() / "gone");
    EXPECT_EQ(Find("../prog"), "../prog");
    EXPECT_EQ(Find("prog"), "prog");
}

} // namespace
