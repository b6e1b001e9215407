// Textures and render surfaces against a real context (Mesa llvmpipe under
// the rig's own Xvfb): falloff texels read back byte for byte, images of
// each accepted layout loaded from files, surfaces drawn into and read back.
#include "core/log.h"
#include "lumarc/gfx_util.h"
#include "lumarc/render_surface.h"
#include "lumarc/texture_manager.h"
#include "tests/lumarc/gl_test_rig.h"
#include "tests/support/log_lines.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

using namespace orvane;
using test_support::log_lines;
using namespace orvane::test;

namespace
{
// Gives the rig's pixel fixture a name for these tests and a base for the image-file fixture.
class TexturePixels : public gl_pixel_test
{
};

// The texture's level 0 as GL holds it, rows tightly packed.
std::vector<uint8_t> read_texture(const TextureObject& texture, GLenum format, unsigned channels)
{
    // level 0 is read in full: width x height texels of `channels` bytes each.
    std::vector<uint8_t> texels(size_t(texture.getWidth()) * texture.getHeight() * channels);
    glBindTexture(texture.getTarget(), texture.getTextureName());
    // With a pack alignment of 1, odd rows such as 3 RGB texels (9 bytes) are not padded to 12
    // bytes. The alignment is restored to 4, GL's default, afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(texture.getTarget(), 0, format, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return texels;
}

// What an intensity becomes as a byte: clamped to 0..1, times 255,
// truncated; NaN gives 0.
uint8_t expected_byte(float intensity)
{
    // Written as !(intensity > 0) so that NaN, which fails every comparison, also gives 0.
    if(!(intensity > 0))
        return 0;
    if(intensity >= 1)
        return 255;
    // Truncated, not rounded: 0.5 gives 127.5, stored as 127.
    return uint8_t(intensity * 255);
}

// Overshoots below 0 near the centre and above 1 toward the edge.
float overshooting_ramp(float x, float half_size, float)
{
    // Gives -1 at x = 0, 1 at two thirds of half_size and 2 at half_size. The third argument is
    // ignored.
    return 3 * x / half_size - 1;
}

// One canvas unit = one pixel, y down, on a target of width x height.
void load_target_view(canvas& C, float width, float height)
{
    // Canvas (0, 0) maps to clip (-1, 1) and (width, height) to (1, -1), with the projection left
    // as identity.
    C.set_viewport(0, 0, width, height);
    C.projection.identity();
    C.modelView.identity();
    C.modelView.translate(-1, 1, 0);
    C.modelView.scale(2 / width, -2 / height, 1);
}
} // namespace

// ---- Falloff textures ----

TEST_F(TexturePixels, FalloffTexelsEqualTheIntensitiesByteForByte)
{
    const struct
    {
        const char* what;
        unsigned size;
        float p;
        FalloffRamp ramp;
        bool radial, grey;
    } cases[] = {
        {"repair line", 32, -1, repairLineRampCallback, false, false},
        {"repair circle", 64, -1, repairCircleRampCallback, true, false},
        {"spark", 32, 2, particleRampCallback, true, false},
        {"trail", 32, 2, trailRampCallback, false, false},
        {"grid glow", 256, 32, sawtoothRampCallback, true, true},
        {"linear", 16, 3, linearRampCallback, true, true},
        {"cos", 32, 1, cosRampCallback, false, true},
        {"exp", 32, 1, expRampCallback, true, false},
        {"below 0 and above 1", 32, 0, overshooting_ramp, true, true},
        {"sawtooth with p 0 (0 / 0 at the centre)", 32, 0, sawtoothRampCallback, false, true},
        {"cos with p at the edge (NaN everywhere)", 32, 16, cosRampCallback, true, false},
    };
    for(const auto& c : cases)
    {
        // Each case is built twice: as a texture here and as plain intensities below, with the
        // same size, p, ramp and shape.
        const ref_ptr<TextureObject> texture = createFalloffTextureRGBA(c.size, c.p, c.ramp, c.radial, c.grey);
        ASSERT_TRUE(texture.is_valid());
        EXPECT_EQ(texture->getTarget(), unsigned(GL_TEXTURE_2D));
        const std::vector<uint8_t> texels = read_texture(*texture, GL_RGBA, 4);
        const array<float> intensities = constructFalloffIntensities(c.size, c.p, c.ramp, c.radial);
        int mismatches = 0;
        for(uint32_t i = 0; i < intensities.size(); i++)
        {
            const uint8_t g = expected_byte(intensities[i]);
            // A grey texture repeats the intensity in every colour channel. Otherwise the colour
            // is white and only alpha carries the intensity.
            const uint8_t colour = c.grey ? g : 255;
            const uint8_t* texel = &texels[size_t(i) * 4];
            // Alpha always carries the intensity.
            if(texel[0] != colour || texel[1] != colour || texel[2] != colour || texel[3] != g)
                mismatches++;
        }
        EXPECT_EQ(mismatches, 0) << c.what;
    }
}

// ---- Images ----

namespace
{
// A scratch directory for image files, removed with its files.
class ImageFiles : public TexturePixels
{
protected:
    void TearDown() override
    {
        // Every path handed out by path_for is removed, including any whose save failed. Removing
        // a missing file only fails quietly.
        for(const std::string& path : written)
            std::remove(path.c_str());
        TexturePixels::TearDown();
    }

    // A surface of the format, filled row by row from bytes (tightly packed).
    static SDL_Surface* make_surface(int width, int height, Uint32 format, const std::vector<uint8_t>& bytes)
    {
        // SDL may pad each row, so the bytes are copied row by row, advancing by surface->pitch.
        // bytes must hold height x width x bytes-per-pixel bytes.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 0, format);
        const int row = width * SDL_BYTESPERPIXEL(format);
        for(int y = 0; y < height; y++)
            memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, &bytes[size_t(y) * row], row);
        return surface;
    }

    std::string path_for(const char* name)
    {
        written.push_back(::testing::TempDir() + "/orvane_texture_" + name);
        return written.back();
    }

    std::string save_png(const char* name, SDL_Surface* surface)
    {
        // Takes ownership of the surface, freeing it once it is written. A failed save is reported
        // but the path is still returned.
        const std::string path = path_for(name);
        EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(surface);
        return path;
    }

    std::string save_bmp(const char* name, SDL_Surface* surface)
    {
        const std::string path = path_for(name);
        EXPECT_EQ(SDL_SaveBMP(surface, path.c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(surface);
        return path;
    }

    std::vector<std::string> written;
    TextureManager textures;
};
} // namespace

TEST_F(ImageFiles, AnOddWidthRgbImageUploadsAsRgbWithoutSkewedRows)
{
    // 3 x 2 RGB is 9 bytes a row, not a multiple of 4. Any padding assumed on upload or readback
    // would shift the second row.
    const std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 11, 21, 31, 41, 51, 61, 71, 81, 91};
    const std::string path = save_png("rgb.png", make_surface(3, 2, SDL_PIXELFORMAT_RGB24, rgb));
    const ref_ptr<TextureObject> texture = textures.loadTexture(path.c_str());
    ASSERT_TRUE(texture.is_valid());
    EXPECT_EQ(texture->getFormat(), unsigned(GL_RGB));
    // A rectangle texture is expected for this image, not the 2D target the next test expects for
    // its 2 x 2 images.
    EXPECT_EQ(texture->getTarget(), unsigned(GL_TEXTURE_RECTANGLE));
    EXPECT_EQ(read_texture(*texture, GL_RGB, 3), rgb);
}

TEST_F(ImageFiles, ThirtyTwoBitImagesUploadInRedGreenBlueAlphaOrder)
{
    // Red opaque, green at half alpha, blue at quarter alpha, and a colour with alpha 0. The last
    // checks that colour survives zero alpha.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 64, 1, 2, 3, 0};
    // A PNG with alpha decodes as r, g, b, a bytes (SDL's ABGR8888 here).
    const std::string png = save_png("rgba.png", make_surface(2, 2, SDL_PIXELFORMAT_RGBA32, rgba));
    // A 32-bit BMP with an alpha mask decodes as packed ARGB8888 values.
    std::vector<uint8_t> argb;
    for(size_t i = 0; i < rgba.size(); i += 4)
    {
        // Packs each pixel as alpha, red, green, blue from the high byte down.
        const uint32_t v = uint32_t(rgba[i + 3]) << 24 | rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2];
        // Written low byte first, the memory order of a packed 32-bit value on a little-endian
        // host.
        for(int b = 0; b < 4; b++)
            argb.push_back(uint8_t(v >> (8 * b)));
    }
    const std::string bmp = save_bmp("argb.bmp", make_surface(2, 2, SDL_PIXELFORMAT_ARGB8888, argb));
    // Both files must produce the same texels despite their different source layouts.
    for(const std::string& path : {png, bmp})
    {
        const ref_ptr<TextureObject> texture = textures.loadTexture(path.c_str());
        ASSERT_TRUE(texture.is_valid()) << path;
        EXPECT_EQ(texture->getFormat(), unsigned(GL_RGBA));
        EXPECT_EQ(texture->getTarget(), unsigned(GL_TEXTURE_2D));
        EXPECT_EQ(read_texture(*texture, GL_RGBA, 4), rgba) << path;
    }
}

TEST_F(ImageFiles, OtherLayoutsAndUndecodableFilesGiveNoTextureAndSayWhy)
{
    ORVANE_LOG_ENABLE("vantel");
    // Captures only the lines logged while it exists, so the counts below start at zero.
    log_lines log;
    SDL_Surface* indexed = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 8, SDL_PIXELFORMAT_INDEX8);
    const std::string paletted = save_bmp("indexed.bmp", indexed);
    const std::string garbage = path_for("garbage.png");
    FILE* file = std::fopen(garbage.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("\x89PNG but not really", file);
    std::fclose(file);

    EXPECT_TRUE(textures.loadTexture(paletted.c_str()).is_null());
    // A paletted image is refused with two lines: one naming the file, its size and format, and
    // one naming the format.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("Image load \"" + paletted + "\" 4 x 4 fmt = "), std::string::npos)
        << log.lines[0];
    EXPECT_NE(log.lines[1].find("INDEX8"), std::string::npos) << log.lines[1];

    EXPECT_TRUE(textures.loadTexture(garbage.c_str()).is_null());
    ASSERT_EQ(log.lines.size(), 3u);
    // An undecodable file adds one more line.
    EXPECT_NE(log.lines[2].find("not loaded"), std::string::npos) << log.lines[2];
}

// ---- Render surfaces ----

namespace
{
// Left half red, right half blue, a green square at the top-left corner:
// drawn in canvas units (y down) on a surface of width x height.
void draw_pattern(canvas& C, float width, float height)
{
    load_target_view(C, width, height);
    C.colorf(1, 0, 0, 1);
    fill_rect(C, 0, 0, width / 2, height);
    C.colorf(0, 0, 1, 1);
    fill_rect(C, width / 2, 0, width / 2, height);
    C.colorf(0, 1, 0, 1);
    // Drawn last, so the green square covers the red in the top-left corner.
    fill_rect(C, 0, 0, 8, 8);
}

// The RGB texel at (column, row), rows counted from the bottom as GL does.
const uint8_t* texel(const std::vector<uint8_t>& texels, unsigned width, unsigned column, unsigned row)
{
    // Indexes the tightly packed rows that read_texture returns, 3 bytes a texel.
    return &texels[(size_t(row) * width + column) * 3];
}

bool is_colour(const uint8_t* p, int r, int g, int b)
{
    return p[0] == r && p[1] == g && p[2] == b;
}
} // namespace

TEST_F(TexturePixels, DrawingIntoASurfaceLandsInItsTextureWithTheTopRowLast)
{
    // A 64 x 64 and a 100 x 60 surface are both checked.
    for(const auto& size : {std::pair{64u, 64u}, std::pair{100u, 60u}})
    {
        const unsigned w = size.first, h = size.second;
        ref_ptr<RenderSurface> surface = new(__FILE__, __LINE__) RenderSurface(w, h, GL_RGB, true, false);
        ASSERT_TRUE(surface->isValid()) << w << " x " << h;
        surface->activate();
        C.color(ColorI(0, 0, 0, 255));
        C.clear();
        draw_pattern(C, float(w), float(h));
        surface->deactivate();

        const std::vector<uint8_t> texels = read_texture(*surface->getTexture(), GL_RGB, 3);
        // Texture rows count from the bottom, so canvas row 2 near the top is texel row h - 3.
        EXPECT_TRUE(is_colour(texel(texels, w, 2, h - 3), 0, 255, 0)) << "green at the canvas's top-left";
        EXPECT_TRUE(is_colour(texel(texels, w, 2, 2), 255, 0, 0)) << "red at the bottom-left";
        EXPECT_TRUE(is_colour(texel(texels, w, w - 3, h / 2), 0, 0, 255)) << "blue on the right";
        // Columns w / 2 - 1 and w / 2 lie on either side of the boundary, which for 100 wide is 49
        // and 50.
        EXPECT_TRUE(is_colour(texel(texels, w, w / 2 - 1, 0), 255, 0, 0));
        EXPECT_TRUE(is_colour(texel(texels, w, w / 2, 0), 0, 0, 255)) << "the halves meet in the middle";
    }
    const rgba_image& image = read_frame();
    // Drawing went only into the surfaces, so the window holds no ink.
    EXPECT_EQ(count_ink(image), 0) << "nothing reached the window";
}

TEST_F(TexturePixels, ASurfaceTextureStretchedOntoTheWindowShowsTheSceneUprightWhenFlipped)
{
    ref_ptr<RenderSurface> surface = new(__FILE__, __LINE__) RenderSurface(64, 64, GL_RGB, false, false);
    ASSERT_TRUE(surface->isValid());
    surface->activate();
    C.color(ColorI(0, 0, 0, 255));
    C.clear();
    draw_pattern(C, 64, 64);
    surface->deactivate();

    // 64 x 64 texels onto 256 x 256 pixels at (100, 100).
    load_pixel_view(C);
    C.colorf(1, 1, 1, 1);
    // The four corners cover 100 to 356 on each axis. The vertical flip turns the bottom-up
    // texture rows upright.
    C.draw_bitmap_stretch_SR(surface->getTexture(), vec2(100, 100), vec2(356, 100), vec2(100, 356),
                             vec2(356, 356), Rect(0, 0, 1, 1), 0, BitmapFlipVertical, GFXTextureFilterLinear,
                             false);
    const rgba_image& image = read_frame();
    // Each texel covers 4 x 4 pixels, so the 8-texel green square spans pixels 100 to 131. The
    // samples sit away from every colour edge, where linear filtering would blend.
    const uint8_t* top_left = image.at(110, 110);
    const uint8_t* bottom_left = image.at(110, 340);
    const uint8_t* right = image.at(340, 228);
    EXPECT_TRUE(top_left[1] == 255 && top_left[0] == 0) << "green square at the top-left";
    EXPECT_TRUE(bottom_left[0] == 255 && bottom_left[1] == 0);
    EXPECT_TRUE(right[2] == 255 && right[0] == 0);
    const ink_box ink = find_ink(image);
    EXPECT_EQ(ink.min_x, 100);
    EXPECT_EQ(ink.min_y, 100);
    // 256 pixels from 100, so the last inked pixel is 355 on each axis.
    EXPECT_EQ(ink.max_x, 355);
    EXPECT_EQ(ink.max_y, 355);
}
