/*
 * Lays out strings in the stroke font. Drawing scales the canvas's model-view so that font units
 * become canvas units, and the width functions apply the same size / 120 ratio to the integer
 * advances.
 */
#include "lumarc/stroke_text.h"

#include "lumarc/canvas.h"
#include "lumarc/stroke_font.h"

namespace orvane
{

namespace
{
// Font units per canvas unit of glyph height.
constexpr float font_cell = 120.0f;
} // namespace

void drawStrokeText(canvas& C, int x, int y, int size, const char* text)
{
    C.modelView.push();
    C.modelView.translate(float(x), float(y + size), 0);
    C.modelView.scale(float(size) / font_cell, -float(size) / font_cell, 1);
    float offset = 0;
    for(const char* p = text; *p; p++)
        offset += StrokeFont::strokeCharacter(C, *p, offset);
    C.modelView.pop();
}

unsigned strokeTextWidth(int size, const char* text, unsigned n)
{
    int sum = 0;
    for(unsigned i = 0; text[i] && (n == 0 || i < n); i++)
        sum += StrokeFont::strokeWidth(text[i]);
    // Example: size 24 with advances summing 300 gives 300 * 24 / 120 = 60 canvas units; a
    // negative size makes width negative, returned as 0.
    const float width = float(sum) * float(size) / font_cell;
    return width > 0 ? static_cast<unsigned>(width) : 0;
}

float strokeCharWidth(int size, char c)
{
    return float(size) * float(StrokeFont::strokeWidth(c)) / font_cell;
}

} // namespace orvane
