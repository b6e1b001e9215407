// The surface deformer against a real context: a scene drawn into a render
// surface and put on the window through the deformer's grid, as the game
// view does, under the canvas's pixel mapping.
#include "lumarc/render_surface.h"
#include "lumarc/surface_deformer.h"
#include "tests/lumarc/gl_test_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace orvane;
using namespace orvane::test;

namespace
{
constexpr float width = gl_window::width, height = gl_window::height;

// r grows with x and g with y, linearly across the window, so a pixel's
// colour tells where in the scene it came from.
void draw_gradient(canvas& C)
{
    RenderVertex2C corners[4];
    corners[0] = {vec2(0, 0), ColorI(0, 0, 0, 255)};
    corners[1] = {vec2(width, 0), ColorI(255, 0, 0, 255)};
    corners[2] = {vec2(width, height), ColorI(255, 255, 0, 255)};
    corners[3] = {vec2(0, height), ColorI(0, 255, 0, 255)};
    C.draw_quad(corners);
}

// The gradient with sharp detail over it: thin lines and small squares.
void draw_detailed_scene(canvas& C)
{
    draw_gradient(C);
    C.colorf(1, 1, 1, 1);
    for(float x = 3.5f; x < width; x += 37)
        C.draw_line(vec2(x, 0), vec2(x, height));
    C.colorf(0, 0, 1, 1);
    for(float y = 5; y < height; y += 41)
        for(float x = 7; x < width; x += 53)
        {
            const vec2 square[4] = {vec2(x, y), vec2(x + 3, y), vec2(x + 3, y + 3), vec2(x, y + 3)};
            C.draw_poly(square, 4);
        }
}

class DeformerPixels : public gl_pixel_test
{
protected:
    void SetUp() override
    {
        gl_pixel_test::SetUp();
        scene = new(__FILE__, __LINE__) RenderSurface(gl_window::width, gl_window::height, GL_RGB, true, false);
        deformer.updateScreenExtent(gl_window::width, gl_window::height);
        deformer.setPosition(vec2(0, 0));
        deformer.setExtent(vec2(width, height));
    }

    // Draws into the scene surface, then clears the window.
    template <typename draw_function>
    void draw_scene(draw_function draw)
    {
        ASSERT_TRUE(scene->isValid());
        scene->activate();
        load_pixel_view(C);
        C.color(ColorI(0, 0, 0, 255));
        C.clear();
        draw(C);
        scene->deactivate();
        C.clear();
    }

    // The scene texture through the grid, the canvas scaled to the window:
    // by the deformer's own render, or by the whole grid as one draw of all
    // its indices (the picture the grid defines, however it is split).
    void draw_through_deformer(bool one_draw = false)
    {
        load_pixel_view(C);
        C.modelView.push();
        C.modelView.scale(width, height, 1);
        const TextureObject& texture = *scene->getTexture();
        glEnable(texture.getTarget());
        glBindTexture(texture.getTarget(), texture.getTextureName());
        glTexParameteri(texture.getTarget(), GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(texture.getTarget(), GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        C.colorf(1, 1, 1, 1);
        if(one_draw)
        {
            const array<RenderVertex3T>& vertices = deformer.getVertices();
            C.enable_vertex_array(vertices.begin(), vertices.size());
            C.draw_array_triangles_indexed(deformer.getIndices().begin(), deformer.getIndices().size());
            C.disable_vertex_array(vertices.begin());
        }
        else
            deformer.render(C);
        glDisable(texture.getTarget());
        C.modelView.pop();
    }

    ref_ptr<RenderSurface> scene;
    SurfaceDeformer deformer;
};

// Channels of two pictures more than 1 apart.
int channels_apart(const rgba_image& a, const rgba_image& b)
{
    int differing = 0;
    for(int y = 0; y < a.height; y++)
        for(int x = 0; x < a.width; x++)
            for(int channel = 0; channel < 3; channel++)
                differing += std::abs(a.at(x, y)[channel] - b.at(x, y)[channel]) > 1;
    return differing;
}

// Where in the gradient a pixel's colour came from, in window pixels.
vec2 gradient_source(const rgba_image& image, int x, int y)
{
    const uint8_t* p = image.at(x, y);
    return vec2(p[0] * width / 255, p[1] * height / 255);
}

// Pixel of a grid vertex's place.
vec2 pixel_of_vertex(const SurfaceDeformer& deformer, uint32_t column, uint32_t row)
{
    return vec2(float(column) / float(deformer.getGridWidth() - 1) * width,
                float(row) / float(deformer.getGridHeight() - 1) * height);
}
} // namespace

TEST_F(DeformerPixels, WithoutEffectsTheScreenIsTheScene)
{
    load_pixel_view(C);
    draw_detailed_scene(C);
    const rgba_image reference = read_frame();

    draw_scene(draw_detailed_scene);
    deformer.update(0.016f);
    draw_through_deformer();
    const rgba_image& image = read_frame();

    int differing = 0;
    for(int y = 0; y < image.height; y++)
        for(int x = 0; x < image.width; x++)
            for(int channel = 0; channel < 3; channel++)
                if(std::abs(image.at(x, y)[channel] - reference.at(x, y)[channel]) > 1)
                    differing++;
    EXPECT_EQ(differing, 0) << "channels differing from the scene by more than 1";
}

TEST_F(DeformerPixels, APushShowsPixelsAtHalfItsRadiusWhatLayNearerTheCentre)
{
    draw_scene(draw_gradient);
    // A burst centred on grid vertex (40, 30) reaching 20 columns.
    const vec2 centre = pixel_of_vertex(deformer, 40, 30);
    const float radius = pixel_of_vertex(deformer, 20, 0).x;
    deformer.addBurstExplosion(centre - vec2(width / 2, height / 2), radius);
    deformer.update(0);
    draw_through_deformer();
    const rgba_image& image = read_frame();

    // Fresh, with distance falloff: at half the radius the strength is
    // 1.5 x 0.5, so the pixel shows the scene 0.75 of the way to the centre.
    const vec2 right = pixel_of_vertex(deformer, 50, 30);
    const vec2 from_right = gradient_source(image, int(right.x), int(right.y));
    EXPECT_NEAR(from_right.x, right.x + (centre.x - right.x) * 0.75f, 4);
    EXPECT_NEAR(from_right.y, right.y, 4);

    const vec2 centre_source = gradient_source(image, int(centre.x), int(centre.y));
    EXPECT_NEAR(centre_source.x, centre.x, 4) << "the centre stays";
    EXPECT_NEAR(centre_source.y, centre.y, 4);

    const vec2 far = pixel_of_vertex(deformer, 70, 10);
    const vec2 far_source = gradient_source(image, int(far.x), int(far.y));
    EXPECT_NEAR(far_source.x, far.x, 4) << "beyond the radius nothing moves";
    EXPECT_NEAR(far_source.y, far.y, 4);
}

// The corner triangles of a flat grid, and the bands of a displaced one,
// show what the whole grid in one draw shows.
TEST_F(DeformerPixels, TheGridDrawnInPartsShowsWhatItShowsInOneDraw)
{
    draw_scene(draw_detailed_scene);
    deformer.update(0.016f);
    ASSERT_TRUE(deformer.isFlat());
    draw_through_deformer(true);
    const rgba_image whole = read_frame();
    draw_through_deformer();
    EXPECT_EQ(channels_apart(read_frame(), whole), 0) << "flat";

    // A ripple over the whole screen and a push: every band displaced.
    deformer.addScreenTeleport();
    deformer.addBurstExplosion(vec2(-100, 50), 200);
    deformer.update(0.3f);
    ASSERT_FALSE(deformer.isFlat());
    draw_through_deformer(true);
    const rgba_image displaced = read_frame();
    draw_through_deformer();
    EXPECT_EQ(channels_apart(read_frame(), displaced), 0) << "displaced";
    EXPECT_GT(channels_apart(displaced, whole), 1000) << "the effects moved the picture";
}
