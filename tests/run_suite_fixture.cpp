// A GoogleTest program for run_suite_check.sh: the suite Mixed passes, fails,
// ends the process and passes again, in that order; Failing only fails,
// Passing only passes. It is not one of the project's tests and has no ctest entries of its own.
#include <gtest/gtest.h>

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
