// The stroke font drawn through the canvas on a real context, laid out as
// the screens lay out text (drawStrokeText, the interface's drawString):
// acceptance check 4 (a line of text inks as wide as its computed width and
// stays in its rows) and glyph placement.
#include "lumarc/stroke_font.h"
#include "lumarc/stroke_text.h"

#include "tests/lumarc/gl_test_rig.h"
#include "tests/lumarc/stroke_ink.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;
using namespace orvane::test;

namespace
{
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
    drawStrokeText(C, x, y, size, text);
    EXPECT_EQ(C.modelView.size(), 1u) << "drawing leaves the stack as it found it";

    const rgba_image& image = read_frame();
    const ink_box ink = find_ink(image);
    ASSERT_FALSE(ink.empty);
    // The extent is the distance between the outermost inked columns. The
    // computed width sums truncated glyph widths, so for these 24 glyphs it
    // runs about 2 px short of the float advances the drawing uses (287
    // against 290.2), while the side bearings of 'T' and '3' take about
    // 1.3 px off the ink (288.9 units from the first stroke to the last).
    const int width = static_cast<int>(strokeTextWidth(size, text));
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
    drawStrokeText(C, 100, y, size, "H");
    const ink_box capital = find_ink(read_frame());
    // 'H' is 100 units high, standing on the baseline at y + size.
    EXPECT_NEAR(capital.max_y, y + size - 1, 1);
    EXPECT_NEAR(capital.min_y, y + size - 100, 1);

    clear_to_black();
    drawStrokeText(C, 100, y, size, "p");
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
        drawStrokeText(C, 300, 200, 120, text);
        const ink_box ink = find_ink(read_frame());
        ASSERT_FALSE(ink.empty) << c;
        EXPECT_NEAR(ink.min_x, 300 + low, 2) << "character " << c;
        EXPECT_NEAR(ink.max_x, 300 + high, 2) << "character " << c;
    }
}
