#pragma once
// The waving flag on its pole, as the flag items, the heads-up team list,
// the scoreboard, the editor and the instructions draw it. Client only, main
// thread, through the canvas of the UI globals in force; the cloth waves
// with the client game's clock (still without a client game).

#include "core/color.h"
#include "core/vector_math.h"

namespace orvane
{

// The pole at position - (15, 0), the cloth to its right, 17 units high,
// all scaled by scale. shaded: the cloth in two shaded edges with a closing
// bar and a coloured strip at the pole; plain: one flat strip.
void renderFlag(const vec2& position, const Color& colour, float scale, bool shaded);

} // namespace orvane
