#pragma once
// Where a line of stroke-font text should leave ink, from the glyph data
// alone: the x range its strokes cover, in canvas units, for text drawn at x
// with glyph height size (the running float advances, as drawing places
// glyphs). What pixel checks of text compare the screen with.

#include "lumarc/stroke_font.h"

#include <algorithm>

namespace orvane::test
{

inline void stroke_extent(float x, int size, const char* text, float& low, float& high)
{
    low = 1e9f;
    high = -1e9f;
    float offset = 0;
    for(const char* p = text; *p; p++)
    {
        const StrokeFont::Char& glyph = StrokeFont::getFont().ch[static_cast<unsigned char>(*p) & 127];
        for(int s = 0; s < glyph.num_strokes; s++)
            for(int i = 0; i < glyph.stroke[s].num_coords; i++)
            {
                low = std::min(low, x + (offset + glyph.stroke[s].coord[i].x) * size / 120.0f);
                high = std::max(high, x + (offset + glyph.stroke[s].coord[i].x) * size / 120.0f);
            }
        offset += glyph.right;
    }
}

} // namespace orvane::test
