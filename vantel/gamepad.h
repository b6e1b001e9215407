#pragma once
// Gamepad: what the screens know of one connected pad, as the platform layer
// announced it (the journaled gamepad_added call): its joystick instance id,
// its name and mapping text, and the labels printed on its south, east, west
// and north face buttons (SDL_GamepadButtonLabel values, platform/
// gamepad_labels.h). A plain value record, kept in the UI globals' list of
// connected pads from its arrival to its removal.

#include "core/string.h"

#include <cstdint>

namespace orvane
{

// The enabled-pad id that means "no pad enabled" (the largest int32).
constexpr int32_t no_gamepad = 2147483647;

// The pad buttons, positional, in SDL's gamepad button numbering.
enum GamepadButton : uint32_t
{
    GamepadButtonSouth = 0,
    GamepadButtonEast = 1,
    GamepadButtonWest = 2,
    GamepadButtonNorth = 3,
    GamepadButtonBack = 4,
    GamepadButtonGuide = 5,
    GamepadButtonStart = 6,
    GamepadButtonLeftStick = 7,
    GamepadButtonRightStick = 8,
    GamepadButtonLeftShoulder = 9,
    GamepadButtonRightShoulder = 10,
    GamepadButtonDPadUp = 11,
    GamepadButtonDPadDown = 12,
    GamepadButtonDPadLeft = 13,
    GamepadButtonDPadRight = 14,
};

struct Gamepad
{
    uint32_t id = 0;
    string name;
    string mapping;
    // South, east, west, north.
    uint32_t labels[4] = {};
};

} // namespace orvane
