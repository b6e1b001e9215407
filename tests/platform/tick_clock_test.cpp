#include "platform/tick_clock.h"

#include <gtest/gtest.h>

#include <vector>

using orvane::TickClock;

namespace
{

// The ticks issued when steps measure the given real milliseconds each.
std::vector<uint32_t> ticks_of(const std::vector<int64_t>& steps, float scale = 1.0f)
{
    int64_t now = 1000;
    TickClock clock{orvane::time(now)};
    std::vector<uint32_t> ticks;
    for(int64_t step : steps)
    {
        now += step;
        ticks.push_back(clock.takeTick(orvane::time(now), scale));
    }
    return ticks;
}

} // namespace

TEST(TickClock, RealTimeBuildsUpIntoTicksOfAtLeastTenMilliseconds)
{
    struct Row
    {
        std::vector<int64_t> steps;
        float scale;
        std::vector<uint32_t> ticks;
    };
    const Row rows[] = {
        {{4, 4, 4}, 1.0f, {0, 0, 12}},
        {{9, 1}, 1.0f, {0, 10}},
        {{25}, 1.0f, {25}},     // a slow step is one long tick, not several
        {{10, 10}, 1.0f, {10, 10}},
        {{0, 0, 3}, 1.0f, {0, 0, 0}},
        {{15, 5}, 0.5f, {0, 10}}, // 7.5 ms builds up to 10 with the next step
    };
    for(const Row& row : rows)
    {
        SCOPED_TRACE(testing::PrintToString(row.steps));
        EXPECT_EQ(ticks_of(row.steps, row.scale), row.ticks);
    }
}

TEST(TickClock, TheFractionBelowAMillisecondCarriesIntoTheNextTick)
{
    TickClock clock{orvane::time(0)};
    // 10 ms of real time at 1.06 make 10.6 ms: a tick of 10 with 0.6 carried.
    EXPECT_EQ(clock.takeTick(orvane::time(10), 1.06f), 10u);
    EXPECT_NEAR(clock.carriedMilliseconds, 0.6, 1e-5);
    EXPECT_EQ(clock.lastTickTime.get_milliseconds(), 10);
    // (10 + 0.6) × 1.06 = 11.236.
    EXPECT_EQ(clock.takeTick(orvane::time(20), 1.06f), 11u);
    EXPECT_NEAR(clock.carriedMilliseconds, 0.236, 1e-5);
}

TEST(TickClock, NoTickLeavesTheStartWhereItWas)
{
    TickClock clock{orvane::time(500)};
    EXPECT_EQ(clock.takeTick(orvane::time(509), 1.0f), 0u);
    EXPECT_EQ(clock.lastTickTime.get_milliseconds(), 500);
    EXPECT_EQ(clock.carriedMilliseconds, 0.0);
}

TEST(TickClock, AnEnormousGapGivesTheLongestTickInsteadOfWrapping)
{
    TickClock clock{orvane::time(0)};
    EXPECT_EQ(clock.takeTick(orvane::time(INT64_C(1) << 40), 1.0f), 4294967295u);
}
