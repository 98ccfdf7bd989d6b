/*
 * Checks that overrides of a seam stack up and come off in reverse order, while System keeps
 * answering with the original object.
 */
#include "platform/Seam.h"

#include <gtest/gtest.h>

namespace {

struct Clock {
    virtual ~Clock() = default;
    virtual int Now() = 0;
};

struct FixedClock : Clock {
    explicit FixedClock(int value) : value(value) {}
    int Now() override { return value; }
    int value;
};

Clock& SystemClock()
{
    // Static, so the reference handed out stays valid after the return.
    static FixedClock clock(1);
    return clock;
}

platform::Seam<Clock> clockSeam{&SystemClock};

TEST(Seam, OverridesNestAndPutBackWhatWasThere)
{
    // Declared before the overrides, so both clocks outlive the scopes that use them.
    FixedClock outer(2), inner(3);
    EXPECT_EQ(clockSeam.Current().Now(), 1);
    {
        platform::SeamOverride<Clock> first(clockSeam, outer);
        EXPECT_EQ(clockSeam.Current().Now(), 2);
        {
            platform::SeamOverride<Clock> second(clockSeam, inner);
            EXPECT_EQ(clockSeam.Current().Now(), 3);
            EXPECT_EQ(clockSeam.System().Now(), 1);
        }
        EXPECT_EQ(clockSeam.Current().Now(), 2);
    }
    EXPECT_EQ(clockSeam.Current().Now(), 1);
    // Compared with null because an answer of 1 alone would not show that no override is left.
    EXPECT_EQ(clockSeam.Override(), nullptr);
}

} // namespace
