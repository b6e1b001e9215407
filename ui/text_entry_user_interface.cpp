#include "ui/text_entry_user_interface.h"

#include "lumarc/canvas.h"
#include "vantel/key_codes.h"
#include "vantel/text_wrap.h"
#include "vantel/ui_globals.h"

#include <cmath>

namespace orvane
{

namespace
{
constexpr int prompt_size = 20;
constexpr int line_size = 30;
// The line sits this far below the prompt.
constexpr int line_gap = 45;

bool printable(unsigned key)
{
    return key >= 32 && key <= 126;
}
} // namespace

TextEntryUserInterface::TextEntryUserInterface(const char* prompt_, bool masked_, bool clearOnActivate_)
    : prompt(prompt_), masked(masked_), clearOnActivate(clearOnActivate_)
{
}

void TextEntryUserInterface::setText(const char* text)
{
    count = 0;
    while(count < max_length && text[count])
    {
        line[count] = text[count];
        count++;
    }
    line[count] = 0;
}

void TextEntryUserInterface::onActivate()
{
    if(clearOnActivate)
        setText("");
}

void TextEntryUserInterface::idle(unsigned ms)
{
    if(!blinkTimer.update(ms))
        return;
    blinkTimer.reset(blink_period);
    cursorVisible = !cursorVisible;
}

void TextEntryUserInterface::onKeyDown(unsigned key)
{
    switch(key)
    {
    case key_backspace:
    case key_delete:
        if(count > 0)
            line[--count] = 0;
        return;
    case key_return:
        onAccept(line);
        return;
    case key_escape:
        onEscape();
        return;
    }
    if(!printable(key) || count >= max_typed)
        return;
    line[count++] = char(key);
    line[count] = 0;
}

void TextEntryUserInterface::onKeyRepeat(unsigned key)
{
    if(key != key_return && key != key_escape)
        onKeyDown(key);
}

// Only setText brings in bytes that typing refuses (a name given at
// start-up): each shows as "X", as the server makes it in the player's name.
void TextEntryUserInterface::shownLine(char (&shown)[max_length + 1]) const
{
    for(uint32_t i = 0; i < count; i++)
        shown[i] = masked ? '*' : printable(static_cast<unsigned char>(line[i])) ? line[i] : 'X';
    shown[count] = 0;
}

void TextEntryUserInterface::render()
{
    const UIGlobals& ui = UIGlobals::get();
    ui.C.colorf(1, 1, 1, 1);
    const int promptY = ui.canvasHeight / 2 - 20;
    drawCenteredString(promptY, prompt_size, prompt);

    char shown[max_length + 1];
    shownLine(shown);
    const int lineY = promptY + line_gap;
    drawCenteredString(lineY, line_size, shown);
    if(!cursorVisible)
        return;
    // Centred by the summed whole-unit widths, as the line itself is; the
    // cursor then goes where the drawn line ends, which is further right.
    const int width = int(getStringWidth(line_size, shown));
    const int drawnEnd = int(std::ceil(drawnTextWidth(line_size, shown, count)));
    drawString((ui.canvasWidth - width) / 2 + drawnEnd, lineY, line_size, "_");
}

} // namespace orvane
