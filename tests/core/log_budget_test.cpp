#include "core/log_budget.h"
#include "core/log_tally.h"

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

TEST(LogTally, TheFirstLinesOfAPeriodThenOneSummaryOfAllItsEventsOnceItIsOver)
{
    log_tally tally(2, 60000);
    uint64_t count = 99;
    EXPECT_TRUE(tally.allow(orvane::time(1000)));
    EXPECT_TRUE(tally.allow(orvane::time(2000)));
    EXPECT_FALSE(tally.allow(orvane::time(3000)));
    EXPECT_FALSE(tally.allow(orvane::time(60999)));
    EXPECT_FALSE(tally.take_summary(orvane::time(60999), count)) << "the period is not over yet";
    EXPECT_TRUE(tally.take_summary(orvane::time(61000), count));
    EXPECT_EQ(count, 4u);
    EXPECT_FALSE(tally.take_summary(orvane::time(200000), count)) << "once only";

    // A period that left nothing out has no summary; the next starts at its
    // first event.
    EXPECT_TRUE(tally.allow(orvane::time(300000)));
    EXPECT_FALSE(tally.take_summary(orvane::time(400000), count));
    EXPECT_TRUE(tally.allow(orvane::time(400000)));
    EXPECT_TRUE(tally.allow(orvane::time(459999)));
    EXPECT_FALSE(tally.allow(orvane::time(459999)));
    // The next event after the period ends it too; its summary stays due.
    EXPECT_TRUE(tally.allow(orvane::time(460000)));
    EXPECT_TRUE(tally.take_summary(orvane::time(460000), count));
    EXPECT_EQ(count, 3u);

    // A clock set back ends the period.
    EXPECT_TRUE(tally.allow(orvane::time(460001)));
    EXPECT_FALSE(tally.allow(orvane::time(460002)));
    EXPECT_TRUE(tally.take_summary(orvane::time(5), count));
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(tally.allow(orvane::time(6)));
}
