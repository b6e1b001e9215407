/*
 * Scrolls a laid-out text up the canvas. Activation puts the text's top at the canvas's bottom
 * edge, idle moves it up by scrollRate times the elapsed seconds, and render draws it shifted to
 * that position. The credits and the backstory first let the base reset the position, then set
 * their own text and rate.
 */
#include "ui/text_scroller_user_interface.h"

#include "lumarc/canvas.h"
#include "ui/screens.h"
#include "vantel/ui_globals.h"

namespace orvane
{

namespace
{
constexpr int text_margin = 50;
} // namespace

void TextScrollerUserInterface::setText(const char* text)
{
    formatter.set(text, uint32_t(UIGlobals::get().canvasWidth - 2 * text_margin), 0);
}

void TextScrollerUserInterface::onActivate()
{
    position = float(UIGlobals::get().canvasHeight);
}

void TextScrollerUserInterface::idle(unsigned ms)
{
    // At 100 units a second, a 16 ms step moves the text up 1.6 units. Once the top is above minus
    // the text's height, all of it has left the screen, and it starts again at the bottom.
    position -= scrollRate * float(ms) * 0.001f;
    if(position < -float(formatter.getHeight()))
        position = float(UIGlobals::get().canvasHeight);
}

void TextScrollerUserInterface::render()
{
    canvas& C = UIGlobals::get().C;
    C.colorf(1, 1, 1, 1);
    C.modelView.push();
    C.modelView.translate(float(text_margin), position, 0);
    formatter.render();
    C.modelView.pop();
}

void CreditsUserInterface::onActivate()
{
    TextScrollerUserInterface::onActivate();
    setText(credits_text);
    setScrollRate(default_scroll_rate);
}

void CreditsUserInterface::onKeyDown(unsigned)
{
    screens.host.requestQuit();
}

void CreditsUserInterface::onGamepadButtonDown(unsigned)
{
    screens.host.requestQuit();
}

void BackstoryUserInterface::onActivate()
{
    TextScrollerUserInterface::onActivate();
    setText(backstory_text);
    setScrollRate(scroll_rate);
}

void BackstoryUserInterface::onKeyDown(unsigned)
{
    screens.returnToMainMenu();
}

} // namespace orvane
