#pragma once
// The team and polygon of a zone read from a level line, for every zone
// class (goal zones, loadout zones). Contact tests take a convex polygon
// wound the game's way (clockwise on the screen, y pointing down:
// (prev - p) x (q - p) <= 0 for every point q inside); a zone listed the
// other way round would report ships only near its edges, so it is turned
// around.

#include "core/array.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

class GameObject;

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

// Reads a zone's level line (the words after the class name): a team, then
// at least three corners as x y pairs in grid units (an unpaired last word
// is ignored), times the grid size of zone's game, in the game's winding.
// False, with a line naming zone's class and the words, when the line is
// refused: fewer than seven words, a team outside -1..15, a coordinate that
// is not a finite number, or corners that enclose no area; team and corners
// are then left as they were, and the caller leaves the zone as it was made,
// without a polygon. Corners that turn both ways are kept, with a line.
bool readZoneLine(GameObject* zone, int32_t argc, const char** argv, int32_t& team, array<vec2>& corners);

} // namespace orvane
