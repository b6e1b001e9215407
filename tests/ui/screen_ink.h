#pragma once
// Reading the screens' text back from a window's pixels: the window is
// 1600 x 1200, two pixels per canvas unit; text is white stroke ink, checked
// against where the stroke font puts it (stroke_extent).

#include "tests/harness/program_harness.h"
#include "tests/lumarc/stroke_ink.h"
#include "vantel/user_interface.h"

#include <algorithm>
#include <cmath>

namespace ui_test
{

using orvane::test::ink_box;
using orvane::test::rgba_image;

constexpr int pixels_per_unit = 2;

// The white ink (text; the bar is blue) of the columns left..right and rows
// top..bottom (window pixels) of a frame: pixels whose red is above
// threshold.
inline ink_box ink_in(const rgba_image& frame, int left, int right, int top, int bottom, int threshold = 64)
{
    ink_box box;
    for(int y = top; y <= bottom && y < frame.height; y++)
        for(int x = left; x <= right && x < frame.width; x++)
            if(frame.at(x, y)[0] > threshold)
            {
                if(box.empty)
                    box = {false, x, y, x, y};
                box.min_x = std::min(box.min_x, x);
                box.max_x = std::max(box.max_x, x);
                box.min_y = std::min(box.min_y, y);
                box.max_y = std::max(box.max_y, y);
            }
    return box;
}

// The same across the whole width.
inline ink_box band_ink(const rgba_image& frame, int top, int bottom, int threshold = 64)
{
    return ink_in(frame, 0, frame.width - 1, top, bottom, threshold);
}

// The rows of a text cell at canvas y with glyph height size, with room for
// descenders.
inline ink_box cell_ink(const rgba_image& frame, int y, int size, int threshold = 64)
{
    return band_ink(frame, (y - 2) * pixels_per_unit, (y + size * 13 / 10 + 2) * pixels_per_unit, threshold);
}

// The bright pixels (any channel above 160) of a window rectangle.
inline int bright_pixels(const rgba_image& frame, int x, int y, int width, int height)
{
    int count = 0;
    for(int j = y; j < y + height; j++)
        for(int i = x; i < x + width; i++)
        {
            const uint8_t* p = frame.at(i, j);
            count += p[0] > 160 || p[1] > 160 || p[2] > 160;
        }
    return count;
}

// A menu's title (at the top margin 15, glyph height 30, capitals only);
// the subtitle starts 35 units lower.
inline ink_box title_ink(const rgba_image& frame, int threshold = 64)
{
    return band_ink(frame, 13 * pixels_per_unit, 48 * pixels_per_unit, threshold);
}

// Where text's strokes reach on the canvas, drawn at x or centred.
struct Span
{
    float low, high;
};
inline Span at(int x, int size, const char* text)
{
    Span span;
    orvane::test::stroke_extent(float(x), size, text, span.low, span.high);
    return span;
}
inline int centredX(int size, const char* text)
{
    return (800 - int(orvane::UserInterface::getStringWidth(size, text))) / 2;
}
inline Span centred(int size, const char* text)
{
    return at(centredX(size, text), size, text);
}

// Ink edges in canvas units match the strokes' within a unit (two pixels).
inline ::testing::AssertionResult spans(const ink_box& ink, Span expected)
{
    const float low = float(ink.min_x) / pixels_per_unit;
    const float high = float(ink.max_x) / pixels_per_unit;
    if(!ink.empty && std::abs(low - expected.low) <= 1 && std::abs(high - expected.high) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink from " << low << " to " << high << ", strokes from " << expected.low
                                         << " to " << expected.high << (ink.empty ? " (no ink)" : "");
}

} // namespace ui_test
