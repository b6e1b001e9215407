/*
 * Draws single stroke-font glyphs and reports their advances by indexing the font table through
 * lookup, which rejects codes outside 0 to num_chars - 1.
 */
#include "lumarc/stroke_font.h"

#include "lumarc/canvas.h"

namespace orvane
{

namespace
{
const StrokeFont::Char* lookup(int c)
{
    const StrokeFont::Font& font = StrokeFont::getFont();
    if(c < 0 || c >= font.num_chars)
        return nullptr;
    return &font.ch[c];
}
} // namespace

float StrokeFont::strokeCharacter(canvas& target, int c, float x)
{
    const Char* glyph = lookup(c);
    if(!glyph)
        return 0;
    for(int32_t s = 0; s < glyph->num_strokes; s++)
    {
        const Stroke& stroke = glyph->stroke[s];
        // A segment needs two coordinates, so shorter strokes draw nothing.
        if(stroke.num_coords < 2)
            continue;
        // Only x is shifted: each glyph starts at the running advance on the same baseline.
        vec2 previous(stroke.coord[0].x + x, stroke.coord[0].y);
        for(int32_t i = 1; i < stroke.num_coords; i++)
        {
            const vec2 next(stroke.coord[i].x + x, stroke.coord[i].y);
            target.draw_line(previous, next);
            previous = next;
        }
    }
    return glyph->right;
}

int StrokeFont::strokeWidth(int c)
{
    const Char* glyph = lookup(c);
    return glyph ? static_cast<int>(glyph->right) : 0;
}

} // namespace orvane
