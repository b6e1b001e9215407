#pragma once
// HeldInput: what the player's keyboard, mouse and enabled pad hold down at
// this moment, whichever screen is current. The screen input door
// (vantel/screen_input.h) keeps it from every journaled key, mouse button,
// pad button and pad axis call before the current screen sees the call, so
// a screen that was not current while a key went down or up can still ask
// what is held now (the in-game screen does when play resumes).
//
// Keys are kept by code, letters upper-cased (so a key pressed with Shift
// and let go without it is one key); at most max_keys at once, a further
// key is not remembered. Mouse buttons are SDL's numbers (1 left, 3 right).
// Pad buttons (below 32) and axes (0..5) are those of one pad, the last
// whose input arrived: input from another pad replaces them, and asked for
// another pad nothing is held.
//
// Lifetime: a member of the UI globals, for the run. Main thread only.

#include "vantel/gamepad.h"

#include <cstdint>

namespace orvane
{

class HeldInput
{
public:
    static constexpr uint32_t max_keys = 16;
    static constexpr uint32_t pad_axis_count = 6;
    static constexpr int mouse_left = 1;
    static constexpr int mouse_right = 3;

    void setKey(uint32_t code, bool down);
    bool isKeyHeld(uint32_t code) const;

    // Buttons other than left and right are not kept.
    void setMouseButton(int button, bool down);
    bool isMouseButtonHeld(int button) const;

    void setPadButton(int32_t pad, uint32_t button, bool down);
    void setPadAxis(int32_t pad, uint32_t axis, float value);
    bool isPadButtonHeld(int32_t pad, uint32_t button) const;
    // 0 for an axis past the last, or of another pad.
    float padAxis(int32_t pad, uint32_t axis) const;

private:
    // Input of pad replaces what another pad held.
    void usePad(int32_t pad);

    uint32_t mKeys[max_keys] = {};
    uint32_t mKeyCount = 0;
    bool mLeftButton = false;
    bool mRightButton = false;
    // no_gamepad until a pad's input arrives.
    int32_t mPad = no_gamepad;
    uint32_t mPadButtons = 0;
    float mPadAxes[pad_axis_count] = {};
};

} // namespace orvane
