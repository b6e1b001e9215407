// UserInterface's text operations: the stroke-font strings of lumarc placed
// on the canvas in force.
#include "vantel/user_interface.h"

#include "lumarc/stroke_text.h"
#include "vantel/ui_globals.h"

#include <cstdarg>
#include <cstdio>

namespace orvane
{

// Every other string method here ends in this one, so formatted, centered and right-aligned text
// all pass through the observer as well.
void UserInterface::drawString(int x, int y, int size, const char* text)
{
    UIGlobals& ui = UIGlobals::get();
    if(ui.textObserver)
        ui.textObserver->drewString(x, y, size, text);
    drawStrokeText(ui.C, x, y, size, text);
}

void UserInterface::drawStringf(int x, int y, int size, const char* format, ...)
{
    char text[formatted_text_size];
    va_list args;
    va_start(args, format);
    // Output longer than formatted_text_size - 1 characters is cut short, and the text is always
    // terminated.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    drawString(x, y, size, text);
}

void UserInterface::drawCenteredString(int y, int size, const char* text)
{
    const int width = int(getStringWidth(size, text));
    // Integer division truncates toward zero. For example, a canvas 640 wide and a string 101 wide
    // give x = 269. A string wider than the canvas gives a negative x.
    drawString((UIGlobals::get().canvasWidth - width) / 2, y, size, text);
}

void UserInterface::drawCenteredStringf(int y, int size, const char* format, ...)
{
    char text[formatted_text_size];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    drawCenteredString(y, size, text);
}

void UserInterface::drawRightString(int x, int y, int size, const char* text)
{
    // The string ends at x: a string 40 wide drawn at x = 300 starts at 260.
    drawString(x - int(getStringWidth(size, text)), y, size, text);
}

unsigned UserInterface::getStringWidth(int size, const char* text, unsigned n)
{
    return strokeTextWidth(size, text, n);
}

float UserInterface::getCharWidth(int size, char c)
{
    return strokeCharWidth(size, c);
}

} // namespace orvane
