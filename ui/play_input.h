#pragma once
// The in-game screen's held controls: what a key, Shift, a mouse button or
// a pad button holds while play has it (thrust, fire, a module, talk, the
// scoreboard), in one table that the press, the release and the take-up on
// return to play all read. The pad's sticks and triggers are axes, kept
// apart (game_user_interface_moves.cpp).

#include "vantel/gamepad.h"
#include "vantel/held_input.h"
#include "vantel/key_codes.h"

#include <cstdint>

namespace orvane
{

// One key or button of the player's devices.
struct PlayInput
{
    enum Device : uint8_t
    {
        Key,
        // Either Shift key: the screen hears them as one modifier.
        Shift,
        MouseButton,
        PadButton,
    };

    Device device = Key;
    // Key: the key code, letters upper-cased; MouseButton: SDL's number (1
    // left, 3 right); PadButton: the button; Shift: 0.
    uint32_t code = 0;

    static constexpr PlayInput key(uint32_t code) { return {Key, upperCaseLetter(code)}; }
    static constexpr PlayInput shift() { return {Shift, 0}; }
    static constexpr PlayInput mouseButton(int button) { return {MouseButton, uint32_t(button)}; }
    static constexpr PlayInput padButton(uint32_t button) { return {PadButton, button}; }

    constexpr bool operator==(const PlayInput&) const = default;
};

// What a held control holds in play.
enum class PlayHold : uint8_t
{
    LeftThrust,
    RightThrust,
    UpThrust,
    DownThrust,
    Fire,
    PrimaryModule,
    SecondaryModule,
    Talk,
    Scoreboard,
};

struct PlayBinding
{
    PlayInput input;
    PlayHold hold;
};

// Every held control of play. The key and mouse bindings act in play and
// loadout mode, the pad's in play mode (the loadout menu takes the pad's
// buttons); releases count in both.
inline constexpr PlayBinding play_bindings[] = {
    {PlayInput::key('A'), PlayHold::LeftThrust},
    {PlayInput::key('D'), PlayHold::RightThrust},
    {PlayInput::key('W'), PlayHold::UpThrust},
    {PlayInput::key('S'), PlayHold::DownThrust},
    {PlayInput::mouseButton(HeldInput::mouse_left), PlayHold::Fire},
    {PlayInput::key(key_space), PlayHold::PrimaryModule},
    {PlayInput::shift(), PlayHold::SecondaryModule},
    {PlayInput::mouseButton(HeldInput::mouse_right), PlayHold::SecondaryModule},
    {PlayInput::key('R'), PlayHold::Talk},
    {PlayInput::padButton(GamepadButtonLeftShoulder), PlayHold::Talk},
    {PlayInput::key(key_tab), PlayHold::Scoreboard},
    {PlayInput::padButton(GamepadButtonRightShoulder), PlayHold::Scoreboard},
};
inline constexpr uint32_t play_binding_count = sizeof play_bindings / sizeof play_bindings[0];

// The row of play_bindings for input; play_binding_count when it holds
// nothing.
uint32_t findPlayBinding(PlayInput input);

// The device record's name for a key, mouse or pad input (Shift stands for
// two keys and has none: it gives the left one).
DeviceInput deviceInputOf(PlayInput input);

} // namespace orvane
