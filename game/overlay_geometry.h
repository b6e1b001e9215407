#pragma once
// The numbers of the game type's heads-up overlay, apart from the drawing:
// where an objective arrow goes and how strongly it shows, how the level
// texts and waypoints fade, and the clock's text. Pure functions, in canvas
// units of the 800 x 600 canvas (y down).

#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

// Where an objective arrow is drawn for a target at a canvas point.
struct ObjectiveArrowPlacement
{
    // False when nothing is drawn (alpha 0).
    bool visible = false;
    // The arrow's tip: the target's point, or the point of the ellipse
    // around the centre (half-axes 350 and 250) on the way to it.
    vec2 tip;
    // Unit vector from the screen centre toward the target.
    vec2 direction;
    float alpha = 0;
};

constexpr float overlay_centre_x = 400;
constexpr float overlay_centre_y = 300;

// screenPoint: the target on the canvas; zoomFraction: the commander map's
// 0..1; alpha: the arrow's own. Fades near the centre and under the map.
ObjectiveArrowPlacement placeObjectiveArrow(const vec2& screenPoint, float zoomFraction, float alpha);

// The level texts' alpha with ms left of the information display: 1, then a
// linear fade over the last second.
float infoDisplayAlpha(uint32_t msLeft);

// A waypoint's alpha: what is left of its duration.
float waypointAlpha(uint32_t msLeft, uint32_t duration);

// The clock text "mm:ss" of ms left (minutes as many as they are).
constexpr uint32_t time_left_text_size = 16;
void formatTimeLeft(uint32_t msLeft, char (&text)[time_left_text_size]);

} // namespace orvane
