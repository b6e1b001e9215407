#include "sim_objects/teleporter_drawing.h"

namespace orvane
{

// The streaks come with the drawing of the map objects; until then the
// swirl draws nothing.
void renderTeleporter(const vec2& position, uint32_t colourSet, bool inward, int32_t time, float fraction,
                      float radius, float alpha)
{
}

} // namespace orvane
