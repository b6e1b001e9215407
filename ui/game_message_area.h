#pragma once
// GameMessageArea: the in-game screen's four lines of server messages and
// chat at the top left. A new line enters at the top of the list (line 0,
// the newest) and pushes the others one down; the oldest (line 3) is lost.
// Every 2500 ms without a new line the lines move one down the same way,
// with line 0 left empty, so a full area empties itself one line per 2.5 s
// and a line stays 2.5 to 10 s depending on how many follow it.
//
// Drawn oldest to newest, one under the other from the top margin, 24
// canvas units apart, glyph height 20; empty lines leave no gap. A line
// wider than the canvas between its margins wraps onto further rows
// (vantel/text_wrap.h), so it is read whole at any window size; the area
// draws at most max_rows rows, the oldest lines giving way first, though
// the newest line is always drawn whole.
//
// Also the message colours the server's calls name by number, and the two
// chat colours.
//
// Lifetime: a member of the in-game screen, for the whole run; only time and
// new lines clear it. Main thread only.

#include "core/color.h"

#include <cstdint>

namespace orvane
{

class GameMessageArea
{
public:
    static constexpr uint32_t line_count = 4;
    static constexpr uint32_t line_size = 2048;
    static constexpr uint32_t shift_ms = 2500;
    static constexpr int32_t line_spacing = 24;
    static constexpr int32_t glyph_height = 20;
    // The rows the area takes at most: four lines of two rows each, well
    // above the ship at the canvas centre.
    static constexpr uint32_t max_rows = 8;

    // The message colours by number; a number past the table is white.
    static Color messageColor(uint32_t index);

    // text becomes line 0 in colour (cut to line_size - 1 characters); the
    // timer restarts.
    void add(const Color& color, const char* text);
    // Counts ms down; when they exceed what is left, the lines move on.
    void idle(uint32_t ms);
    // At the heads-up margins of the UI globals in force; the rows drawn.
    uint32_t render() const;

    // Line 0 is the newest.
    const char* line(uint32_t index) const { return mMessage[index]; }
    const Color& lineColor(uint32_t index) const { return mMessageColor[index]; }
    uint32_t timeLeft() const { return mMessageTimer; }

private:
    // Lines 0..2 move to 1..3 and line 0 becomes color and text.
    void push(const Color& color, const char* text);

    Color mMessageColor[line_count] = {Color(1, 1, 1), Color(1, 1, 1), Color(1, 1, 1), Color(1, 1, 1)};
    char mMessage[line_count][line_size] = {};
    uint32_t mMessageTimer = 0;
};

} // namespace orvane
