#pragma once
// The labels printed on a gamepad's four face buttons, which SDL2 does not
// report: they follow from the kind of controller. The buttons are positional
// (south, east, west, north), and the labels are SDL3's values.

#include <cstdint>

namespace orvane
{

enum SDL_GamepadButtonLabel : uint32_t
{
    SDL_GAMEPAD_BUTTON_LABEL_UNKNOWN = 0,
    SDL_GAMEPAD_BUTTON_LABEL_A = 1,
    SDL_GAMEPAD_BUTTON_LABEL_B = 2,
    SDL_GAMEPAD_BUTTON_LABEL_X = 3,
    SDL_GAMEPAD_BUTTON_LABEL_Y = 4,
    SDL_GAMEPAD_BUTTON_LABEL_CROSS = 5,
    SDL_GAMEPAD_BUTTON_LABEL_CIRCLE = 6,
    SDL_GAMEPAD_BUTTON_LABEL_SQUARE = 7,
    SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE = 8,
};

// The labels of the south, east, west and north buttons of a controller of
// SDL2's type controller_type (an SDL_GameControllerType): PlayStation pads
// have cross, circle, square and triangle; Nintendo pads B, A, Y and X;
// every other pad A, B, X and Y.
void face_button_labels(int controller_type, uint32_t labels[4]);

} // namespace orvane
