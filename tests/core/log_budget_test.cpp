#include "core/log_budget.h"

#include <gtest/gtest.h>

using namespace orvane;

TEST(LogBudget, ABurstThenOneLinePerIntervalAndTheNextLineCountsTheRest)
{
    log_budget budget(3, 1000);
    uint64_t skipped = 99;
    for(int i = 0; i < 3; i++)
        EXPECT_TRUE(budget.allow(orvane::time(5000), skipped));
    EXPECT_EQ(skipped, 0u);
    EXPECT_FALSE(budget.allow(orvane::time(5000), skipped));
    EXPECT_FALSE(budget.allow(orvane::time(5999), skipped));
    EXPECT_TRUE(budget.allow(orvane::time(6000), skipped));
    EXPECT_EQ(skipped, 2u);
    EXPECT_FALSE(budget.allow(orvane::time(6500), skipped));

    // Two intervals give two lines; a long quiet spell refills only the burst.
    EXPECT_TRUE(budget.allow(orvane::time(8000), skipped));
    EXPECT_EQ(skipped, 1u);
    EXPECT_TRUE(budget.allow(orvane::time(8000), skipped));
    EXPECT_FALSE(budget.allow(orvane::time(8000), skipped));
    for(int i = 0; i < 3; i++)
        EXPECT_TRUE(budget.allow(orvane::time(100000), skipped));
    EXPECT_FALSE(budget.allow(orvane::time(100000), skipped));

    // A clock set back restarts the interval with a full burst.
    EXPECT_TRUE(budget.allow(orvane::time(50), skipped));
    EXPECT_EQ(skipped, 1u);
}
