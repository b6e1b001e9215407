#pragma once
// Reading the screens' text back from a window's pixels: the window is
// 1600 x 1200, two pixels per canvas unit; text is white stroke ink, checked
// against where the stroke font puts it (stroke_extent).

#include "tests/harness/program_harness.h"
#include "tests/lumarc/stroke_ink.h"
#include "vantel/user_interface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace ui_test
{

using orvane::test::ink_box;
using orvane::test::rgba_image;

constexpr int pixels_per_unit = 2;

// The ink of the columns left..right and rows top..bottom (window pixels)
// of a frame: the pixels is_ink picks.
template <typename Pick>
ink_box ink_where(const rgba_image& frame, int left, int right, int top, int bottom, Pick is_ink)
{
    ink_box box;
    for(int y = std::max(top, 0); y <= bottom && y < frame.height; y++)
        for(int x = std::max(left, 0); x <= right && x < frame.width; x++)
            if(is_ink(frame.at(x, y)))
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

// The white ink (text; the bar is blue) there: pixels whose red is above
// threshold.
inline ink_box ink_in(const rgba_image& frame, int left, int right, int top, int bottom, int threshold = 64)
{
    return ink_where(frame, left, right, top, bottom, [&](const uint8_t* p) { return p[0] > threshold; });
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

// ---- Menus -------------------------------------------------------------------

// The menus' selection bar and their text: white ink.
constexpr orvane::test::rgb bar_blue{0, 0, 102};
constexpr int white_ink = 200;

// The canvas y of row `row` of a menu of `count` items (at most 7 shown).
inline int rowY(int count, int row)
{
    return (600 - count * 45) / 2 + row * 45;
}

// The selection bar lies on that row: dark blue left of any text.
inline bool barOn(const rgba_image& frame, int y)
{
    return orvane::test::pixel_is(frame, 10, (y + 10) * pixels_per_unit, bar_blue, 12);
}

// Text drawn centred at canvas y (glyph height size) reads as text.
inline ::testing::AssertionResult shows(const rgba_image& frame, int y, int size, const char* text)
{
    return spans(cell_ink(frame, y, size, white_ink), centred(size, text));
}

// A menu's title reads as text.
inline ::testing::AssertionResult titleShows(const rgba_image& frame, const char* text)
{
    return spans(title_ink(frame, white_ink), centred(30, text));
}

// The instructions' title at (3, 3), height 25, left of the page number
// and above the rule at y 31 (bright white: the game's messages behind are
// darkened).
inline ::testing::AssertionResult instructionsTitle(const rgba_image& frame, const char* title)
{
    const ink_box ink = ink_in(frame, 0, 640 * pixels_per_unit, 2 * pixels_per_unit, 30 * pixels_per_unit, white_ink);
    return spans(ink, at(3, 25, (std::string("INSTRUCTIONS - ") + title).c_str()));
}

// The brightest channel value of a window rectangle.
inline int brightest(const rgba_image& frame, int x, int y, int width, int height)
{
    int most = 0;
    for(int j = y; j < y + height; j++)
        for(int i = x; i < x + width; i++)
            for(int c = 0; c < 3; c++)
                most = std::max(most, int(frame.at(i, j)[c]));
    return most;
}

// ---- The in-game screen ------------------------------------------------------

// Pixels that differ between two frames in a window rectangle.
inline int changedPixels(const rgba_image& a, const rgba_image& b, int x, int y, int width, int height)
{
    int count = 0;
    for(int j = y; j < y + height; j++)
        for(int i = x; i < x + width; i++)
            count += memcmp(a.at(i, j), b.at(i, j), 3) != 0;
    return count;
}

// The energy bar's right end in window pixels: the last bar pixel (blue to
// cyan, no red) on a row through it; -1 without one.
inline int energyBarEnd(const rgba_image& frame)
{
    const int y = (600 - 15 - 4) * pixels_per_unit;
    int end = -1;
    for(int x = 15 * pixels_per_unit + 4; x < 400 * pixels_per_unit; x++)
    {
        const uint8_t* p = frame.at(x, y);
        if(p[0] < 60 && p[2] > 200)
            end = x;
    }
    return end;
}

// A pixel of the global chat colour (0.9, 0.9, 0.9): text drawn in it is
// 230 grey, which nothing else on the screen is.
inline bool isChatInk(const uint8_t* p)
{
    return std::abs(p[0] - 230) <= 2 && std::abs(p[1] - 230) <= 2 && std::abs(p[2] - 230) <= 2;
}

// A pixel of the team chat colour (0, 1, 0), where nothing brighter is
// drawn over it.
inline bool isTeamChatInk(const uint8_t* p)
{
    return p[1] > 180 && p[0] < 60 && p[2] < 60;
}

// The message-area row (0 to 3) whose chat-coloured ink spans text drawn at
// the left margin, glyph height 20; -1 when none does.
inline int messageRowWith(const rgba_image& frame, const char* text)
{
    float low, high;
    orvane::test::stroke_extent(15, 20, text, low, high);
    for(int row = 0; row < 4; row++)
    {
        const int top = (15 + 24 * row) * pixels_per_unit;
        int min_x = -1, max_x = -1;
        for(int y = top; y < top + 20 * pixels_per_unit; y++)
            for(int x = 0; x < 780 * pixels_per_unit; x++)
                if(isChatInk(frame.at(x, y)))
                {
                    min_x = min_x < 0 ? x : std::min(min_x, x);
                    max_x = std::max(max_x, x);
                }
        if(min_x >= 0 && std::abs(float(min_x) / pixels_per_unit - low) <= 1.5f &&
           std::abs(float(max_x) / pixels_per_unit - high) <= 1.5f)
            return row;
    }
    return -1;
}

// Samples across the scoreboard's panel (blue, the one team's colour) on a
// row through its middle.
inline int scoreboardBlue(const rgba_image& frame)
{
    int count = 0;
    for(int x = 200; x < 600; x += 4)
        count += frame.at(x, 620)[2] > 100 && frame.at(x, 620)[0] < 60;
    return count;
}

} // namespace ui_test
