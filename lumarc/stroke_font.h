#pragma once
// StrokeFont: the one built-in stroke font, "Roman".
//
// Glyphs are polylines in font units: the baseline at y = 0, y up, capitals
// 100 units high, the font's top at 119.048 and bottom at -33.3333, x to the
// right from the glyph's origin. The data (lumarc/stroke_font_roman.cpp) are
// GLUT's Roman stroke font, captured from freeglut by
// tools/stroke_font_capture; a glyph's centre is half its advance.
//
// Text layout (size scaling, the y flip, strings) belongs to the interface's
// text functions; this class draws one glyph and reports advances.

#include <cstdint>

namespace orvane
{

class canvas;

class StrokeFont
{
public:
    struct Coord
    {
        float x;
        float y;
    };
    struct Stroke
    {
        int32_t num_coords;
        const Coord* coord;
    };
    struct Char
    {
        int32_t num_strokes;
        const Stroke* stroke;
        float center; // the glyph's horizontal middle (half the advance)
        float right;  // the advance
    };
    struct Font
    {
        const char* name;
        int32_t num_chars; // 128
        const Char* ch;
        float top;
        float bottom;
    };

    // The font record, constant data compiled into the program.
    static const Font& getFont();

    // Draws character c with its origin moved x font units to the right, in
    // the canvas's current colour and model-view transform, one draw_line per
    // segment, and returns its advance. A code outside 0..127 (a signed char
    // above 127 arrives negative) draws nothing and returns 0.
    static float strokeCharacter(canvas& target, int c, float x);

    // The advance of c truncated toward zero; 0 for a code outside the table.
    static int strokeWidth(int c);
};

} // namespace orvane
