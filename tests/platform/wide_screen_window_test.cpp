// The program on a 1920 x 1080 screen, 120 lines too short for the window's
// largest opening size: the window opens at 1440 x 1080.
#include "tests/platform/screen_fit.h"

using namespace orvane::test;

namespace
{
const bool screen_chosen = (set_private_xvfb_screen(1920, 1080), true);

TEST_F(ScreenFit, OnA1920By1080ScreenTheWindowIsAsTallAsTheScreen)
{
    checkWindowFits(1920, 1080, 1440, 1080);
}
} // namespace
