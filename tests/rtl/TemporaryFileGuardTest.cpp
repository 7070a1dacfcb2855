/*
 * Checks which closes and removals rtl::TemporaryFileGuard asks of its system policy, using a
 * policy that only logs them. Hold gives the guard an open handle and Named a file to remove; its
 * destructor does what is still due, closing first and then removing. The guards live in inner
 * blocks, so that the log is compared after the destructor has run.
 */
#include "rtl/TemporaryFileGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Files of a pretend system that writes down what the guard asks of it.
struct LoggedFiles {
    using Handle = int;
    using Name = std::string;

    [[nodiscard]] static Handle NoHandle() noexcept { return -1; }
    [[nodiscard]] int Close(Handle handle) const noexcept {
        log->push_back("close " + std::to_string(handle));
        return closeResult;
    }
    void Remove(const Name& name) const noexcept { log->push_back("remove " + name); }

    // A pointer, so that const methods can write to it and the guard's copy of the policy logs to
    // the fixture.
    std::vector<std::string>* log;
    int closeResult;
};

class TemporaryFileGuardTest : public testing::Test {
protected:
    // Returned as a prvalue, so no second guard is destroyed on the way, which could add to the
    // log.
    [[nodiscard]] rtl::TemporaryFileGuard<LoggedFiles> Guard(int closeResult = 0) {
        return rtl::TemporaryFileGuard<LoggedFiles>(LoggedFiles{&log, closeResult});
    }

    std::vector<std::string> log;
};

TEST_F(TemporaryFileGuardTest, ClosesAndRemovesAFileThatWasNotPlaced) {
    {
        auto file = Guard();
        file.Hold(7);
        file.Named("~new");
        EXPECT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.IsNamed());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"close 7", "remove ~new"}));
}

TEST_F(TemporaryFileGuardTest, ClosesAnUnnamedFileAndRemovesNothing) {
    {
        auto file = Guard();
        file.Hold(7);
    }
    EXPECT_EQ(log, std::vector<std::string>{"close 7"});
}

TEST_F(TemporaryFileGuardTest, ClosesOnceAndGivesWhatTheSystemTold) {
    {
        auto file = Guard(5);
        file.Hold(7);
        file.Named("~new");
        // The result is passed on, and even a non-zero one counts as closed: the destructor does
        // not close again.
        EXPECT_EQ(file.Close(), 5);
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"close 7", "remove ~new"}));
}

TEST_F(TemporaryFileGuardTest, LeavesAPlacedFileWhereItIs) {
    {
        auto file = Guard();
        file.Hold(7);
        file.Named("~new");
        static_cast<void>(file.Close());
        // Cancels only the removal; the close above is still logged.
        file.Placed();
    }
    EXPECT_EQ(log, std::vector<std::string>{"close 7"});
}

TEST_F(TemporaryFileGuardTest, DoesNothingForAFileNeverMade) {
    { const auto file = Guard(); }
    EXPECT_TRUE(log.empty());
}

} // namespace
