#pragma once
// The one door through which the player's keys, mouse buttons and pads
// reach the screens. Each call first brings the UI globals up to date (the
// modifier mask, the pads, and the record of what is held,
// vantel/held_input.h), which tells a fresh press, a repeat and a release
// apart; then it hands the input to the current screen's hook; with no
// current screen nothing is handed on, though the record still follows.
//
//   key          fresh press: Alt+Return toggles fullscreen and the screen
//                gets nothing; the arrows, F1, Page Up and Page Down go to
//                onSpecialKeyDown; Ctrl, Shift and Alt to
//                onModifierKeyDown(1, 0, 2); any other key to onKeyDown, a
//                letter upper-cased while Shift is held (only a-z change);
//                repeat: only to the screen the key was pressed on, through
//                onSpecialKeyRepeat or onKeyRepeat (modifier keys and
//                Alt+Return repeat nothing);
//                release: the up hooks, as the press went, without the
//                toggle and the upper-casing
//   mouse button left (1) and right (3) only: a fresh press, and a release
//                that ends a press, reach onMouseDown/Up and
//                onRightMouseDown/Up; a repeated down and other buttons are
//                dropped
//   pad button,  only the enabled pad's reach the record and the screen; a
//   pad axis     repeated down is dropped
//   pad added,   the list of pads and the enabled pad (the newest; when it
//   removed      goes, the first left, silently; none left: the screen's
//                onGamepadDisconnected). A pad that stops being the enabled
//                one lets go of everything it held first: its buttons'
//                releases and its axes' centring reach the current screen.
//
// The application's journaled input entry points call these; tests that
// play a player's devices call them too. Main thread only.

#include "vantel/gamepad.h"

#include <cstdint>

namespace orvane
{

class UIGlobals;

void routeKey(UIGlobals& ui, uint32_t code, bool down, uint32_t modifiers);
void routeMouseButton(UIGlobals& ui, int button, bool down, int x, int y);
void routePadButton(UIGlobals& ui, uint32_t pad, uint32_t button, bool down);
void routePadAxis(UIGlobals& ui, uint32_t pad, uint32_t axis, float value);
void routePadAdded(UIGlobals& ui, const Gamepad& pad);
void routePadRemoved(UIGlobals& ui, uint32_t pad);
// Makes pad (or no_gamepad) the enabled pad, the previous one letting go of
// what it held.
void enableGamepad(UIGlobals& ui, int32_t pad);

} // namespace orvane
