// Drawing the effects: each pass's GL calls with the GL recorder (one
// textured triangle list for all sparks and one for all trails, debris as
// line strips), and the sparks, trails and debris as pixels in a real
// context.
#include "client/fx_manager.h"

#include "core/random_generator.h"
#include "game/game_services.h"
#include "lumarc/gfx_util.h"
#include "lumarc/global_resources.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/lumarc/gl_test_rig.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace
{

const Color white(1, 1, 1);

// The falloff textures the effects draw with, as the art makes them.
void makeEffectTextures(GlobalResources& art)
{
    // Both textures are 32 texels with falloff 2.0; the spark and trail textures differ only in
    // their ramp callback and first flag.
    art.sparkTexture = createFalloffTextureRGBA(32, 2.0f, particleRampCallback, true, false);
    art.trailTexture = createFalloffTextureRGBA(32, 2.0f, trailRampCallback, false, false);
}

class EffectsDrawing : public testing::Test
{
protected:
    EffectsDrawing()
    {
        gameServices().random = &random;
        makeEffectTextures(art);
        // Texture creation goes through GL too, so the recorder is cleared to leave only the
        // drawing calls in each test.
        gl.clear();
    }
    ~EffectsDrawing() override
    {
        art.release();
        gameServices() = GameServices();
    }

    // Sparks that do not collide, with a chosen trail length; zero means no trail.
    static SparkTweaks plain(uint32_t trail = 0)
    {
        SparkTweaks tweaks;
        tweaks.collides = false;
        tweaks.trailLength = trail;
        return tweaks;
    }

    gl_recorder gl;
    canvas C;
    random_generator random;
    GlobalResources art;
    std::unique_ptr<FXManager> fx = std::make_unique<FXManager>();
};

TEST_F(EffectsDrawing, AllSparksGoOutAsOneTexturedTriangleList)
{
    fx->render(C, art, 1);
    EXPECT_TRUE(gl.calls.empty()) << "no sparks, no calls";

    for(int i = 0; i < 3; i++)
        fx->emitSpark(vec2(float(i) * 50, 0), vec2(), 0, white, plain(), 1, nullptr);
    fx->render(C, art, 1);
    const std::vector<gl_call> draws = gl.of(gl_entry::glDrawArrays);
    ASSERT_EQ(draws.size(), 1u);
    // Three sparks give 18 vertices in one draw, six each: two triangles per spark.
    EXPECT_TRUE(draws[0].is(gl_entry::glDrawArrays, GL_TRIANGLES, 0, 18));
    EXPECT_EQ(gl.count(gl_entry::glBindTexture), 1u);
    EXPECT_TRUE(gl.of(gl_entry::glBindTexture)[0].is(gl_entry::glBindTexture, GL_TEXTURE_2D,
                                                     art.sparkTexture->getTextureName()));
    bool clamped = false;
    for(const gl_call& call : gl.of(gl_entry::glTexParameteri))
        clamped |= call.is(gl_entry::glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    EXPECT_TRUE(clamped);
    EXPECT_TRUE(gl.of(gl_entry::glTexEnvi)[0].is(gl_entry::glTexEnvi, GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE));
    bool textured = false;
    for(const gl_call& call : gl.of(gl_entry::glEnable))
        textured |= call.is(gl_entry::glEnable, GL_TEXTURE_2D);
    EXPECT_TRUE(textured);
    EXPECT_TRUE(gl.of(gl_entry::glDisable).back().is(gl_entry::glDisable, GL_TEXTURE_2D)) << "texturing off after";
    EXPECT_EQ(C.get_blend_mode(), blend_mode_off) << "and blending";

    gl.clear();
    // Pass 3 and trail pass 0 hold nothing here, so neither records any GL call.
    fx->render(C, art, 3);
    fx->renderTrails(C, art, 0);
    EXPECT_TRUE(gl.calls.empty()) << "no such pass";
}

TEST_F(EffectsDrawing, TrailsWithPointsGoOutAsOneListAndDebrisAsLineStrips)
{
    fx->emitSpark(vec2(0, 0), vec2(100, 0), 100, white, plain(8), 1, nullptr);
    fx->emitSpark(vec2(0, 50), vec2(100, 0), 100, white, plain(8), 1, nullptr);
    fx->renderTrails(C, art, 1);
    // Just emitted, the trails have no points yet; one 10 ms tick gives each enough to draw.
    EXPECT_TRUE(gl.calls.empty()) << "a trail without points draws nothing";
    fx->tick(0.01f);
    fx->renderTrails(C, art, 1);
    ASSERT_EQ(gl.count(gl_entry::glDrawArrays), 1u);
    // Two trails after one tick make 12 vertices, six each.
    EXPECT_TRUE(gl.of(gl_entry::glDrawArrays)[0].is(gl_entry::glDrawArrays, GL_TRIANGLES, 0, 12));
    EXPECT_TRUE(gl.of(gl_entry::glBindTexture)[0].is(gl_entry::glBindTexture, GL_TEXTURE_2D,
                                                     art.trailTexture->getTextureName()));

    gl.clear();
    const vec2 points[4] = {vec2(0, 0), vec2(10, 0), vec2(10, 10), vec2(0, 10)};
    // Four points of orange debris; the draw shows two fragments of three points each.
    fx->createDebris(Color(1, 0.5f, 0), points, 4, 1, 80, false, vec2());
    fx->render(C, art, 2);
    EXPECT_EQ(gl.count(gl_entry::glLineWidth), 2u);
    // The first width set is 3; the second line-width call follows the debris.
    EXPECT_TRUE(gl.of(gl_entry::glLineWidth)[0].is(gl_entry::glLineWidth, 3));
    EXPECT_EQ(gl.count(gl_entry::glBegin), 2u);
    EXPECT_TRUE(gl.of(gl_entry::glBegin)[0].is(gl_entry::glBegin, GL_LINE_STRIP));
    const std::vector<gl_call> colours = gl.of(gl_entry::glColor4ub);
    ASSERT_EQ(colours.size(), 6u);
    EXPECT_TRUE(colours[0].is(gl_entry::glColor4ub, 255, 127, 0));
    // The middle point of each strip is drawn at half the end colour: 255, 127 becomes 127, 63.
    EXPECT_TRUE(colours[1].is(gl_entry::glColor4ub, 127, 63, 0)) << "the middle point half as bright";
    EXPECT_EQ(colours[0].args[3], colours[1].args[3]) << "one alpha per fragment";
}

// Pixels: the canvas maps one unit to one pixel, y down.
class EffectsPixels : public gl_pixel_test
{
protected:
    void SetUp() override
    {
        gl_pixel_test::SetUp();
        gameServices().random = &random;
        makeEffectTextures(art);
        // One canvas unit to one pixel, so canvas coordinates can be read straight off the frame.
        load_pixel_view(C);
    }
    void TearDown() override
    {
        art.release();
        gameServices() = GameServices();
        gl_pixel_test::TearDown();
    }

    random_generator random;
    GlobalResources art;
    std::unique_ptr<FXManager> fx = std::make_unique<FXManager>();
};

TEST_F(EffectsPixels, ASparkIsASoftSquareGlowAndASmallOneSmaller)
{
    SparkTweaks tweaks;
    tweaks.collides = false;
    fx->emitSpark(vec2(200, 200), vec2(), 0, Color(1, 0.5f, 0), tweaks, 1, nullptr);
    tweaks.small = true;
    fx->emitSpark(vec2(400, 200), vec2(), 0, white, tweaks, 1, nullptr);
    fx->render(C, art, 1);
    const rgba_image& image = read_frame();

    // The spark at (200, 200) shows its brightest pixel at (199, 199) on this grid.
    const uint8_t* const centre = image.at(199, 199);
    EXPECT_GT(centre[0], 200) << "bright orange at the centre";
    EXPECT_GT(centre[1], 100);
    EXPECT_LT(centre[2], 10);
    EXPECT_GT(image.at(199, 199)[0], image.at(199, 205)[0]) << "fading out from the centre";
    EXPECT_FALSE(image.is_ink(199, 212)) << "nothing beyond the square";
    EXPECT_FALSE(image.is_ink(188, 199));

    // Ink of each spark: at most 18 and 14 pixels across.
    int big = 0, small = 0;
    // Counts inked pixels along row 199, left of x 300 for the big spark and right of it for the
    // small one.
    for(int x = 150; x < 450; x++)
        if(image.is_ink(x, 199))
            (x < 300 ? big : small)++;
    EXPECT_GT(big, small);
    EXPECT_LE(big, 18);
    EXPECT_LE(small, 14);
}

TEST_F(EffectsPixels, AnExplosionFillsARingWithSparksAndTrails)
{
    const Color colours[4] = {Color(1, 1, 0), Color(1, 0.5f, 0), Color(1, 0, 0), Color(1, 1, 1)};
    fx->emitExplosion(vec2(400, 300), 1, colours, 4);
    const vec2 outline[5] = {vec2(380, 280), vec2(420, 280), vec2(420, 320), vec2(380, 320), vec2(380, 280)};
    fx->createDebris(white, outline, 5, 4.3f, 80, false, vec2());
    // Fifteen ticks of 20 ms move the explosion 0.3 seconds on before all three passes draw.
    for(int i = 0; i < 15; i++)
        fx->tick(0.02f);
    fx->renderTrails(C, art, 1);
    fx->render(C, art, 1);
    fx->render(C, art, 2);
    const rgba_image& image = read_frame();
    // Ink is any pixel above a level of 8; the box must straddle the explosion's x of 400.
    const ink_box box = find_ink(image, 8);
    ASSERT_FALSE(box.empty);
    EXPECT_LT(box.min_x, 400);
    EXPECT_GT(box.max_x, 400);
    EXPECT_LT(box.width(), 800) << "the sparks slow before leaving the screen";
    EXPECT_GT(count_ink(image, 8), 1000);
}

} // namespace
