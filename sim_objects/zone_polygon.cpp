#include "sim_objects/zone_polygon.h"

#include <utility>

namespace orvane
{

namespace
{

// Twice the signed area: positive for the game's winding.
float doubleArea(const array<vec2>& points)
{
    float sum = 0;
    for(uint32_t i = 0; i < points.size(); i++)
        sum += points[i].cross(points[(i + 1) % points.size()]);
    return sum;
}

// Every corner turns the game's way (straight corners are allowed).
bool turnsOneWay(const array<vec2>& points)
{
    const uint32_t count = points.size();
    for(uint32_t i = 0; i < count; i++)
    {
        const vec2& prev = points[(i + count - 1) % count];
        const vec2& p = points[i];
        const vec2& next = points[(i + 1) % count];
        if((p - prev).cross(next - p) < 0)
            return false;
    }
    return true;
}

} // namespace

ZonePolygonShape orientZonePolygon(array<vec2>& points)
{
    const float area = doubleArea(points);
    if(points.size() < 3 || area == 0)
        return ZonePolygonShape::Flat;
    if(area < 0)
        for(uint32_t i = 0; i < points.size() / 2; i++)
            std::swap(points[i], points[points.size() - 1 - i]);
    return turnsOneWay(points) ? ZonePolygonShape::Convex : ZonePolygonShape::NotConvex;
}

} // namespace orvane
