// The fake system state the system tests share: the innermost fake is the current one, and none
// outlives its scope.
#include "support/FakeState.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct Calls {
    int count = 0;
};
using FakeCalls = FakeState<Calls>;

TEST(FakeState, CurrentIsTheInnermostFakeAndOutlivesNone) {
    EXPECT_THROW(static_cast<void>(FakeCalls::Current()), std::logic_error);
    {
        FakeCalls outer;
        {
            // Never used by name: constructing it is what makes it current.
            const FakeCalls inner;
            ++FakeCalls::Current().count;
            EXPECT_EQ(outer->count, 0);
        }
        ++FakeCalls::Current().count;
        EXPECT_EQ(outer->count, 1);
    }
    EXPECT_THROW(static_cast<void>(FakeCalls::Current()), std::logic_error);
}

} // namespace
