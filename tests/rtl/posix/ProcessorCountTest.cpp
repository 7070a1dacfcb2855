// The processors a process may use: a cgroup v2 quota, its group's path, the affinity mask.
#include "rtl/ProcessorCount.h"
#include "posix/CpuQuota.h"

#include <gtest/gtest.h>

#include <optional>
#include <sched.h>
#include <string_view>

namespace {

// Checks the parsing of cgroup text apart from the live count. The two CpuQuota tests pass literal
// text and need no cgroup on the machine, while the ProcessorCount test narrows the calling
// thread's real affinity mask and compares the count before and after. SavedAffinity carries the
// original mask through that last test, as the upper bound and as what is put back.
TEST(CpuQuota, ProcessorsOfCpuMaxRoundUpTheQuota) {
    struct Case {
        std::string_view text;
        std::optional<int> processors;
    };
    // Quota first, then period: 150000 of 100000 is one and a half processors and gives 2, and 1
    // of 1000000 still gives 1. No limit, a missing field, a zero, a negative number or a third
    // field gives nullopt.
    const Case cases[] = {
        {"max 100000\n", std::nullopt},
        {"200000 100000\n", 2},
        {"150000 100000\n", 2},
        {"50000 100000", 1},
        {"1 1000000\n", 1},
        {"", std::nullopt},
        {"100000\n", std::nullopt},
        {"0 100000\n", std::nullopt},
        {"100000 0\n", std::nullopt},
        {"-100000 100000\n", std::nullopt},
        {"100000 100000 7\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rtl::posix::ProcessorsOfCpuMax(c.text), c.processors);
    }
}

TEST(CpuQuota, UnifiedGroupPathIsTheLineOfHierarchyZero) {
    struct Case {
        std::string_view text;
        std::string_view path;
    };
    // Only the line that starts with 0:: counts, even after others; without one the path is empty,
    // which differs from the root group's "/".
    const Case cases[] = {
        {"0::/user.slice/app.scope\n", "/user.slice/app.scope"},
        {"12:cpu,cpuacct:/docker/1\n0::/\n", "/"},
        {"12:cpu,cpuacct:/docker/1\n", ""},
        {"0::/last line without a break", "/last line without a break"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rtl::posix::UnifiedGroupPath(c.text), c.path);
    }
}

// Restores the thread's affinity mask when the test ends.
class SavedAffinity {
public:
    SavedAffinity() { EXPECT_EQ(::sched_getaffinity(0, sizeof saved_, &saved_), 0); }
    SavedAffinity(const SavedAffinity&) = delete;
    SavedAffinity& operator=(const SavedAffinity&) = delete;
    ~SavedAffinity() { ::sched_setaffinity(0, sizeof saved_, &saved_); }

    [[nodiscard]] const cpu_set_t& Mask() const noexcept { return saved_; }

private:
    cpu_set_t saved_{};
};

// What taskset -c N does: one processor in the mask leaves one thread.
TEST(ProcessorCount, FollowsTheAffinityMask) {
    const SavedAffinity saved;
    const int inMask = CPU_COUNT(&saved.Mask());
    EXPECT_GE(rtl::UsableProcessorCount(), 1);
    // An upper bound only, since a quota may allow fewer processors than the mask.
    EXPECT_LE(rtl::UsableProcessorCount(), inMask);
    int first = 0;
    while (!CPU_ISSET(first, &saved.Mask())) {
        ++first;
    }
    cpu_set_t one{};
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(rtl::UsableProcessorCount(), 1);
}

} // namespace
