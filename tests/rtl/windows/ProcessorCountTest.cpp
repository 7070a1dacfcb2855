// How many processors the process may use, from its affinity mask.
#include "rtl/ProcessorCount.h"
#include "windows/WindowsApi.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

// Restores the process's affinity mask when the test ends.
class SavedAffinity {
public:
    SavedAffinity() {
        DWORD_PTR system = 0;
        EXPECT_NE(::GetProcessAffinityMask(::GetCurrentProcess(), &saved_, &system), 0);
    }
    SavedAffinity(const SavedAffinity&) = delete;
    SavedAffinity& operator=(const SavedAffinity&) = delete;
    ~SavedAffinity() { ::SetProcessAffinityMask(::GetCurrentProcess(), saved_); }

    [[nodiscard]] DWORD_PTR Mask() const noexcept { return saved_; }

private:
    DWORD_PTR saved_ = 0;
};

// What start /affinity 1 does: one processor in the mask leaves one thread.
TEST(ProcessorCount, FollowsTheAffinityMask) {
    const SavedAffinity saved;
    EXPECT_EQ(rtl::UsableProcessorCount(),
              std::popcount(static_cast<std::uintptr_t>(saved.Mask())));
    const DWORD_PTR lowest = saved.Mask() & (~saved.Mask() + 1);
    ASSERT_NE(::SetProcessAffinityMask(::GetCurrentProcess(), lowest), 0);
    EXPECT_EQ(rtl::UsableProcessorCount(), 1);
}

} // namespace
