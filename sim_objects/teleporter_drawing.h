#pragma once
// The teleporter's swirl: 100 curved streaks in one of two colour sets,
// drawn by a teleporter pad (inward) and by the client's teleport-arrival
// effect (outward). Client only, in world units, through the canvas.

#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

// colourSet 0 (blues) or 1 (reds and purples); time in ms drives the
// streaks; fraction 0..1 sizes the swirl within radius; alpha fades it.
void renderTeleporter(const vec2& position, uint32_t colourSet, bool inward, int32_t time, float fraction,
                      float radius, float alpha);

} // namespace orvane
