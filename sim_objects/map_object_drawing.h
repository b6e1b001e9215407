#pragma once
// Drawing of the zones and map objects: the free functions the objects'
// render bodies call with their replicated state, and that the instructions
// and the editor call to show the same pictures. Each draws in world units
// (y down) in the canvas's current transform, through the canvas of the UI
// globals in force, with the shared art of gameServices().art (without it
// the vector models are left out). Client only; main thread only.

#include "core/array.h"
#include "core/color.h"
#include "core/rect.h"
#include "core/vector_math.h"
#include "game/flag_drawing.h"
#include "sim_objects/teleporter_drawing.h"

#include <cstdint>

namespace orvane
{

// A goal zone: filled at half the colour, outlined in the full colour while
// flashing, else at 0.7 of it.
void renderGoalZone(const array<vec2>& polygon, const Color& colour, bool flashing);
// A loadout zone with its "LOADOUT ZONE" label at the centre of extent,
// turned a quarter when the extent is taller than wide.
void renderLoadoutZone(const Color& colour, const array<vec2>& polygon, const Rect& extent);
// A level turret on its wall at anchor facing normal, with its health bar;
// disabled, the broken model and a flickering jagged base line. barrelAngle
// in radians; muzzleOffset does not change the picture.
void renderTurret(const Color& colour, const vec2& anchor, const vec2& normal, bool enabled, float health,
                  float barrelAngle, float muzzleOffset, float alpha);
// A force-field projector's triangle; its colour never darker than 0.7 per
// channel, dimmed to 0.6 when disabled.
void renderForceFieldProjector(const vec2& anchor, const vec2& normal, const Color& colour, bool enabled);
// A force field's thin frame from start to end; never darker than 0.5 per
// channel, halved when down.
void renderForceField(const vec2& start, const vec2& end, const Color& colour, bool up);
// The speed-zone model at position turned by angle (degrees); polygon does
// not change the picture.
void renderSpeedZone(const array<vec2>& polygon, const vec2& position, int32_t angle);

} // namespace orvane
