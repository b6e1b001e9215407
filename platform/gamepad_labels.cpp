/*
 * Maps an SDL2 controller type to the SDL3 labels of its four face buttons, written into a
 * four-slot array through one helper.
 */
#include "platform/gamepad_labels.h"

#include <SDL.h>

namespace orvane
{

namespace
{

// The slot order is fixed: 0 south, 1 east, 2 west, 3 north, and callers pass the labels in that
// order.
void set_labels(uint32_t labels[4], SDL_GamepadButtonLabel south, SDL_GamepadButtonLabel east,
                SDL_GamepadButtonLabel west, SDL_GamepadButtonLabel north)
{
    labels[0] = south;
    labels[1] = east;
    labels[2] = west;
    labels[3] = north;
}

} // namespace

void face_button_labels(int controller_type, uint32_t labels[4])
{
    switch(controller_type)
    {
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5:
        set_labels(labels, SDL_GAMEPAD_BUTTON_LABEL_CROSS, SDL_GAMEPAD_BUTTON_LABEL_CIRCLE,
                   SDL_GAMEPAD_BUTTON_LABEL_SQUARE, SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE);
        return;
    // Nintendo pads put A on the east and B on the south, so south gets B and north gets X.
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR:
        set_labels(labels, SDL_GAMEPAD_BUTTON_LABEL_B, SDL_GAMEPAD_BUTTON_LABEL_A, SDL_GAMEPAD_BUTTON_LABEL_Y,
                   SDL_GAMEPAD_BUTTON_LABEL_X);
        return;
    // Any type not listed, an unknown one included, gets the A, B, X, Y layout.
    default:
        set_labels(labels, SDL_GAMEPAD_BUTTON_LABEL_A, SDL_GAMEPAD_BUTTON_LABEL_B, SDL_GAMEPAD_BUTTON_LABEL_X,
                   SDL_GAMEPAD_BUTTON_LABEL_Y);
        return;
    }
}

} // namespace orvane
