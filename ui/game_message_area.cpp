#include "ui/game_message_area.h"

#include "game/client_screens.h"
#include "lumarc/canvas.h"
#include "vantel/ui_globals.h"
#include "vantel/user_interface.h"

#include <cstdio>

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
    if(ms > mMessageTimer)
    {
        push(Color(1, 1, 1), "");
        mMessageTimer = shift_ms;
    }
    else
        mMessageTimer -= ms;
}

void GameMessageArea::render() const
{
    UIGlobals& ui = UIGlobals::get();
    ui.C.colorf(1, 1, 1, 1);
    int32_t y = ui.verticalMargin;
    for(int32_t i = line_count - 1; i >= 0; i--)
    {
        if(!mMessage[i][0])
            continue;
        ui.C.color(mMessageColor[i], 1);
        UserInterface::drawString(ui.horizontalMargin, y, glyph_height, mMessage[i]);
        y += line_spacing;
    }
}

} // namespace orvane
