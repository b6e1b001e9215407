#pragma once
// Two free text operations of the screens, beside UserInterface's own:
// a text centred on a point, and the glyph of a pad button (or of a key
// when no pad is enabled) that prompts and help texts show.
//
// Canvas units (800 x 600, y down), drawn in the canvas in force; main
// thread only.

#include "core/vector_math.h"

namespace orvane
{

// Draws text of glyph height size centred on centre: drawString at
// x = centre.x - width / 2 and y = centre.y - size / 2, both computed in
// double precision and truncated toward zero.
void renderCenteredString(vec2 centre, unsigned size, const char* text);

// The glyph of pad button (GamepadButton) with its top-left corner at
// (x, y):
//   - no pad enabled: the key's character, "%c", at glyph height 15;
//   - the face buttons 0 to 3 of the enabled pad: the label printed on it
//     (the pad's SDL_GamepadButtonLabel): "A", "B", "X", "Y", "+" for a
//     cross, "O", "[" for a square, "T" for a triangle, "?" unknown;
//   - any other button (or a pad the UI globals don't list): the button's
//     own row: the face letters, "BK", "ST", "LS", "RS", "U", "D", "L", "R".
// A glyph is a disc of radius 8 in half its row's colour outlined in white
// (the shoulders: a white 20 x 16 rectangle outline) with its text in white
// at (x + 4, y + 2). Buttons without a row (guide, the stick clicks, the
// paddles) draw nothing. Leaves the colour white unless nothing was drawn.
void renderGamepadButton(float x, float y, unsigned button, unsigned key);

} // namespace orvane
