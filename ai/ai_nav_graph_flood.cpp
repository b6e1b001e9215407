// The flood of the navigation graph: a node at every point of the flood grid
// that no wall, engineered object or pad comes within node_clearance of.
//
// Rather than asking the grid around every point, each such shape marks the
// points near it once, walking only the flood columns its polygon spans and,
// in each, the rows its polygon reaches there. A level of thousands of long
// walls stacked on one another then costs what its walls' footprints hold,
// not what their extents cover. A point is marked by the same test as
// badSpotForAIPathNode, so the flood drops the nodes it would.
#include "ai/ai_nav_graph.h"

#include "game/collision_geometry.h"
#include "game/game_object.h"

#include <algorithm>
#include <utility>

namespace orvane
{

namespace
{

// The flood's coordinates along one axis, from its own loop (the points must
// be the very floats that loop makes); false past limit of them.
bool floodAxis(float low, float high, float spacing, uint32_t limit, array<float>& out)
{
    for(float at = low; at < high; at += spacing)
    {
        out.push_back(at);
        if(out.size() > limit)
            return false;
    }
    return true;
}

// The lowest and highest y of the polygon's edges within the strip
// low <= x <= high; false when no edge reaches into it.
bool yRangeInStrip(const array<vec2>& polygon, float low, float high, float& lowest, float& highest)
{
    bool found = false;
    const uint32_t count = polygon.size();
    for(uint32_t i = 0; i < count; i++)
    {
        vec2 a = polygon[i];
        vec2 b = polygon[(i + 1) % count];
        if(a.x > b.x)
            std::swap(a, b);
        if(b.x < low || a.x > high)
            continue;
        const float run = b.x - a.x;
        const float ya = a.x < low && run > 0 ? a.y + (b.y - a.y) * ((low - a.x) / run) : a.y;
        const float yb = b.x > high && run > 0 ? a.y + (b.y - a.y) * ((high - a.x) / run) : b.y;
        lowest = found ? std::min({lowest, ya, yb}) : std::min(ya, yb);
        highest = found ? std::max({highest, ya, yb}) : std::max(ya, yb);
        found = true;
    }
    return found;
}

// The index of the first coordinate at or above value.
uint32_t firstAtOrAbove(const array<float>& axis, float value)
{
    return uint32_t(std::lower_bound(axis.begin(), axis.end(), value) - axis.begin());
}

} // namespace

bool AINavGraph::blocksSpot(GameObject* object, const array<vec2>& polygon, const vec2& pos)
{
    vec2 nearest;
    return object->getExtent().intersects(boxAround(pos, node_clearance)) &&
           PolygonCircleIntersect(polygon.begin(), polygon.size(), pos, node_clearance * node_clearance, nearest);
}

// Every shape near the flood's area marks the points it blocks. A point is
// looked at only within the rows the polygon spans in the point's column,
// widened by the clearance and a unit for rounding.
void AINavGraph::markBlockedPoints(const array<float>& xs, const array<float>& ys, array<uint8_t>& blocked)
{
    const float reach = node_clearance + 1;
    const Rect area(vec2(xs.first(), ys.first()) - vec2(reach, reach), vec2(xs.last(), ys.last()) + vec2(reach, reach));
    mSpotObjects.resize(0);
    findObjects(traverse_mask, mSpotObjects, area);
    for(GameObject* object : mSpotObjects)
    {
        mSpotPolygon.resize(0);
        if(!object->getCollisionPoly(mSpotPolygon) || mSpotPolygon.is_empty())
            continue;
        Rect bounds(mSpotPolygon.first(), mSpotPolygon.first());
        for(const vec2& corner : mSpotPolygon)
            bounds.unionPoint(corner);
        for(uint32_t i = firstAtOrAbove(xs, bounds.min.x - reach); i < xs.size() && xs[i] <= bounds.max.x + reach; i++)
        {
            float lowest, highest;
            if(!yRangeInStrip(mSpotPolygon, xs[i] - reach, xs[i] + reach, lowest, highest))
                continue;
            for(uint32_t j = firstAtOrAbove(ys, lowest - reach); j < ys.size() && ys[j] <= highest + reach; j++)
            {
                uint8_t& mark = blocked[i * ys.size() + j];
                if(!mark && blocksSpot(object, mSpotPolygon, vec2(xs[i], ys[j])))
                    mark = 1;
            }
        }
    }
}

void AINavGraph::flood(const Rect& extents)
{
    array<float> xs, ys;
    if(!floodAxis(extents.min.x, extents.max.x, mFloodSpacing, max_flood_nodes, xs) ||
       !floodAxis(extents.min.y, extents.max.y, mFloodSpacing, max_flood_nodes, ys) ||
       uint64_t(xs.size()) * ys.size() > max_flood_nodes || xs.is_empty() || ys.is_empty())
        return;
    array<uint8_t> blocked;
    blocked.resize(xs.size() * ys.size());
    for(uint8_t& mark : blocked)
        mark = 0;
    markBlockedPoints(xs, ys, blocked);
    for(uint32_t i = 0; i < xs.size(); i++)
        for(uint32_t j = 0; j < ys.size(); j++)
            if(!blocked[i * ys.size() + j])
                dropNode(vec2(xs[i], ys[j]), false, false, false);
}

} // namespace orvane
