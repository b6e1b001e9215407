/*
 * Reads and checks zone polygons from level lines. readZoneLine parses the team and corners, then
 * orientZonePolygon uses the signed area to reject flat shapes, reverses corners wound the other
 * way, and tests convexity. The caller's outputs change only after every check passes, and each
 * refusal logs the line.
 */
#include "sim_objects/zone_polygon.h"

#include "core/log.h"
#include "game/game_object.h"
#include "sim_objects/level_words.h"

#include <utility>

namespace orvane
{

namespace
{

// The fewest words of a zone's line: a team and three corners.
constexpr int32_t min_zone_words = 7;

// Twice the signed area, in double precision: positive for the game's
// winding.
double doubleArea(const array<vec2>& points)
{
    // The shoelace sum is taken in double so large coordinates keep their precision. For example,
    // (0,0), (1,0), (0,1) sum to 0 + 1 + 0 = 1, which is positive.
    double sum = 0;
    for(uint32_t i = 0; i < points.size(); i++)
    {
        const vec2& p = points[i];
        // The modulo pairs the last point with the first.
        const vec2& q = points[(i + 1) % points.size()];
        sum += double(p.x) * q.y - double(q.x) * p.y;
    }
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
        // A negative cross product is a turn against the game's winding. Zero, a straight corner,
        // passes.
        if((p - prev).cross(next - p) < 0)
            return false;
    }
    return true;
}

} // namespace

ZonePolygonShape orientZonePolygon(array<vec2>& points)
{
    const double area = doubleArea(points);
    // An empty or short list sums to whatever its few edges give. The count check still makes it
    // Flat.
    if(points.size() < 3 || area == 0)
        return ZonePolygonShape::Flat;
    if(area < 0)
        for(uint32_t i = 0; i < points.size() / 2; i++)
            std::swap(points[i], points[points.size() - 1 - i]);
    // Convexity is tested after the reversal, so it is always judged in the game's winding.
    return turnsOneWay(points) ? ZonePolygonShape::Convex : ZonePolygonShape::NotConvex;
}

bool readZoneLine(GameObject* zone, int32_t argc, const char** argv, int32_t& team, array<vec2>& corners)
{
    const LevelLineText line(zone, argc, argv);
    // argc counts only the words after the class name: a team plus three x y pairs makes 7.
    if(argc < min_zone_words)
    {
        ORVANE_LOG("orvane_game", "%s: a zone needs a team and three corners; the zone has no polygon", line.c_str());
        return false;
    }
    int32_t read_team = 0;
    if(!readLevelTeam(argv[0], read_team))
    {
        ORVANE_LOG("orvane_game", "%s: the team lies outside -1..15; the zone has no polygon", line.c_str());
        return false;
    }
    array<vec2> read_corners;
    if(!readLevelPoints(argc - 1, argv + 1, zone->getGame(), read_corners))
    {
        ORVANE_LOG("orvane_game", "%s: a coordinate is not a finite number; the zone has no polygon", line.c_str());
        return false;
    }
    const ZonePolygonShape shape = orientZonePolygon(read_corners);
    if(shape == ZonePolygonShape::Flat)
    {
        ORVANE_LOG("orvane_game", "%s: the corners enclose no area; the zone has no polygon", line.c_str());
        return false;
    }
    if(shape == ZonePolygonShape::NotConvex)
        ORVANE_LOG("orvane_game", "%s: the zone is not convex; ships touch it as if it were", line.c_str());
    team = read_team;
    // Team and corners are written only here, after every check has passed.
    corners = read_corners;
    return true;
}

} // namespace orvane
