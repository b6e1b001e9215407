/*
 * Keeps four coloured text lines, newest at index 0, and shifts them down one place when a line is
 * added or when the idle timer runs out. render wraps each line to the canvas width between the
 * margins and counts back from the newest line to decide how many lines fit in max_rows. It then
 * draws those lines oldest first, so the newest ends up lowest. It returns the row count, which
 * the in-game screen uses to place its chat line.
 */
#include "ui/game_message_area.h"

#include "game/client_screens.h"
#include "core/array.h"
#include "lumarc/canvas.h"
#include "vantel/text_wrap.h"
#include "vantel/ui_globals.h"
#include "vantel/user_interface.h"

#include <cstdio>
#include <cstring>

namespace orvane
{

Color GameMessageArea::messageColor(uint32_t index)
{
    static const Color colors[MessageColorCount] = {
        Color(1, 1, 1), Color(1, 0, 0), Color(0, 1, 0),      Color(0, 0, 1),
        Color(0, 1, 1), Color(1, 1, 0), Color(0.6f, 1, 0.8f),
    };
    return index < MessageColorCount ? colors[index] : Color(1, 1, 1);
}

void GameMessageArea::push(const Color& color, const char* text)
{
    for(uint32_t i = line_count - 1; i > 0; i--)
    {
        snprintf(mMessage[i], line_size, "%s", mMessage[i - 1]);
        mMessageColor[i] = mMessageColor[i - 1];
    }
    snprintf(mMessage[0], line_size, "%s", text);
    mMessageColor[0] = color;
}

void GameMessageArea::add(const Color& color, const char* text)
{
    push(color, text);
    mMessageTimer = shift_ms;
}

void GameMessageArea::idle(uint32_t ms)
{
    // If ms equals the time left, the timer reaches 0 and the lines shift on the next call. For
    // example, 100 left and ms 150 shifts now and restarts at 2500, dropping the 50 ms overrun.
    if(ms > mMessageTimer)
    {
        push(Color(1, 1, 1), "");
        mMessageTimer = shift_ms;
    }
    else
        mMessageTimer -= ms;
}

uint32_t GameMessageArea::render() const
{
    UIGlobals& ui = UIGlobals::get();
    const float width = float(ui.canvasWidth - 2 * ui.horizontalMargin);
    array<TextRow> rows[line_count];
    // From the newest line back, while the rows fit; the newest always.
    uint32_t oldestShown = 0;
    uint32_t taken = 0;
    for(uint32_t i = 0; i < line_count; i++)
    {
        wrapText(glyph_height, width, mMessage[i], rows[i]);
        // The i > 0 test keeps the newest line even past max_rows. For example, lines wrapping to
        // 3, 3 and 3 rows give 3, then 6, then 9 > 8: the loop stops with oldestShown 1.
        if(i > 0 && taken + rows[i].size() > max_rows)
            break;
        taken += rows[i].size();
        oldestShown = i;
    }
    int32_t y = ui.verticalMargin;
    for(int32_t i = int32_t(oldestShown); i >= 0; i--)
    {
        ui.C.color(mMessageColor[i], 1);
        for(uint32_t r = 0; r < rows[i].size(); r++)
        {
            char row[line_size];
            // A row is part of a line of at most line_size - 1 characters, so the terminator fits.
            memcpy(row, mMessage[i] + rows[i][r].start, rows[i][r].length);
            row[rows[i][r].length] = 0;
            UserInterface::drawString(ui.horizontalMargin, y, glyph_height, row);
            y += line_spacing;
        }
    }
    return taken;
}

} // namespace orvane
