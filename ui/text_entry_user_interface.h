#pragma once
// TextEntryUserInterface: the base of the screens that read one typed line
// (the player's name and the two passwords). It shows a prompt centred at
// canvas y 280 (glyph height 20) and the line centred 45 below it (height
// 30), or one "*" per character when masked, with a "_" cursor after the
// shown text that blinks every 100 ms.
//
// Typing: printable ASCII (32 to 126) appends while the line has fewer than
// 31 characters; every other code, a function key's or a pad's included, is
// ignored. Backspace and Delete remove the last character, Return hands the
// line to onAccept and Escape calls onEscape. A held key's repeats type and
// erase, never accept or leave. setText may fill all 32.
//
// Members of the screens object, for the whole run. Main thread only.

#include "game/timer.h"
#include "vantel/user_interface.h"

#include <cstdint>

namespace orvane
{

class TextEntryUserInterface : public UserInterface
{
public:
    static constexpr uint32_t max_typed = 31;
    static constexpr uint32_t max_length = 32;
    static constexpr uint32_t blink_period = 100;

    // Copies at most 32 characters of text; the count is the number copied.
    void setText(const char* text);
    const char* getText() const { return line; }
    uint32_t getCount() const { return count; }
    bool isCursorVisible() const { return cursorVisible; }

    // Empties the line when the screen clears on activation.
    void onActivate() override;
    // Advances the blink timer.
    void idle(unsigned ms) override;
    void onKeyDown(unsigned key) override;
    // A held key types on, a held Backspace or Delete erases on; Return and
    // Escape act only when pressed.
    void onKeyRepeat(unsigned key) override;
    void onKeyUp(unsigned key) override {}
    void render() override;

    virtual void onAccept(const char* text) {}
    virtual void onEscape() {}

protected:
    TextEntryUserInterface(const char* prompt, bool masked, bool clearOnActivate);

private:
    // The line as the screen shows it: the text, or its asterisks.
    void shownLine(char (&shown)[max_length + 1]) const;

    char line[max_length + 1] = {};
    uint32_t count = 0;
    bool cursorVisible = false;
    Timer blinkTimer{blink_period};
    const char* prompt;
    bool masked;
    bool clearOnActivate;
};

} // namespace orvane
