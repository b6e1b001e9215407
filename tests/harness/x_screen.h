#pragma once
// x_screen: the test's own view of the private X server (private_xvfb.h):
// finding a program's window, its place on the screen, and the pixels the
// screen shows. Reading the screen back from the server sees exactly what a
// player would: what the program drew and swapped, letterbox bars included.
//
// One connection per process, opened on the first get(); X errors on it (a
// window that went away) are kept as failed answers, never a process exit.
// Main thread only.

#include "tests/lumarc/gl_test_rig.h"

#include <string>

namespace orvane::test
{

// A window's place on the screen, in screen pixels.
struct window_geometry
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false; // mapped, and its parents too
};

class x_screen
{
public:
    // Starts the private Xvfb and connects on the first call; null when
    // either failed (start_error says why).
    static x_screen* get();
    static const std::string& start_error();

    // The top-level window titled title (WM_NAME) that belongs to process
    // pid (_NET_WM_PID; any process when pid is 0); 0 when there is none.
    unsigned long find_window(const std::string& title, int pid = 0);
    // False when the window is gone.
    bool geometry(unsigned long window, window_geometry& out);

    // The screen's pixels in the rectangle (clipped to the screen), top row
    // first, alpha 255; an empty image when nothing is left after clipping.
    rgba_image capture(int x, int y, int width, int height);
    rgba_image capture_screen();
    // What the screen shows where the window is; empty when it is gone or
    // not viewable.
    rgba_image capture_window(unsigned long window);

    // The server's key repeat: a key held for delay_ms repeats every
    // interval_ms. The private server repeats no key (its delay is 60 s);
    // a test that needs a held key to repeat sets a short delay for the
    // hold alone (key_repeat below). False when the server refused it.
    bool set_key_repeat(unsigned delay_ms, unsigned interval_ms);
    bool get_key_repeat(unsigned& delay_ms, unsigned& interval_ms);

    x_screen(const x_screen&) = delete;
    x_screen& operator=(const x_screen&) = delete;

private:
    x_screen() = default;
    bool open(std::string& error);

    void* display = nullptr; // Display
};

// The server's key repeat set for a scope: what it was comes back at the
// end of it, whatever ends the scope.
class key_repeat
{
public:
    key_repeat(x_screen& screen, unsigned delay_ms, unsigned interval_ms);
    ~key_repeat();
    // Whether the setting took.
    bool ok() const { return set; }

    key_repeat(const key_repeat&) = delete;
    key_repeat& operator=(const key_repeat&) = delete;

private:
    x_screen& screen;
    unsigned old_delay_ms = 0;
    unsigned old_interval_ms = 0;
    bool set = false;
};

} // namespace orvane::test
