// The shadow volume drawn into a real context (Mesa llvmpipe under the rig's
// own Xvfb): a wall between the viewer and a coloured marker blackens the
// marker, and without the wall the marker keeps its colour.
#include "lumarc/shadow_volume.h"
#include "tests/lumarc/gl_test_rig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;
using namespace orvane::test;

namespace
{
// The viewer in the middle of the 800 x 600 view; a red marker 200 units to
// its right; a wall half-way between them, 80 units tall.
const vec2 viewer(400, 300);
constexpr int marker_x = 590, marker_y = 290, marker_size = 20;

class ShadowVolumePixels : public gl_pixel_test
{
protected:
    void draw_scene(bool with_wall)
    {
        load_screen_view(C);
        C.colorf(0.3f, 0.3f, 0.3f, 1); // the background
        fill_rect(C, 0, 0, 800, 600);
        C.colorf(1, 0, 0, 1);
        fill_rect(C, marker_x, marker_y, marker_size, marker_size);

        // As the client builds it each frame: the view widened by 10 as the
        // border, then the walls, all relative to the viewer.
        shadow_volume volume;
        const vec2 corners[4] = {vec2(-10, -10), vec2(810, -10), vec2(810, 610), vec2(-10, 610)};
        for(int i = 0; i < 4; i++)
            volume.add_edge(corners[i] - viewer, corners[(i + 1) % 4] - viewer, true);
        if(with_wall)
            volume.add_edge(vec2(100, -40), vec2(100, 40), false);
        volume.render_shadows(C, viewer, 500); // the view centre to a corner
        volume.render(C, viewer);
    }

    // Pixels of the marker with any red in them.
    int red_marker_pixels(const rgba_image& image)
    {
        int red = 0;
        for(int y = marker_y + 1; y < marker_y + marker_size - 1; y++)
            for(int x = marker_x + 1; x < marker_x + marker_size - 1; x++)
                red += image.at(x, y)[0] > 0;
        return red;
    }
};

::testing::AssertionResult grey(const rgba_image& image, int x, int y)
{
    const uint8_t* p = image.at(x, y);
    if(std::abs(p[0] - 76) <= 2 && p[0] == p[1] && p[1] == p[2])
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(p[0]) << ", "
                                         << int(p[1]) << ", " << int(p[2]) << "), not the background";
}
} // namespace

TEST_F(ShadowVolumePixels, AWallBetweenViewerAndMarkerBlackensTheMarker)
{
    draw_scene(true);
    const rgba_image& image = read_frame();
    EXPECT_EQ(red_marker_pixels(image), 0);
    EXPECT_FALSE(image.is_ink(650, 300)) << "behind the wall";
    EXPECT_TRUE(grey(image, 450, 300)) << "between the viewer and the wall";
    EXPECT_TRUE(grey(image, 600, 200)) << "beside the wall's shadow";
    // The wall's outline in (0.5, 0.5, 1), on one side or the other of x = 500.
    int outline = 0;
    for(int x = 498; x <= 502; x++)
        outline += std::abs(image.at(x, 300)[0] - 127) <= 2 && image.at(x, 300)[2] >= 253;
    EXPECT_EQ(outline, 1);
}

TEST_F(ShadowVolumePixels, WithoutTheWallTheMarkerKeepsItsColour)
{
    draw_scene(false);
    const rgba_image& image = read_frame();
    EXPECT_EQ(red_marker_pixels(image), (marker_size - 2) * (marker_size - 2));
    EXPECT_TRUE(grey(image, 650, 300));
    EXPECT_TRUE(grey(image, 450, 300));
}
