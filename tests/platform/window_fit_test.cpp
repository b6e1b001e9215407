// The window's opening size against the display's usable area.
#include "platform/window_fit.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace
{

struct FitCase
{
    int areaWidth, areaHeight;
    int width, height;
};

TEST(WindowFit, TheWindowIsTheLargestFourByThreeSizeUpTo1600By1200ThatTheUsableAreaHolds)
{
    const FitCase cases[] = {
        {1024, 768, 1024, 768},   // a small screen, no panels
        {1920, 1080, 1440, 1080}, // a wide screen: the height decides
        {1920, 1040, 1384, 1038}, // less a 40-line panel
        {2560, 1440, 1600, 1200}, // a large screen: never above the size asked for
        {1600, 1200, 1600, 1200},
        {1366, 768, 1024, 768},
        {800, 1000, 800, 600},    // a tall screen: the width decides
        {3, 2, 4, 3},             // absurdly small: still a window
        {0, 0, 1600, 1200},       // unknown area: the size asked for
        {-5, 768, 1600, 1200},
    };
    for(const FitCase& c : cases)
    {
        int width = 1600, height = 1200;
        fitWindowToArea(c.areaWidth, c.areaHeight, width, height);
        EXPECT_EQ(width, c.width) << c.areaWidth << " x " << c.areaHeight;
        EXPECT_EQ(height, c.height) << c.areaWidth << " x " << c.areaHeight;
        if(c.areaWidth >= 4 && c.areaHeight >= 3)
            EXPECT_TRUE(width <= c.areaWidth && height <= c.areaHeight) << c.areaWidth << " x " << c.areaHeight;
    }
}

} // namespace
