#pragma once
// x_input: keyboard and mouse input for the private X server, injected
// through XTEST by Debian's xdotool, as a player's devices would send it:
// keys go to the window that has the keyboard focus, motion and buttons to
// the pointer. Each call runs xdotool once and waits for it to end (at most
// 60 s, then it is killed); false, with xdotool's complaint on the test's
// output, when it fails. xdotool returns once the X server has the events;
// the program reads them at its next event poll. Starting xdotool may take
// a loaded machine seconds: keys that must come close together (a menu
// that closes after a pause) go in one call, keys().
//
// Key names are X keysym names joined with "+": "a", "shift+a", "Return",
// "alt+Return", "F1", "Prior" (Page Up), "KP_1". Mouse buttons: 1 left,
// 2 middle, 3 right. Main thread only.

#include <string>
#include <vector>

namespace orvane::test::x_input
{

// Presses and releases each key in turn ("shift+a" holds Shift around a).
bool key(const std::string& keys);
// The same for every key of the sequence, one after another, in one run.
bool keys(const std::vector<std::string>& sequence);
bool key_down(const std::string& keys);
bool key_up(const std::string& keys);
// Types the text character by character.
bool type(const std::string& text);

// To a screen position.
bool mouse_move(int x, int y);
// By an offset: what a window with the mouse locked (SDL's relative mouse
// mode) sees as motion. Absolute moves are not seen while it is locked.
bool mouse_move_relative(int dx, int dy);
bool mouse_down(int button);
bool mouse_up(int button);
bool click(int button);

// Gives the window the keyboard focus and waits until it has it.
bool focus(unsigned long window);
// As a player dragging its border would (there is no window manager: the
// window is resized at once); waits until the server made the change.
bool resize(unsigned long window, int width, int height);

// Runs xdotool with these arguments (the calls above use it).
bool xdotool(const std::vector<std::string>& arguments);

} // namespace orvane::test::x_input
