#pragma once
// The one door through which the player's keys, mouse buttons and pad reach
// the screens. Each call first brings the UI globals up to date (the
// modifier mask, and the record of what is held, vantel/held_input.h), then
// hands the input to the current screen's hook; with no current screen
// nothing is handed on, though the record still follows.
//
//   key          down: Alt+Return toggles fullscreen and the screen gets
//                nothing; the arrows, F1, Page Up and Page Down go to
//                onSpecialKeyDown; Ctrl, Shift and Alt to
//                onModifierKeyDown(1, 0, 2); any other key to onKeyDown, a
//                letter upper-cased while Shift is held (only a-z change);
//                up: the same without the toggle and the upper-casing
//   mouse button left (1) and right (3) only: a press, and a release that
//                follows a press, reach onMouseDown/Up and
//                onRightMouseDown/Up; other buttons are dropped
//   pad button,  only the enabled pad's reach the record and the screen
//   pad axis
//
// The application's journaled input entry points call these; tests that
// play a player's devices call them too. Main thread only.

#include <cstdint>

namespace orvane
{

class UIGlobals;

void routeKey(UIGlobals& ui, uint32_t code, bool down, uint32_t modifiers);
void routeMouseButton(UIGlobals& ui, int button, bool down, int x, int y);
void routePadButton(UIGlobals& ui, uint32_t pad, uint32_t button, bool down);
void routePadAxis(UIGlobals& ui, uint32_t pad, uint32_t axis, float value);

} // namespace orvane
