#pragma once
// The window's opening size: the largest 4:3 size, no larger than the size
// the interface asks for (1600 x 1200), that fits the display's usable area
// (the screen less the desktop's panels), so the whole canvas, its heads-up
// display included, is on the screen from the start.

namespace orvane
{

// width and height: the size asked for; area: the usable area, 0 or less
// when unknown (the size asked for then stands). The width is a multiple of
// 4, so the height is exactly three quarters of it.
void fitWindowToArea(int areaWidth, int areaHeight, int& width, int& height);

} // namespace orvane
