// The program on a 1024 x 768 screen: the window opens at the screen's size.
#include "tests/platform/screen_fit.h"

using namespace orvane::test;

namespace
{
const bool screen_chosen = (set_private_xvfb_screen(1024, 768), true);

TEST_F(ScreenFit, OnA1024By768ScreenTheWindowFillsTheScreen)
{
    checkWindowFits(1024, 768, 1024, 768);
}
} // namespace
