// The stroke font drawn through the canvas on a real context: acceptance
// check 4 (a line of text inks as wide as its computed width and stays in
// its rows) and glyph placement.
//
// The text layout here is that of the interface's drawString and
// getStringWidth, written out in the test until the interface
// exists: translate to (x, y + size), scale by (size/120, -size/120), draw
// each glyph at the running float offset; the width is the sum of the
// integer stroke widths times size / 120, truncated.
#include "lumarc/stroke_font.h"

#include "tests/lumarc/gl_test_rig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;
using namespace orvane::test;

namespace
{
void draw_string(canvas& C, int x, int y, int size, const char* text)
{
    C.modelView.push();
    C.modelView.translate(float(x), float(y + size), 0);
    C.modelView.scale(size / 120.0f, -size / 120.0f, 1);
    float offset = 0;
    for(const char* p = text; *p; p++)
        offset += StrokeFont::strokeCharacter(C, *p, offset);
    C.modelView.pop();
}

unsigned string_width(int size, const char* text)
{
    int sum = 0;
    for(const char* p = text; *p; p++)
        sum += StrokeFont::strokeWidth(*p);
    return static_cast<unsigned>(float(sum) * float(size) / 120.0f);
}

// The x range of the ink a text's strokes cover, in canvas units, from the
// glyph data: what the pixels should show.
void stroke_extent(int x, int size, const char* text, float& low, float& high)
{
    low = 1e9f;
    high = -1e9f;
    float offset = 0;
    for(const char* p = text; *p; p++)
    {
        const StrokeFont::Char& glyph = StrokeFont::getFont().ch[static_cast<unsigned char>(*p)];
        for(int s = 0; s < glyph.num_strokes; s++)
            for(int i = 0; i < glyph.stroke[s].num_coords; i++)
            {
                low = std::min(low, x + (offset + glyph.stroke[s].coord[i].x) * size / 120.0f);
                high = std::max(high, x + (offset + glyph.stroke[s].coord[i].x) * size / 120.0f);
            }
        offset += glyph.right;
    }
}

class StrokeFontPixels : public gl_pixel_test
{
protected:
    // clear() uses the canvas colour: black, then white ink.
    void clear_to_black()
    {
        C.colorf(0, 0, 0, 1);
        C.clear();
        C.colorf(1, 1, 1, 1);
    }
};
} // namespace

TEST_F(StrokeFontPixels, ALineOfTextInksItsComputedWidthAndStaysInItsRows)
{
    // Check 4 of the acceptance list.
    const char* text = "The quick brown fox 0123";
    const int x = 40, y = 200, size = 20;
    load_screen_view(C);
    C.colorf(1, 1, 1, 1);
    draw_string(C, x, y, size, text);
    EXPECT_EQ(C.modelView.size(), 1u) << "drawing leaves the stack as it found it";

    const rgba_image& image = read_frame();
    const ink_box ink = find_ink(image);
    ASSERT_FALSE(ink.empty);
    // The extent is the distance between the outermost inked columns. The
    // computed width sums truncated glyph widths, so for these 24 glyphs it
    // runs about 2 px short of the float advances the drawing uses (287
    // against 290.2), while the side bearings of 'T' and '3' take about
    // 1.3 px off the ink (288.9 units from the first stroke to the last).
    const int width = static_cast<int>(string_width(size, text));
    EXPECT_NEAR(ink.max_x - ink.min_x, width, 2) << "ink from x " << ink.min_x << " to " << ink.max_x;
    float low, high;
    stroke_extent(x, size, text, low, high);
    EXPECT_NEAR(ink.min_x, low, 1);
    EXPECT_NEAR(ink.max_x, high, 1);
    EXPECT_GE(ink.min_y, y - 1);
    EXPECT_LE(ink.max_y, y + 1.28 * size + 1);
}

TEST_F(StrokeFontPixels, CapitalsReachTheTopOfTheCellAndDescendersGoBelowTheBaseline)
{
    const int size = 120; // one font unit per pixel
    const int y = 100;
    load_screen_view(C);
    C.colorf(1, 1, 1, 1);
    draw_string(C, 100, y, size, "H");
    const ink_box capital = find_ink(read_frame());
    // 'H' is 100 units high, standing on the baseline at y + size.
    EXPECT_NEAR(capital.max_y, y + size - 1, 1);
    EXPECT_NEAR(capital.min_y, y + size - 100, 1);

    clear_to_black();
    draw_string(C, 100, y, size, "p");
    const ink_box descender = find_ink(read_frame());
    EXPECT_GT(descender.max_y, y + size + 20) << "'p' descends below the baseline";
    EXPECT_LE(descender.max_y, y + size + 34);
}

TEST_F(StrokeFontPixels, GlyphInkMatchesItsStrokesExtent)
{
    // Every printable glyph at one unit per pixel: its ink spans the x range
    // of its own coordinates, within 2 px (GL leaves out the last pixel of a
    // line that ends before the pixel centre is crossed).
    load_screen_view(C);
    C.colorf(1, 1, 1, 1);
    for(int c = 33; c < 127; c++)
    {
        const StrokeFont::Char& glyph = StrokeFont::getFont().ch[c];
        float low = 1e9f, high = -1e9f;
        for(int s = 0; s < glyph.num_strokes; s++)
            for(int i = 0; i < glyph.stroke[s].num_coords; i++)
            {
                low = std::min(low, glyph.stroke[s].coord[i].x);
                high = std::max(high, glyph.stroke[s].coord[i].x);
            }
        clear_to_black();
        const char text[2] = {char(c), 0};
        draw_string(C, 300, 200, 120, text);
        const ink_box ink = find_ink(read_frame());
        ASSERT_FALSE(ink.empty) << c;
        EXPECT_NEAR(ink.min_x, 300 + low, 2) << "character " << c;
        EXPECT_NEAR(ink.max_x, 300 + high, 2) << "character " << c;
    }
}
