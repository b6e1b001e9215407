/*
 * Shrinks the asked size to the largest 4:3 size that fits the area.
 */
#include "platform/window_fit.h"

#include <algorithm>

namespace orvane
{

void fitWindowToArea(int areaWidth, int areaHeight, int& width, int& height)
{
    if(areaWidth <= 0 || areaHeight <= 0)
        return;
    // Asking 1600 x 1200 in a 1366 x 738 area gives min(1600, 1600, 1366, 984) = 984, so the
    // window is 984 x 738.
    const int widest = std::min({width, height * 4 / 3, areaWidth, areaHeight * 4 / 3});
    width = std::max(widest / 4 * 4, 4);
    height = width / 4 * 3;
}

} // namespace orvane
