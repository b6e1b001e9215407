#pragma once
// The polygon of a zone read from a level line. Contact tests take a convex
// polygon wound the game's way (clockwise on the screen, y pointing down:
// (prev - p) x (q - p) <= 0 for every point q inside); a zone listed the
// other way round would report ships only near its edges, so it is turned
// around.

#include "core/array.h"
#include "core/vector_math.h"

namespace orvane
{

enum class ZonePolygonShape
{
    Convex,
    // Corners turn both ways: contacts with the polygon are unreliable.
    NotConvex,
    // Fewer than three corners, or no area: nothing can touch it.
    Flat,
};

// Reverses points when they run against the game's winding, and says what
// shape they make.
ZonePolygonShape orientZonePolygon(array<vec2>& points);

} // namespace orvane
