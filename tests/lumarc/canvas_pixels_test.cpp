// The canvas against a real context (Mesa llvmpipe under the rig's own
// Xvfb): where drawing lands, blending, vertex arrays, clear and viewport.
#include "tests/lumarc/gl_test_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvane;
using namespace orvane::test;

namespace
{
// An empty subclass gives these tests their own suite name; the rig base supplies window, C and
// read_frame.
class CanvasPixels : public gl_pixel_test
{
};

// The pixel's r, g, b each within tolerance of the expected values.
::testing::AssertionResult pixel_is(const rgba_image& image, int x, int y, int r, int g, int b, int tolerance = 2)
{
    // Bytes 0 to 2 are red, green and blue; alpha is never compared.
    const uint8_t* p = image.at(x, y);
    if(std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << int(p[0]) << ", " << int(p[1])
                                         << ", " << int(p[2]) << "), expected (" << r << ", " << g << ", " << b << ")";
}
} // namespace

TEST_F(CanvasPixels, TheRigRunsOnLlvmpipeWithACompatibilityProfile)
{
    // The canvas draws with glBegin and glVertex, which exist only in a compatibility profile, so
    // the version string must say so.
    EXPECT_NE(window->renderer().find("llvmpipe"), std::string::npos) << window->renderer();
    EXPECT_NE(window->version().find("Compatibility"), std::string::npos) << window->version();
    // The streamed text names the loader only when the check fails.
    EXPECT_TRUE(window->framebuffer_objects()) << "loadGLExtensions found every framebuffer entry point";
}

TEST_F(CanvasPixels, ClearFillsTheWindowWithTheColourFloats)
{
    C.color(ColorI(0, 0, 255, 255));
    C.clear();
    const rgba_image& image = read_frame();
    EXPECT_TRUE(pixel_is(image, 0, 0, 0, 0, 255));
    // The far corner 799, 599 and the centre fix the window at 800 by 600.
    EXPECT_TRUE(pixel_is(image, 799, 599, 0, 0, 255));
    EXPECT_TRUE(pixel_is(image, 400, 300, 0, 0, 255));
}

TEST_F(CanvasPixels, TheScreenViewMapsOneCanvasUnitToOnePixel)
{
    load_screen_view(C);
    C.colorf(1, 1, 1, 1);
    // At y = 300.5 the line runs through the centre of pixel row 300, so exactly one row is lit.
    C.draw_line(vec2(100, 300.5f), vec2(700, 300.5f));
    const rgba_image& image = read_frame();
    const ink_box ink = find_ink(image);
    ASSERT_FALSE(ink.empty);
    EXPECT_NEAR(ink.min_x, 100, 1);
    // The end point at x = 700 is not drawn, so the ink ends at 699, give or take a pixel.
    EXPECT_NEAR(ink.max_x, 699, 1);
    EXPECT_EQ(ink.min_y, 300);
    EXPECT_EQ(ink.max_y, 300);
}

TEST_F(CanvasPixels, YGrowsDownwardOnTheCanvas)
{
    load_screen_view(C);
    C.colorf(1, 0, 0, 1);
    // The arguments are x, y, width and height in canvas units.
    fill_rect(C, 0, 0, 100, 50); // top-left corner of the canvas
    const rgba_image& image = read_frame();
    const ink_box ink = find_ink(image);
    // Canvas y = 0 shows up as image row 0, the top of the picture read back.
    EXPECT_EQ(ink.min_x, 0);
    EXPECT_EQ(ink.min_y, 0);
    EXPECT_NEAR(ink.max_x, 99, 1);
    EXPECT_NEAR(ink.max_y, 49, 1);
    EXPECT_TRUE(pixel_is(image, 50, 25, 255, 0, 0));
}

TEST_F(CanvasPixels, FilledCircleCoversItsDiameter)
{
    load_screen_view(C);
    C.colorf(0, 1, 0, 1);
    C.fill_circle(vec2(400, 300), 50);
    const rgba_image& image = read_frame();
    const ink_box ink = find_ink(image);
    EXPECT_NEAR(ink.width(), 100, 2);
    EXPECT_NEAR(ink.height(), 100, 2);
    EXPECT_TRUE(pixel_is(image, 400, 300, 0, 255, 0));
    // The point 38 pixels left and up lies about 53.7 from the centre, beyond the radius of 50 but
    // inside the 100 by 100 box.
    EXPECT_FALSE(image.is_ink(400 - 38, 300 - 38)) << "outside the circle, inside its box";
}

TEST_F(CanvasPixels, BlendModesMixAsTheirFunctionsSay)
{
    load_screen_view(C);
    // Each mode puts red of alpha 0.5 over opaque blue. Off replaces: (255, 0, 0). Alpha mixes
    // half and half: about (127, 0, 128). Additive alpha adds half the red to all the blue: (127,
    // 0, 255). Additive adds both fully: (255, 0, 255).
    const struct
    {
        BlendMode mode;
        int r, g, b;
    } cases[] = {
        {blend_mode_off, 255, 0, 0},
        {blend_mode_alpha, 127, 0, 128},
        {blend_mode_additive_alpha, 127, 0, 255},
        {blend_mode_additive, 255, 0, 255},
    };
    int x = 0;
    for(const auto& c : cases)
    {
        // Blue under, then half-transparent red over it.
        C.set_blend_mode(blend_mode_off);
        C.colorf(0, 0, 1, 1);
        fill_rect(C, float(x), 0, 100, 100);
        C.set_blend_mode(c.mode);
        C.colorf(1, 0, 0, 0.5f);
        fill_rect(C, float(x), 0, 100, 100);
        // Squares are 100 wide at 200-pixel steps; each is sampled at its centre, 200 * i + 50.
        x += 200;
    }
    const rgba_image& image = read_frame();
    for(int i = 0; i < 4; i++)
        EXPECT_TRUE(pixel_is(image, 200 * i + 50, 50, cases[i].r, cases[i].g, cases[i].b)) << "mode " << cases[i].mode;
}

TEST_F(CanvasPixels, ColouredVertexArraysDrawTrianglesInTheirRecordsColours)
{
    load_screen_view(C);
    RenderVertex2C records[6];
    const vec2 left[3] = {vec2(100, 100), vec2(300, 100), vec2(100, 300)};
    const vec2 right[3] = {vec2(500, 100), vec2(700, 100), vec2(700, 300)};
    for(int i = 0; i < 3; i++)
    {
        records[i].pos = left[i];
        records[i].color = ColorI(255, 255, 0, 255);
        records[i + 3].pos = right[i];
        records[i + 3].color = ColorI(0, 255, 255, 255);
    }
    C.enable_vertex_array(records, 6);
    unsigned indices[3] = {3, 4, 5};
    // The plain draw uses records 0 to 2, the yellow triangle; the indexed one uses 3 to 5, the
    // cyan one.
    C.draw_array_triangles(0, 3);
    C.draw_array_triangles_indexed(indices, 3);
    C.disable_vertex_array(records);
    const rgba_image& image = read_frame();
    EXPECT_TRUE(pixel_is(image, 150, 150, 255, 255, 0));
    EXPECT_TRUE(pixel_is(image, 650, 150, 0, 255, 255));
    // 400, 150 lies between the two triangles, so nothing may be drawn there.
    EXPECT_FALSE(image.is_ink(400, 150));
}

TEST_F(CanvasPixels, DepthOfThreeDimensionalRecordsChangesTheApparentSize)
{
    // Under the screens' perspective a square at z = 100 (closer to the eye
    // at distance 519.6) looks 519.6 / 419.6 times as wide as at z = 0.
    load_screen_view(C);
    // A 100-unit square at z = 100 centred on 400, 300.
    const float z = 100, half = 50;
    RenderVertex3C records[4];
    const vec2 corners[4] = {vec2(-half, -half), vec2(half, -half), vec2(half, half), vec2(-half, half)};
    for(int i = 0; i < 4; i++)
    {
        records[i].pos = vec3(400 + corners[i].x, 300 + corners[i].y, z);
        records[i].color = ColorI(255, 255, 255, 255);
    }
    unsigned quad[4] = {0, 1, 2, 3};
    C.enable_vertex_array(records, 4);
    C.draw_array_quads_indexed(quad, 4);
    C.disable_vertex_array(records);
    const rgba_image& image = read_frame();
    // 300 / tan 30 degrees: half the 600-pixel height over the tangent of half a 60-degree view
    // gives the eye distance 519.6.
    const float distance = 300 / 0.57735027f;
    // 100 * 519.6 / 419.6 is about 123.8 pixels.
    EXPECT_NEAR(find_ink(image).width(), 100 * distance / (distance - z), 2);
}

TEST_F(CanvasPixels, TheViewportConfinesDrawing)
{
    // GL's viewport origin is the window's bottom-left corner.
    C.set_viewport(0, 0, 400, 300);
    // With both matrices identity, the corners at -1 and 1 cover all of clip space, so the ink
    // shows exactly the viewport.
    C.projection.identity();
    C.modelView.identity();
    C.colorf(1, 1, 1, 1);
    const vec2 everything[4] = {vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, 1)};
    C.draw_poly(everything, 4);
    const rgba_image& image = read_frame();
    const ink_box ink = find_ink(image);
    EXPECT_EQ(ink.min_x, 0);
    EXPECT_EQ(ink.max_x, 399);
    EXPECT_EQ(ink.min_y, 300);
    // The 400 by 300 viewport anchored at GL's bottom-left shows as rows 300 to 599 of the
    // top-down image, the lower-left quarter.
    EXPECT_EQ(ink.max_y, 599);
}

TEST_F(CanvasPixels, AFailedPixelCheckLeavesAPicture)
{
    // The rig's own check: a frame read by a failing test is written as a
    // PNG. Here the write itself is exercised.
    C.colorf(1, 0, 1, 1);
    // The pixel view is loaded after the colour is set; the colour carries over.
    load_pixel_view(C);
    fill_rect(C, 10, 10, 20, 20);
    const rgba_image& image = read_frame();
    const std::string path = ::testing::TempDir() + "/orvane_rig_picture.png";
    std::string error;
    ASSERT_TRUE(write_png(image, path, error)) << error;
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
    std::fclose(file);
    // The file is removed before the signature checks, so a failing check leaves nothing behind in
    // the temporary directory.
    std::remove(path.c_str());
    // Bytes 1 to 3 of any PNG signature spell PNG.
    EXPECT_EQ(signature[1], 'P');
    EXPECT_EQ(signature[2], 'N');
    EXPECT_EQ(signature[3], 'G');
}
