#pragma once
// HeldDeviceInput: what the platform layer has told the journal is down and
// not yet up: keys, the mouse buttons, and each pad's buttons and off-centre
// axes. When the window loses the keyboard focus, the releases the player
// then makes go to another window and never arrive, so the platform sends
// them itself (releaseAll), as journaled calls like any other input: a
// recorded run replays them, and nothing stays held in the game.
//
// Bounds: at most max_keys keys, pad buttons below 32 and axes 0..5 are
// kept; a key beyond the bound is not released by releaseAll (its own
// release still is, when it comes).
//
// Lifetime: a member of the platform layer, for the run. Main thread only.

#include "core/array.h"

#include <cstdint>

namespace orvane
{

class vantel_journal;

class HeldDeviceInput
{
public:
    static constexpr uint32_t max_keys = 32;
    static constexpr uint32_t pad_axis_count = 6;

    void key(uint32_t code, bool down);
    void mouseButton(int button, bool down);
    // Where the pointer was last seen; the releases are sent there.
    void mouseAt(int x, int y);
    void padButton(uint32_t pad, uint32_t button, bool down);
    void padAxis(uint32_t pad, uint32_t axis, float value);
    // A pad that went away holds nothing.
    void forgetPad(uint32_t pad);

    // Sends a release for everything held (key up with no modifier, mouse
    // button up at the pointer, pad button up, axis 0) to journal, and
    // forgets it.
    void releaseAll(vantel_journal& journal);

private:
    struct Pad
    {
        uint32_t id = 0;
        uint32_t buttons = 0;
        // Bit i: axis i is off centre.
        uint32_t axes = 0;
    };
    Pad& pad(uint32_t id);

    array<uint32_t> mKeys;
    // Bit b: mouse button b (below 32) is down.
    uint32_t mMouseButtons = 0;
    int mMouseX = 0;
    int mMouseY = 0;
    array<Pad> mPads;
};

} // namespace orvane
