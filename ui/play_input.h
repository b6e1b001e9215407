#pragma once
// The in-game screen's held controls: what a key, a mouse button or a pad
// button holds while play has it (thrust, fire, a module, talk, the
// scoreboard), in one table that the press, the release and the take-up on
// return to play all read. The pad's sticks and triggers are axes, kept
// apart (game_user_interface_moves.cpp).

#include "vantel/gamepad.h"
#include "vantel/held_input.h"
#include "vantel/key_codes.h"

#include <cstdint>

namespace orvane
{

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
    DeviceInput input;
    PlayHold hold;
};

// Every held control of play. The key and mouse bindings act in play and
// loadout mode, the pad's in play mode (the loadout menu takes the pad's
// buttons); releases count in both.
inline constexpr PlayBinding play_bindings[] = {
    {DeviceInput::key('A'), PlayHold::LeftThrust},
    {DeviceInput::key('D'), PlayHold::RightThrust},
    {DeviceInput::key('W'), PlayHold::UpThrust},
    {DeviceInput::key('S'), PlayHold::DownThrust},
    {DeviceInput::mouseButton(HeldInput::mouse_left), PlayHold::Fire},
    {DeviceInput::key(key_space), PlayHold::PrimaryModule},
    {DeviceInput::key(key_left_shift), PlayHold::SecondaryModule},
    {DeviceInput::key(key_right_shift), PlayHold::SecondaryModule},
    {DeviceInput::mouseButton(HeldInput::mouse_right), PlayHold::SecondaryModule},
    {DeviceInput::key('R'), PlayHold::Talk},
    {DeviceInput::padButton(GamepadButtonLeftShoulder), PlayHold::Talk},
    {DeviceInput::key(key_tab), PlayHold::Scoreboard},
    {DeviceInput::padButton(GamepadButtonRightShoulder), PlayHold::Scoreboard},
};
inline constexpr uint32_t play_binding_count = sizeof play_bindings / sizeof play_bindings[0];

// The row of play_bindings for input; play_binding_count when it holds
// nothing.
uint32_t findPlayBinding(DeviceInput input);

} // namespace orvane
