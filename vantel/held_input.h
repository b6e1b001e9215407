#pragma once
// HeldInput: what the player's keyboard, mouse and enabled pad hold down at
// this moment, whichever screen is current, with each press's story: the
// screen input door (vantel/screen_input.h) keeps it from every journaled
// key, mouse button, pad button and pad axis call before any screen sees
// the call, and tells each call apart there:
//
//   a fresh press   a down of an input not held: a new press, numbered
//                   (its serial: 1 for the run's first, one more for each
//                   after) and stamped with the screen current at it
//   a repeat        a down of an input already held (the keyboard's
//                   auto-repeat, or a pad or mouse down sent twice)
//   a release       an up; it ends the press and everything noted on it
//
// A screen may claim a press (a menu that took it for its own, with a mark
// of the screen's choosing); the claim lives on the press, so it ends with
// the press's release however that arrives: through any hook, on any
// screen, by a lost focus or a pad taken away. While the door routes a
// call, event() says what it is and which press it concerns; between calls
// it says nothing (a hook called straight, by a test, sees no event).
//
// Keys are kept by code, letters upper-cased (a key pressed with Shift and
// let go without it is one key). Mouse buttons are SDL's numbers (1 left,
// 3 right; others are not kept). Pad buttons (below 32) and axes (0..5)
// are those of one pad, the last whose input arrived: input from another
// pad ends what the previous one held, and asked for another pad nothing
// is held. At most max_presses presses are kept at once: a press beyond
// that is not remembered (its repeats count as presses, its release finds
// no press).
//
// Lifetime: a member of the UI globals, for the run. Main thread only.

#include "vantel/gamepad.h"
#include "vantel/key_codes.h"

#include <cstdint>

namespace orvane
{

class UserInterface;

// One key or button of the player's devices.
struct DeviceInput
{
    enum Device : uint8_t
    {
        Key,
        MouseButton,
        PadButton,
    };

    Device device = Key;
    // Key: the key code, letters upper-cased; MouseButton: SDL's number;
    // PadButton: the button.
    uint32_t code = 0;

    static constexpr DeviceInput key(uint32_t code) { return {Key, upperCaseLetter(code)}; }
    static constexpr DeviceInput mouseButton(int button) { return {MouseButton, uint32_t(button)}; }
    static constexpr DeviceInput padButton(uint32_t button) { return {PadButton, button}; }

    constexpr bool operator==(const DeviceInput&) const = default;
};

// One press, from its fresh down to its release.
struct HeldPress
{
    DeviceInput input;
    // 0: no press (a release that found none).
    uint32_t serial = 0;
    // The screen current at the fresh press; null for none.
    const UserInterface* screen = nullptr;
    // A screen's claim on the press; no_claim for none.
    uint32_t claim = 0;
};

enum class InputKind : uint8_t
{
    // No call is being routed.
    None,
    Press,
    Repeat,
    Release,
};

// The call the door routes now: its kind and the press it concerns (for a
// release, the press it ended).
struct InputEvent
{
    InputKind kind = InputKind::None;
    HeldPress press;
};

class HeldInput
{
public:
    static constexpr uint32_t max_presses = 128;
    static constexpr uint32_t pad_axis_count = 6;
    static constexpr uint32_t pad_button_limit = 32;
    static constexpr uint32_t no_claim = 0;
    static constexpr int mouse_left = 1;
    static constexpr int mouse_right = 3;

    // ---- What the door tells it (each call becomes event()) ----
    // screen: the screen current now.
    InputKind key(uint32_t code, bool down, const UserInterface* screen);
    // Buttons other than left and right are not kept: InputKind::None.
    InputKind mouseButton(int button, bool down, const UserInterface* screen);
    InputKind padButton(int32_t pad, uint32_t button, bool down, const UserInterface* screen);
    void padAxis(int32_t pad, uint32_t axis, float value);
    // The call routed is over: event() is again what it was before it
    // (nothing, or the call whose hook made this one).
    void restoreEvent(const InputEvent& outer) { mEvent = outer; }

    // ---- What screens ask ----
    const InputEvent& event() const { return mEvent; }
    // Claims the press of the call being routed for mark (nothing between
    // calls, nor for a release); no_claim ends a claim.
    void claimEvent(uint32_t mark);
    // Ends the claim on the press of the call being routed.
    void unclaimEvent();
    // The press of input held now, or null; pad buttons of pad only.
    const HeldPress* find(DeviceInput input, int32_t pad = no_gamepad) const;
    bool isKeyHeld(uint32_t code) const;
    bool isMouseButtonHeld(int button) const;
    bool isPadButtonHeld(int32_t pad, uint32_t button) const;
    // 0 for an axis past the last, or of another pad.
    float padAxis(int32_t pad, uint32_t axis) const;
    // The pad whose buttons and axes are kept; no_gamepad before any.
    int32_t pad() const { return mPad; }
    // The serial of the latest fresh press; 0 before the first.
    uint32_t lastSerial() const { return mSerial; }

private:
    // A down or up of input: classifies it, keeps the record and the event.
    InputKind note(DeviceInput input, bool down, const UserInterface* screen);
    // Input of pad ends what another pad held.
    void usePad(int32_t pad);
    uint32_t indexOf(DeviceInput input) const;
    void remove(uint32_t index);

    HeldPress mPresses[max_presses];
    uint32_t mCount = 0;
    uint32_t mSerial = 0;
    InputEvent mEvent;
    int32_t mPad = no_gamepad;
    float mPadAxes[pad_axis_count] = {};
};

} // namespace orvane
