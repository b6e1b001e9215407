#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Death tests re-run the program rather than fork a copy of a process
    // that may hold locks on other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
