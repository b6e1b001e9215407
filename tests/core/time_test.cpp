#include "core/time.h"

#include <gtest/gtest.h>

#include <ctime>

namespace
{
int64_t realtime_milliseconds()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
} // namespace

TEST(Time, ArithmeticAndComparisonsAreOnTheMillisecondCount)
{
    const orvane::time a(5000000000LL); // beyond 32 bits
    const orvane::time b(-250);
    EXPECT_EQ((a - b).get_milliseconds(), 5000000250LL);
    EXPECT_EQ((a + b).get_milliseconds(), 4999999750LL);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(b <= b);
    EXPECT_FALSE(a <= b);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a != a);

    orvane::time c;
    c = 42;
    EXPECT_EQ(c.get_milliseconds(), 42);
}

TEST(Time, CurrentTimeIsTheWallClockSinceTheEpoch)
{
    const int64_t before = realtime_milliseconds();
    const int64_t now = orvane::time::get_current().get_milliseconds();
    const int64_t after = realtime_milliseconds();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(Time, MonotonicClockNeverGoesBack)
{
    orvane::time previous = orvane::time::get_monotonic();
    for(int i = 0; i < 1000; i++)
    {
        const orvane::time now = orvane::time::get_monotonic();
        EXPECT_FALSE(now < previous);
        previous = now;
    }
}

TEST(Time, SleepLastsAtLeastTheMillisecondsAsked)
{
    // Checks the unit conversion: a sleep in microseconds or nanoseconds
    // by mistake would return far too early.
    const orvane::time start = orvane::time::get_monotonic();
    orvane::os_sleep(3);
    EXPECT_GE((orvane::time::get_monotonic() - start).get_milliseconds(), 3);
    orvane::os_sleep(0);
}
