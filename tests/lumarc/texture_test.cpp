// Textures, render surfaces and the stretched bitmap against the GL
// recorder, and the repacking of decoded image rows: no context needed.
#include "core/log.h"
#include "lumarc/canvas.h"
#include "lumarc/image_pixels.h"
#include "lumarc/render_surface.h"
#include "lumarc/texture_manager.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;
using orvane::test::gl_call;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;
using test_support::log_lines;

namespace
{
// Fixture shared by the texture and stretched-bitmap tests and, through RenderSurfaces, by the
// render-surface tests. The gl_recorder member is declared before the manager, so by member order
// it is constructed first and destroyed last.
class Textures : public ::testing::Test
{
protected:
    gl_recorder gl;
    TextureManager textures;
};
} // namespace

// ---- createTexture ----

TEST_F(Textures, PowerOfTwoSidesMakeTwoDimensionalTexturesAndOthersRectangles)
{
    // Both sides must be powers of two for GL_TEXTURE_2D. 1 is 2 to the 0, so 1 x 256 qualifies,
    // while 0 is no power of two, so 0 x 5 and 0 x 0 become rectangles.
    const struct
    {
        unsigned width, height;
        GLenum target;
    } cases[] = {
        {64, 64, GL_TEXTURE_2D},   {1, 256, GL_TEXTURE_2D},        {800, 600, GL_TEXTURE_RECTANGLE},
        {64, 48, GL_TEXTURE_RECTANGLE}, {0, 5, GL_TEXTURE_RECTANGLE}, {0, 0, GL_TEXTURE_RECTANGLE},
    };
    for(const auto& c : cases)
    {
        // A null pixel pointer asks for a texture of the given size and format without data.
        const ref_ptr<TextureObject> texture = textures.createTexture(c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE,
                                                                      nullptr);
        // The streamed size names the case when the target is wrong.
        EXPECT_EQ(texture->getTarget(), c.target) << c.width << " x " << c.height;
        EXPECT_EQ(texture->getWidth(), c.width);
        EXPECT_EQ(texture->getHeight(), c.height);
    }
}

TEST_F(Textures, CreationUploadsLinearlyFilteredAndLeavesTheTextureBound)
{
    // Four bytes per RGBA texel for 2 x 2 texels, all zero; only the buffer's address is checked
    // below.
    const uint8_t pixels[4 * 4] = {};
    const ref_ptr<TextureObject> texture = textures.createTexture(2, 2, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    const GLuint name = texture->getTextureName();
    ASSERT_NE(name, 0u);
    // Exactly five calls: generate, bind, upload, then the two filters. No bind to name 0 follows,
    // which is how the test sees the texture left bound.
    ASSERT_EQ(gl.calls.size(), 5u) << gl.dump();
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glGenTextures, 1));
    EXPECT_TRUE(gl.calls[1].is(gl_entry::glBindTexture, GL_TEXTURE_2D, name));
    // The upload must receive the caller's own pointer, matched by its address converted to
    // double.
    EXPECT_TRUE(gl.calls[2].is(gl_entry::glTexImage2D, GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA,
                               GL_UNSIGNED_BYTE, double(uintptr_t(pixels))));
    EXPECT_TRUE(gl.calls[3].is(gl_entry::glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    EXPECT_TRUE(gl.calls[4].is(gl_entry::glTexParameteri, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    EXPECT_EQ(texture->getFormat(), unsigned(GL_RGBA));
}

TEST_F(Textures, TheLastReferenceDeletesTheGLTextureOnce)
{
    // Two references to one object, so the deletion of the GL name can be watched apart from the
    // object's lifetime.
    ref_ptr<TextureObject> texture = textures.createTexture(4, 4, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    ref_ptr<TextureObject> second = texture;
    // release() deletes the GL texture while references remain. The second call finds nothing to
    // delete, and the other reference then reads name 0.
    texture->release();
    texture->release();
    EXPECT_EQ(gl.count(gl_entry::glDeleteTextures), 1u);
    EXPECT_EQ(second->getTextureName(), 0u);
    // Dropping both references destroys the object, yet the count stays at 1 because its name is
    // already 0.
    texture = nullptr;
    second = nullptr;
    EXPECT_EQ(gl.count(gl_entry::glDeleteTextures), 1u) << "released before: nothing left to delete";

    // The returned ref_ptr is discarded, so that temporary is the only reference. It dies at the
    // end of this statement, and the name is deleted there.
    textures.createTexture(4, 4, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    EXPECT_EQ(gl.count(gl_entry::glDeleteTextures), 2u) << "a temporary reference deletes it at once";
}

TEST_F(Textures, GlSetBindsToTwoDimensionalTargetOfUnitZero)
{
    const ref_ptr<TextureObject> texture = textures.createTexture(8, 8, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Forget the creation calls, so only what glSet issues is counted.
    gl.clear();
    // For an 8 x 8 texture, glSet(0) must issue a single bind to GL_TEXTURE_2D with the texture's
    // name and nothing else.
    texture->glSet(0);
    ASSERT_EQ(gl.calls.size(), 1u);
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glBindTexture, GL_TEXTURE_2D, texture->getTextureName()));
}

TEST_F(Textures, LoadingWithoutAPathOrFromAMissingFileGivesNothing)
{
    // A null path and a path that does not exist both give a null reference, and neither reaches
    // glGenTextures.
    EXPECT_TRUE(textures.loadTexture(nullptr).is_null());
    EXPECT_TRUE(textures.loadTexture("/nonexistent/orvane-image.png").is_null());
    EXPECT_EQ(gl.count(gl_entry::glGenTextures), 0u);
}

// ---- Repacking decoded rows ----

namespace
{
// One repacking input: the source layout, its size in pixels, the pitch as the byte distance
// between row starts, the raw bytes, and the bytes expected out.
struct repack_case
{
    const char* what;
    image_layout layout;
    uint32_t width, height, pitch;
    std::vector<uint8_t> source;
    std::vector<uint8_t> expected;
};

// A packed 32-bit value as it lies in memory on this (little-endian) host.
std::vector<uint8_t> packed(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> bytes;
    // Lowest byte first: 0x40302010 becomes 0x10, 0x20, 0x30, 0x40.
    for(uint32_t v : values)
        for(int i = 0; i < 4; i++)
            bytes.push_back(uint8_t(v >> (8 * i)));
    return bytes;
}
} // namespace

TEST(ImagePixels, RowsAreTakenByPitchAndChannelsComeOutRedGreenBlueAlpha)
{
    // Output is four bytes per pixel for the 32-bit layouts, and each rgb24 row is rounded up to a
    // multiple of four with zeros: 1 pixel gives 3 bytes plus 1. In the 32-bit layouts the name
    // lists the channels from the value's high byte down. rgba8888 0x10203040 has red 0x10 on top,
    // argb8888 0x40102030 has alpha 0x40 on top, and both come out as 0x10, 0x20, 0x30, 0x40. The
    // x byte of xrgb8888 is replaced by 255, and with pitch 8 and width 1 the middle word lies in
    // the gap.
    const repack_case cases[] = {
        // 3 x 2 RGB rows 12 bytes apart: copied, padded to 12 (9 rounded up).
        {"rgb24, padded pitch", image_layout::rgb24, 3, 2, 12,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0}},
        // Tight 9-byte rows (a pitch GL's alignment of 4 would skew).
        {"rgb24, tight pitch", image_layout::rgb24, 3, 2, 9,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0}},
        // A wide pitch: the bytes between rows are skipped.
        {"rgb24, wide pitch", image_layout::rgb24, 1, 2, 16,
         {1, 2, 3, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 4, 5, 6},
         {1, 2, 3, 0, 4, 5, 6, 0}},
        {"abgr8888", image_layout::abgr8888, 1, 1, 4, packed({0x40302010}), {0x10, 0x20, 0x30, 0x40}},
        {"rgba8888", image_layout::rgba8888, 1, 1, 4, packed({0x10203040}), {0x10, 0x20, 0x30, 0x40}},
        {"argb8888", image_layout::argb8888, 1, 1, 4, packed({0x40102030}), {0x10, 0x20, 0x30, 0x40}},
        {"xrgb8888 gets alpha 255", image_layout::xrgb8888, 2, 1, 8, packed({0x00102030, 0x77405060}),
         {0x10, 0x20, 0x30, 255, 0x40, 0x50, 0x60, 255}},
        {"32-bit rows with a gap", image_layout::argb8888, 1, 2, 8, packed({0xFF010203, 0xDEADBEEF, 0x80040506}),
         {1, 2, 3, 0xFF, 4, 5, 6, 0x80}},
    };
    for(const repack_case& c : cases)
    {
        array<uint8_t> out;
        // Every case here is valid, so a refusal ends the test, and the label names the case.
        ASSERT_TRUE(repack_image(c.layout, c.width, c.height, c.pitch, c.source.data(), out)) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), c.expected) << c.what;
    }
    // rgb24 is uploaded as GL_RGB even with padded rows, while xrgb8888 is RGBA because its alpha
    // is filled in.
    EXPECT_EQ(image_gl_format(image_layout::rgb24), unsigned(GL_RGB));
    EXPECT_EQ(image_gl_format(image_layout::xrgb8888), unsigned(GL_RGBA));
}

TEST(ImagePixels, APitchShorterThanARowIsRefused)
{
    // 64 zero bytes; the calls below are refused because of their sizes, not their data.
    const uint8_t bytes[64] = {};
    array<uint8_t> out;
    // Three rgb24 pixels need 9 bytes a row, so a pitch of 8 is short. Two 32-bit pixels need 8,
    // so 7 is short. Neither call writes to out.
    EXPECT_FALSE(repack_image(image_layout::rgb24, 3, 2, 8, bytes, out));
    EXPECT_FALSE(repack_image(image_layout::abgr8888, 2, 1, 7, bytes, out));
    EXPECT_TRUE(out.is_empty());
    // 0x40000000 pixels of four bytes make one row of 4 GiB, a size that does not fit in 32 bits,
    // so the copy is refused.
    EXPECT_FALSE(repack_image(image_layout::abgr8888, 0x40000000, 2, 0xFFFFFFFF, bytes, out))
        << "a copy beyond 4 GiB";
    // A 0 x 0 image succeeds even with a null source, and so do three rows of width 0 with pitch
    // 0. Both give an empty output.
    EXPECT_TRUE(repack_image(image_layout::abgr8888, 0, 0, 0, nullptr, out)) << "an empty image is empty";
    EXPECT_TRUE(out.is_empty());
    EXPECT_TRUE(repack_image(image_layout::rgb24, 0, 3, 0, bytes, out)) << "rows without pixels";
    EXPECT_TRUE(out.is_empty());
}

// ---- Render surfaces ----

namespace
{
class RenderSurfaces : public Textures
{
protected:
    // Enables the "vantel" channel, so its messages reach the capture declared below.
    void SetUp() override { ORVANE_LOG_ENABLE("vantel"); }
    // Lines logged during the test; the failure cases count them.
    log_lines log;
};
} // namespace

TEST_F(RenderSurfaces, AllocationAttachesTheColourTextureAndTheDepthBuffer)
{
    // 64 x 32 with the fourth argument true. Both sides are powers of two, so the colour texture
    // is GL_TEXTURE_2D, and a depth renderbuffer is made.
    ref_ptr<RenderSurface> surface = new(__FILE__, __LINE__) RenderSurface(64, 32, GL_RGB, true, false);
    ASSERT_TRUE(surface->isValid());
    const ref_ptr<TextureObject>& colour = surface->getTexture();
    ASSERT_TRUE(colour.is_valid());
    EXPECT_EQ(colour->getTarget(), unsigned(GL_TEXTURE_2D));
    EXPECT_EQ(colour->getFormat(), unsigned(GL_RGB));
    // The colour texture is allocated at the surface size with no data (pointer 0), and the depth
    // storage matches that size.
    EXPECT_TRUE(gl.of(gl_entry::glTexImage2D)[0].is(gl_entry::glTexImage2D, GL_TEXTURE_2D, 0, GL_RGB, 64, 32, 0,
                                                      GL_RGB, GL_UNSIGNED_BYTE, 0));
    EXPECT_TRUE(gl.of(gl_entry::glRenderbufferStorage)[0].is(gl_entry::glRenderbufferStorage, GL_RENDERBUFFER,
                                                              GL_DEPTH_COMPONENT, 64, 32));
    EXPECT_TRUE(gl.of(gl_entry::glFramebufferTexture2D)[0].is(gl_entry::glFramebufferTexture2D, GL_FRAMEBUFFER,
                                                               GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                                               colour->getTextureName(), 0));
    // The single renderbuffer attachment is the depth buffer.
    EXPECT_EQ(gl.count(gl_entry::glFramebufferRenderbuffer), 1u);
    // Allocation ends by binding framebuffer 0, so drawing after construction is not redirected
    // into the surface.
    EXPECT_TRUE(gl.calls.back().is(gl_entry::glBindFramebuffer, GL_FRAMEBUFFER, 0)) << "back to the window";

    gl.clear();
    // Dropping the only reference destroys the surface. Destruction deletes the renderbuffer, the
    // framebuffer and the texture, in exactly that order, and issues nothing else.
    surface = nullptr;
    EXPECT_EQ(gl.names(), (std::vector<std::string>{"glDeleteRenderbuffers", "glDeleteFramebuffers",
                                                     "glDeleteTextures"}));
}

TEST_F(RenderSurfaces, ANonPowerOfTwoSurfaceWithoutDepthAttachesARectangleTexture)
{
    // 800 x 600 is not a power of two, so the colour attachment uses GL_TEXTURE_RECTANGLE. With
    // the fourth argument false, no renderbuffer is generated.
    ref_ptr<RenderSurface> surface = new(__FILE__, __LINE__) RenderSurface(800, 600, GL_RGB, false, false);
    ASSERT_TRUE(surface->isValid());
    EXPECT_EQ(gl.count(gl_entry::glGenRenderbuffers), 0u);
    EXPECT_TRUE(gl.of(gl_entry::glFramebufferTexture2D)[0].is(gl_entry::glFramebufferTexture2D, GL_FRAMEBUFFER,
                                                               GL_COLOR_ATTACHMENT0, GL_TEXTURE_RECTANGLE));
}

TEST_F(RenderSurfaces, ResizingToTheSameSizeKeepsEveryNameAndAnotherSizeReallocates)
{
    ref_ptr<RenderSurface> surface = new(__FILE__, __LINE__) RenderSurface(64, 64, GL_RGB, true, false);
    const GLuint texture = surface->getTexture()->getTextureName();
    gl.clear();
    // Resizing to the same size issues no GL call at all and keeps the texture name.
    surface->resize(64, 64);
    EXPECT_TRUE(gl.calls.empty()) << gl.dump();
    EXPECT_EQ(surface->getTexture()->getTextureName(), texture);

    // 48 is no power of two, so the new texture is a rectangle. The framebuffer is deleted once
    // and generated once.
    surface->resize(64, 48);
    EXPECT_EQ(gl.count(gl_entry::glDeleteFramebuffers), 1u);
    EXPECT_EQ(gl.count(gl_entry::glGenFramebuffers), 1u);
    EXPECT_EQ(surface->getWidth(), 64u);
    EXPECT_EQ(surface->getHeight(), 48u);
    EXPECT_EQ(surface->getTexture()->getTarget(), unsigned(GL_TEXTURE_RECTANGLE));
    EXPECT_TRUE(surface->isValid());
}

TEST_F(RenderSurfaces, AnIncompleteFramebufferIsFreedLoggedOnceAndDrawsToTheWindow)
{
    // From here the recorded status check answers GL_FRAMEBUFFER_UNSUPPORTED.
    gl.framebuffer_status = GL_FRAMEBUFFER_UNSUPPORTED;
    ref_ptr<RenderSurface> surface = new(__FILE__, __LINE__) RenderSurface(64, 64, GL_RGB, true, false);
    // The failed surface deletes its framebuffer, renderbuffer and texture once each and holds no
    // texture. It logs one line naming its size and the word incomplete.
    EXPECT_FALSE(surface->isValid());
    EXPECT_TRUE(surface->getTexture().is_null());
    EXPECT_EQ(gl.count(gl_entry::glDeleteFramebuffers), 1u);
    EXPECT_EQ(gl.count(gl_entry::glDeleteRenderbuffers), 1u);
    EXPECT_EQ(gl.count(gl_entry::glDeleteTextures), 1u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("64 x 64"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("incomplete"), std::string::npos) << log.lines[0];

    // The status is still unsupported, so the resize fails again, but no second line is logged.
    surface->resize(128, 128);
    EXPECT_FALSE(surface->isValid());
    EXPECT_EQ(log.lines.size(), 1u) << "logged once";

    gl.clear();
    // activate on an invalid surface only binds framebuffer 0, so drawing goes to the window.
    surface->activate();
    ASSERT_EQ(gl.calls.size(), 1u);
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glBindFramebuffer, GL_FRAMEBUFFER, 0));

    gl.framebuffer_status = GL_FRAMEBUFFER_COMPLETE;
    // With a complete status, the next resize makes the surface valid again; an earlier failure is
    // not held against it.
    surface->resize(64, 64);
    EXPECT_TRUE(surface->isValid()) << "a later allocation can succeed";
}

TEST_F(RenderSurfaces, WithoutFramebufferEntryPointsASurfaceIsInvalidAndCallsNothingMissing)
{
    // without_framebuffers starts as a copy of the entry table, then has each entry listed by
    // LUMARC_GL_FETCHED set to null.
    gl_api without_framebuffers = orvane::gl();
#define LUMARC_TEST_CLEAR(ret, name, params, args) without_framebuffers.name = nullptr;
    LUMARC_GL_FETCHED(LUMARC_TEST_CLEAR)
#undef LUMARC_TEST_CLEAR
    const gl_api* previous = gl_install(&without_framebuffers);
    {
        // The surface lives inside this block, so its construction, activate, deactivate, resize
        // and destruction all run while the nulled table is installed. The previous table is
        // restored afterwards.
        ref_ptr<RenderSurface> surface = new(__FILE__, __LINE__) RenderSurface(64, 64, GL_RGB, true, false);
        EXPECT_FALSE(surface->isValid());
        surface->activate();
        surface->deactivate();
        surface->resize(32, 32);
    }
    gl_install(previous);
    // Construction stops before it even generates the colour texture, and the five calls together
    // log a single line that mentions the entry points.
    EXPECT_EQ(gl.count(gl_entry::glGenTextures), 0u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("entry points"), std::string::npos) << log.lines[0];
}

// ---- draw_bitmap_stretch_SR ----

TEST_F(Textures, AStretchedBitmapIsAQuadAroundTheCornersWithTheSourceCorners)
{
    canvas C;
    // 800 x 600 gives a rectangle texture, whose coordinates are in texels. The expected texture
    // coordinates are therefore the source rectangle's own numbers: 10 to 110 across and 20 to 220
    // down.
    const ref_ptr<TextureObject> texture = textures.createTexture(800, 600, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    // Each flip swaps the coordinates along its axis: horizontal exchanges left and right,
    // vertical exchanges top and bottom, and both together exchange both.
    const struct
    {
        BitmapFlipMode flip;
        float left, right, top, bottom;
    } cases[] = {
        {BitmapFlipNone, 10, 110, 20, 220},
        {BitmapFlipHorizontal, 110, 10, 20, 220},
        {BitmapFlipVertical, 10, 110, 220, 20},
        {BitmapFlipMode(BitmapFlipHorizontal | BitmapFlipVertical), 110, 10, 220, 20},
    };
    // p0 and p1 share y 0, and p2 and p3 share y 0.25. The quad is drawn round its edge as p0, p1,
    // p3, p2.
    const vec2 p0(0, 0), p1(0.5f, 0), p2(0, 0.25f), p3(0.5f, 0.25f);
    for(const auto& c : cases)
    {
        gl.clear();
        C.draw_bitmap_stretch_SR(texture, p0, p1, p2, p3, Rect(10, 20, 110, 220), 0, c.flip,
                                 GFXTextureFilterNearest, false);
        // The texture coordinates go with the vertices in order, so (left, top) pairs with p0 and
        // (left, bottom) pairs with p2.
        const std::vector<gl_call> tex = gl.of(gl_entry::glTexCoord2f);
        ASSERT_EQ(tex.size(), 4u);
        EXPECT_TRUE(tex[0].is(gl_entry::glTexCoord2f, c.left, c.top)) << tex[0].text();
        EXPECT_TRUE(tex[1].is(gl_entry::glTexCoord2f, c.right, c.top)) << tex[1].text();
        EXPECT_TRUE(tex[2].is(gl_entry::glTexCoord2f, c.right, c.bottom)) << tex[2].text();
        EXPECT_TRUE(tex[3].is(gl_entry::glTexCoord2f, c.left, c.bottom)) << tex[3].text();
        const std::vector<vec2> corners = gl.vertices();
        ASSERT_EQ(corners.size(), 4u);
        EXPECT_TRUE(corners[0] == p0 && corners[1] == p1 && corners[2] == p3 && corners[3] == p2);
    }
    // The recorded calls are cleared before each draw, so this list is checked on the last case
    // only: target enabled, bind, four parameters, env mode, a second enable, blend function, then
    // glBegin.
    const std::vector<std::string> expected = {
        "glEnable",     "glBindTexture", "glTexParameteri", "glTexParameteri", "glTexParameteri",
        "glTexParameteri", "glTexEnvi",  "glEnable",        "glBlendFunc",     "glBegin"};
    const std::vector<std::string> names = gl.names();
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 10), expected) << gl.dump();
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glEnable, GL_TEXTURE_RECTANGLE));
    // The third parameter sets S wrapping to GL_CLAMP on the rectangle target.
    EXPECT_TRUE(gl.of(gl_entry::glTexParameteri)[2].is(gl_entry::glTexParameteri, GL_TEXTURE_RECTANGLE,
                                                        GL_TEXTURE_WRAP_S, GL_CLAMP));
    EXPECT_TRUE(gl.of(gl_entry::glTexParameteri)[1].is(gl_entry::glTexParameteri, GL_TEXTURE_RECTANGLE,
                                                        GL_TEXTURE_MAG_FILTER, GL_LINEAR))
        << "linear whatever filter is asked";
    // The draw ends by disabling the rectangle target.
    EXPECT_TRUE(gl.calls.back().is(gl_entry::glDisable, GL_TEXTURE_RECTANGLE));
    EXPECT_EQ(C.get_blend_mode(), blend_mode_off) << "off again for the next draw";
}

TEST_F(Textures, AStretchedBitmapOfAnEmptyTextureDrawsNothing)
{
    canvas C;
    // A null texture reference issues nothing at all, not even a target enable.
    C.draw_bitmap_stretch_SR(ref_ptr<TextureObject>(), vec2(), vec2(1, 0), vec2(0, 1), vec2(1, 1), Rect(0, 0, 1, 1),
                             0, BitmapFlipNone, GFXTextureFilterLinear, false);
    EXPECT_TRUE(gl.calls.empty());
}
