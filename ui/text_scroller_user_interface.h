#pragma once
// The scrolling text screens: a marked-up text (vantel/text_formatter.h),
// wrapped at 700 canvas units and drawn from x 50, rising up the screen from
// just below its bottom edge and starting again from there once its last
// line has left the top. The credits end the run at the first key or pad
// button; the backstory goes back to the main menu at the first key.
//
// Members of the screens object, for the whole run; each activation lays
// its text out again and starts from the bottom. Main thread only.

#include "vantel/text_formatter.h"
#include "vantel/user_interface.h"

namespace orvane
{

class Screens;

class TextScrollerUserInterface : public UserInterface
{
public:
    static constexpr float default_scroll_rate = 100;

    // Laid out at the canvas width less 100, from y 0.
    void setText(const char* text);
    // Canvas units per second.
    void setScrollRate(float rate) { scrollRate = rate; }

    // Starts just below the bottom edge.
    void onActivate() override;
    void idle(unsigned ms) override;
    // White, the text moved to (50, position).
    void render() override;

    // y of the text's top, canvas units.
    float getPosition() const { return position; }
    const TextFormatter& getFormatter() const { return formatter; }

protected:
    TextScrollerUserInterface() = default;

private:
    TextFormatter formatter;
    float position = 0;
    float scrollRate = default_scroll_rate;
};

// The last screen of a run: the main menu's QUIT opens it.
class CreditsUserInterface : public TextScrollerUserInterface
{
public:
    explicit CreditsUserInterface(Screens& screens) : screens(screens) {}
    void onActivate() override;
    // Any key that reaches it (the arrows, F1, the pages and the modifiers
    // alone do not) and any pad button end the run.
    void onKeyDown(unsigned key) override;
    void onGamepadButtonDown(unsigned button) override;

private:
    Screens& screens;
};

class BackstoryUserInterface : public TextScrollerUserInterface
{
public:
    static constexpr float scroll_rate = 35;

    explicit BackstoryUserInterface(Screens& screens) : screens(screens) {}
    void onActivate() override;
    // Any key goes back to the main menu; pad buttons reach it as keys.
    void onKeyDown(unsigned key) override;

private:
    Screens& screens;
};

// The two texts, in the formatter's markup.
extern const char* const credits_text;
extern const char* const backstory_text;

} // namespace orvane
