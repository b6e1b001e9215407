// A GoogleTest program for run_suite_check.sh, each suite one case of the
// suite runner's promises: Mixed passes, fails, ends the process and passes
// again, in that order; Failing only fails, Passing only passes; Skipping
// skips for a missing facility and passes; BadSkip skips for a reason that
// names no facility; Hanging never ends; Exiting ends the process with
// status 0 before its verdict. It is not one of the project's tests and has
// no ctest entries of its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

TEST(Mixed, FirstPasses) {}

TEST(Mixed, SecondFails)
{
    ADD_FAILURE() << "failing on purpose";
}

TEST(Mixed, ThirdEndsTheProcess)
{
    std::abort();
}

TEST(Mixed, FourthPasses) {}

TEST(Failing, Only)
{
    ADD_FAILURE() << "failing on purpose";
}

TEST(Passing, Only) {}

TEST(Skipping, ForAMissingFacility)
{
    GTEST_SKIP() << "no audio device on this machine (skipping on purpose)";
}

TEST(Skipping, Passes) {}

TEST(BadSkip, ForAFeatureNotBuiltYet)
{
    GTEST_SKIP() << "the feature is not built yet";
}

TEST(BadSkip, WithoutAReason)
{
    GTEST_SKIP();
}

TEST(Hanging, NeverEnds)
{
    for(;;)
        pause();
}

TEST(Exiting, BeforeItsVerdict)
{
    std::exit(0);
}
