#pragma once
// What screen tests share: a window stand-in, the UI globals over a canvas
// of the test's own (no GL call happens until something draws; a
// gl_recorder or the pixel rig takes those), and a spy that keeps every
// string the text operations draw.

#include "lumarc/canvas.h"
#include "vantel/text_wrap.h"
#include "vantel/ui_globals.h"

#include <ostream>
#include <string>
#include <vector>

namespace vantel_test
{

// A window of a chosen size that switches fullscreen when asked.
class FakeWindow : public orvane::UIWindow
{
public:
    bool is_fullscreen() const override { return fullscreen; }
    bool set_fullscreen(bool on) override
    {
        fullscreen = on;
        width = on ? 1920 : 1024;
        height = on ? 1080 : 768;
        return true;
    }
    void get_canvas_size(int& w, int& h) const override
    {
        w = width;
        h = height;
    }
    bool set_mouse_lock(bool on) override
    {
        mouseLocked = on;
        return true;
    }
    bool fullscreen = false;
    bool mouseLocked = false;
    int width = 1600;
    int height = 1200;
};

// The UI globals in force for as long as it lives.
struct ScreenRig
{
    orvane::canvas C;
    FakeWindow window;
    orvane::UIGlobals ui{C, window};
};

struct DrawnText
{
    int x = 0;
    int y = 0;
    int size = 0;
    std::string text;

    bool operator==(const DrawnText&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DrawnText& drawn)
{
    return out << "\"" << drawn.text << "\" at (" << drawn.x << ", " << drawn.y << ") size " << drawn.size;
}

// Keeps what drawString is given while it lives.
class TextSpy : public orvane::TextObserver
{
public:
    TextSpy() { orvane::UIGlobals::get().textObserver = this; }
    ~TextSpy() { orvane::UIGlobals::get().textObserver = nullptr; }
    TextSpy(const TextSpy&) = delete;
    TextSpy& operator=(const TextSpy&) = delete;

    void drewString(int x, int y, int size, const char* text) override { drawn.push_back({x, y, size, text}); }

    // The first string drawn with this text, or an empty record.
    DrawnText find(const std::string& text) const
    {
        for(const DrawnText& d : drawn)
            if(d.text == text)
                return d;
        return DrawnText();
    }
    // Where the first string drawn with this text ends, by the font's drawn
    // advances (a text cursor goes there).
    float drawnEnd(const std::string& text) const
    {
        const DrawnText d = find(text);
        return float(d.x) + orvane::drawnTextWidth(d.size, text.c_str(), uint32_t(text.size()));
    }
    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for(const DrawnText& d : drawn)
            result.push_back(d.text);
        return result;
    }

    std::vector<DrawnText> drawn;
};

} // namespace vantel_test
