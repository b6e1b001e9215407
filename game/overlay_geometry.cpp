#include "game/overlay_geometry.h"

#include <cmath>
#include <cstdio>

namespace orvane
{

namespace
{
// The ellipse the arrows stay inside: x² / 350² + y² / 250² = 1.
constexpr float ellipse_x_squared = 122500;
constexpr float ellipse_y_squared = 62500;
// Arrows show at most this strongly.
constexpr float arrow_alpha = 0.8f;
// Closer than this to the centre an arrow fades with its distance.
constexpr float near_length = 50;
} // namespace

ObjectiveArrowPlacement placeObjectiveArrow(const vec2& screenPoint, float zoomFraction, float alpha)
{
    const vec2 centre(overlay_centre_x, overlay_centre_y);
    ObjectiveArrowPlacement placement;
    const vec2 d = screenPoint - centre;
    float r = d.x * d.x / ellipse_x_squared + d.y * d.y / ellipse_y_squared;
    placement.tip = screenPoint;
    if(r >= 1)
    {
        r = std::sqrt(r);
        placement.tip = vec2(d.x / r, d.y / r) + centre;
    }
    const float length = d.len();
    placement.direction = length > 0 ? d * (1 / length) : vec2(0, 0);

    float a = (1 - zoomFraction) * arrow_alpha * alpha;
    if(r < 0.5f)
        a *= std::fmin(std::fmax(2 * r, 0.0f), 1.0f);
    if(!(a > 0))
        return placement;
    if(length < near_length)
        a *= length * 0.02f;
    placement.alpha = a;
    placement.visible = a > 0;
    return placement;
}

float infoDisplayAlpha(uint32_t msLeft)
{
    return msLeft < 1000 ? float(msLeft) * 0.001f : 1.0f;
}

float waypointAlpha(uint32_t msLeft, uint32_t duration)
{
    return duration ? float(msLeft) / float(duration) : 0.0f;
}

void formatTimeLeft(uint32_t msLeft, char (&text)[time_left_text_size])
{
    std::snprintf(text, sizeof text, "%02u:%02u", msLeft / 60000, msLeft % 60000 / 1000);
}

} // namespace orvane
