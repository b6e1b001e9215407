// The stroke font: the metrics every text layout relies on, the table's
// shape, and strokeCharacter's segments against the GL recorder.
#include "lumarc/stroke_font.h"

#include "lumarc/canvas.h"
#include "tests/lumarc/gl_recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace orvane;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;

namespace
{
// Indexes the font table without a bounds check, so callers must pass a code from 0 to 127.
const StrokeFont::Char& glyph(int c)
{
    return StrokeFont::getFont().ch[c];
}
} // namespace

// ---- The table ----

TEST(StrokeFont, FontRecordIsRomanWith128Characters)
{
    const StrokeFont::Font& font = StrokeFont::getFont();
    EXPECT_STREQ(font.name, "Roman");
    EXPECT_EQ(font.num_chars, 128);
    // Exact float equality: the table must hold these values, not values that only round to them.
    EXPECT_EQ(font.top, 119.048f);
    EXPECT_EQ(font.bottom, -33.3333f);
}

TEST(StrokeFont, ThePartsMetricTable)
{
    // A space has no strokes but still has a full advance.
    EXPECT_EQ(glyph(' ').num_strokes, 0);
    EXPECT_EQ(glyph(' ').right, 104.762f);
    EXPECT_EQ(glyph('A').num_strokes, 3);
    EXPECT_EQ(glyph('A').right, 80.4905f);
    EXPECT_EQ(glyph('!').right, 26.6238f);
    EXPECT_EQ(glyph('m').right, 123.962f);
}

TEST(StrokeFont, ControlCodesHaveNoStrokesAndNoAdvance)
{
    // Codes 0 to 31 must have no strokes, a null stroke pointer and zero advance, so laying them
    // out neither draws nor moves.
    for(int c = 0; c < 32; c++)
    {
        EXPECT_EQ(glyph(c).num_strokes, 0) << c;
        EXPECT_EQ(glyph(c).stroke, nullptr) << c;
        EXPECT_EQ(glyph(c).right, 0.0f) << c;
    }
}

TEST(StrokeFont, PrintableCodesHaveOneToFourStrokes188InAll)
{
    int total = 0;
    // The loop starts at 33 because a space has no strokes, and it runs through 127 inclusive.
    for(int c = 33; c < 128; c++)
    {
        EXPECT_GE(glyph(c).num_strokes, 1) << c;
        EXPECT_LE(glyph(c).num_strokes, 4) << c;
        total += glyph(c).num_strokes;
    }
    EXPECT_EQ(total, 188);
}

TEST(StrokeFont, EveryStrokeIsAPolylineInsideTheFontsRows)
{
    const StrokeFont::Font& font = StrokeFont::getFont();
    // This covers all 128 codes. Glyphs with no strokes skip the inner loop.
    for(int c = 0; c < 128; c++)
        for(int s = 0; s < glyph(c).num_strokes; s++)
        {
            const StrokeFont::Stroke& stroke = glyph(c).stroke[s];
            // A polyline needs at least two coordinates to give one segment.
            EXPECT_GE(stroke.num_coords, 2) << c << " stroke " << s;
            for(int i = 0; i < stroke.num_coords; i++)
            {
                EXPECT_GE(stroke.coord[i].y, font.bottom) << c;
                EXPECT_LE(stroke.coord[i].y, font.top) << c;
            }
        }
}

TEST(StrokeFont, TheCentreIsHalfTheAdvance)
{
    // Compared exactly for every code, including codes with zero advance, where the centre must
    // also be 0.
    for(int c = 0; c < 128; c++)
        EXPECT_EQ(glyph(c).center, glyph(c).right / 2) << c;
}

TEST(StrokeFont, StrokeWidthTruncatesTheAdvance)
{
    // strokeWidth truncates the float advance toward zero, so 80.4905 gives 80. Control codes and
    // codes outside 0 to 127 give 0.
    EXPECT_EQ(StrokeFont::strokeWidth('A'), 80);
    EXPECT_EQ(StrokeFont::strokeWidth('!'), 26);
    EXPECT_EQ(StrokeFont::strokeWidth('m'), 123);
    EXPECT_EQ(StrokeFont::strokeWidth(' '), 104);
    EXPECT_EQ(StrokeFont::strokeWidth(10), 0);
    EXPECT_EQ(StrokeFont::strokeWidth(-1), 0);
    EXPECT_EQ(StrokeFont::strokeWidth(128), 0);
}

// ---- Drawing ----

class StrokeFontDrawing : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the recorder exists before the canvas and
    // outlives it.
    gl_recorder gl;
    canvas C;
};

TEST_F(StrokeFontDrawing, SpaceAndControlCodesDrawNothing)
{
    // The return value is the glyph's advance. The second argument is the x offset and does not
    // change the advance.
    EXPECT_EQ(StrokeFont::strokeCharacter(C, ' ', 5), 104.762f);
    EXPECT_EQ(StrokeFont::strokeCharacter(C, 10, 5), 0.0f);
    EXPECT_TRUE(gl.calls.empty());
}

TEST_F(StrokeFontDrawing, CodesOutsideTheTableDrawNothingAndAdvanceZero)
{
    EXPECT_EQ(StrokeFont::strokeCharacter(C, -1, 0), 0.0f);
    EXPECT_EQ(StrokeFont::strokeCharacter(C, 128, 0), 0.0f);
    // A signed char above 127 arrives negative.
    const signed char e_acute = static_cast<signed char>(0xE9);
    // 0xE9 as a signed char is negative, so it is rejected like -1 and not read past the table.
    EXPECT_EQ(StrokeFont::strokeCharacter(C, e_acute, 0), 0.0f);
    EXPECT_TRUE(gl.calls.empty());
}

TEST_F(StrokeFontDrawing, EverySegmentIsItsOwnLineAtTheOffset)
{
    for(int c = 33; c < 128; c++)
    {
        gl.clear();
        const float x = 17.5f;
        // The advance returned is the table's right value for each offset.
        EXPECT_EQ(StrokeFont::strokeCharacter(C, c, x), glyph(c).right);

        // The expected segments, from the table.
        std::vector<vec2> expected;
        for(int s = 0; s < glyph(c).num_strokes; s++)
        {
            const StrokeFont::Stroke& stroke = glyph(c).stroke[s];
            // Consecutive coordinates form one segment each, so a stroke of n coordinates gives n
            // - 1 segments and 2(n - 1) vertices. Only x is shifted by the offset.
            for(int i = 1; i < stroke.num_coords; i++)
            {
                expected.push_back(vec2(stroke.coord[i - 1].x + x, stroke.coord[i - 1].y));
                expected.push_back(vec2(stroke.coord[i].x + x, stroke.coord[i].y));
            }
        }
        const uint64_t segments = expected.size() / 2;
        // Each segment has its own glBegin/glEnd pair rather than one pair per stroke.
        EXPECT_EQ(gl.count(gl_entry::glBegin), segments) << c;
        EXPECT_EQ(gl.count(gl_entry::glEnd), segments) << c;
        for(const auto& begin : gl.of(gl_entry::glBegin))
            EXPECT_EQ(begin.args[0], GL_LINES);
        // The vertex order must match the table's order, not just the set of vertices.
        EXPECT_EQ(gl.vertices(), expected) << c;
    }
}

TEST_F(StrokeFontDrawing, ALineOfHudTextCostsOneBeginEndPairPerSegment)
{
    // The cost of stroked text: about 40 characters give several hundred
    // pairs (342 for this line), each with its own draw_prepare.
    const char* text = "Score 12  Flags 3/5  Time 04:59  Ping 48";
    uint64_t segments = 0;
    float x = 0;
    for(const char* p = text; *p; p++)
    {
        for(int s = 0; s < glyph(*p).num_strokes; s++)
            segments += glyph(*p).stroke[s].num_coords - 1;
        // Advances are summed so each glyph is drawn where a line of text would place it.
        x += StrokeFont::strokeCharacter(C, *p, x);
    }
    EXPECT_EQ(gl.count(gl_entry::glBegin), segments);
    EXPECT_EQ(segments, 342u);
    // Two vertices per segment and nothing else is passed to glVertex2f.
    EXPECT_EQ(gl.count(gl_entry::glVertex2f), 2 * segments);
}
