#include "sim_objects/barrier.h"

#include "core/log.h"
#include "core/memory_functions.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/grid_database.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

namespace
{

// The unit direction from a to b; (1, 0) when they coincide.
vec2 direction(const vec2& a, const vec2& b)
{
    vec2 d = b - a;
    if(d.isZero())
        return vec2(1, 0);
    d.normalize();
    return d;
}

// How far the segment after a joint reaches back past it: half the width
// times the tangent of half the turn, less the overlap; nothing at a turn
// back sharper than sharp_turn_dot. The dot product of two unit vectors can
// round just past 1, so it is clamped before acos.
float jointExtension(const vec2& incoming, const vec2& outgoing, float width)
{
    const double t = std::clamp(double(outgoing.dot(incoming)), -1.0, 1.0);
    if(t < Barrier::sharp_turn_dot)
        return 0;
    double extension = double(width) * 0.5 * std::tan(std::acos(t) / 2);
    if(extension > Barrier::joint_overlap)
        extension -= Barrier::joint_overlap;
    return float(extension);
}

bool allFinite(const array<float>& values)
{
    for(float value : values)
        if(!std::isfinite(value))
            return false;
    return true;
}

// Whether every wall built from ends (start, end pairs) has a finite length
// and a finite rectangle around it: finite but huge level numbers can still
// overflow in the joints, the directions or the width around a segment.
bool wallsAreFinite(const array<vec2>& ends, float width)
{
    const float grow = std::fabs(width);
    for(uint32_t i = 0; i + 1 < ends.size(); i += 2)
    {
        Rect extent(ends[i], ends[i + 1]);
        extent.expand(vec2(grow, grow));
        if(!std::isfinite((ends[i + 1] - ends[i]).len()) || !extent.min.isFinite() || !extent.max.isFinite())
            return false;
    }
    return true;
}

} // namespace

Barrier::Barrier(const vec2& start, const vec2& end, float width) : mStart(start), mEnd(end), mWidth(width)
{
    mObjectTypeMask = BarrierType | CommandMapVisType;
    Rect extent(start, end);
    const float grow = std::fabs(width);
    extent.expand(vec2(grow, grow));
    setExtent(extent);
    // A rectangle half the width to each side of the segment. A negative
    // width (a void) flips the offset, so the quad is wound the other way.
    const vec2 d = end - start;
    vec2 offset(d.y, -d.x);
    offset.normalize(width * 0.5f);
    mQuad[0] = start + offset;
    mQuad[1] = end + offset;
    mQuad[2] = end - offset;
    mQuad[3] = start - offset;
}

void Barrier::register_class(type_database& db)
{
    db.begin_class("Barrier", get_global_type_record<Barrier>(), get_global_type_record<GameObject>(), false);
    db.end_class();
}

bool Barrier::getCollisionPoly(array<vec2>& polygon)
{
    for(const vec2& corner : mQuad)
        polygon.push_back(corner);
    return true;
}

// ---- Building walls -----------------------------------------------------------------------

void Barrier::constructBarrierPoints(const array<vec2>& points, float width, array<vec2>& out)
{
    const uint32_t count = points.size();
    if(count < 2)
        return;
    const bool closed = points[0] == points[count - 1];
    array<vec2> directions;
    for(uint32_t i = 0; i + 1 < count; i++)
        directions.push_back(direction(points[i], points[i + 1]));

    // extensions[i]: how far segment i reaches back past its first point (and
    // segment i - 1 past its last). The first joint wraps around from the
    // last segment; the last segment's far end takes the first joint's.
    array<float> extensions;
    vec2 previous = directions.last();
    for(const vec2& d : directions)
    {
        extensions.push_back(jointExtension(previous, d, width));
        previous = d;
    }
    extensions.push_back(extensions[0]);

    for(uint32_t i = 0; i + 1 < count; i++)
    {
        const float start = closed || i > 0 ? extensions[i] : 0;
        const float end = closed || i + 2 < count ? extensions[i + 1] : 0;
        out.push_back(points[i] - directions[i] * start);
        out.push_back(points[i + 1] + directions[i] * end);
    }
}

bool Barrier::constructBarriers(Game* game, const array<float>& points, float width)
{
    if(!allFinite(points) || !std::isfinite(width))
    {
        ORVANE_LOG("orvane_game", "Walls with a number that is not finite refused");
        return false;
    }
    array<vec2> list;
    for(uint32_t i = 1; i < points.size(); i += 2)
        list.push_back(vec2(points[i - 1], points[i]));
    if(list.size() < 2)
        return true;
    array<vec2> ends;
    constructBarrierPoints(list, width, ends);
    if(!wallsAreFinite(ends, width))
    {
        ORVANE_LOG("orvane_game", "Walls from (%g, %g) whose joints, lengths or widths overflow refused",
                   double(list[0].x), double(list[0].y));
        return false;
    }
    for(uint32_t i = 0; i + 1 < ends.size(); i += 2)
    {
        Barrier* const barrier = new(__FILE__, __LINE__) Barrier(ends[i], ends[i + 1], width);
        barrier->addToGame(game);
    }
    if(!game->isServer())
        game->addWallOutline(list, width);
    return true;
}

bool Barrier::is_clockwise(const array<vec2>& points)
{
    float sum = 0;
    for(uint32_t i = 0; i + 1 < points.size(); i++)
        sum += (points[i + 1].x - points[i].x) * (points[i].y + points[i + 1].y);
    return sum >= 0;
}

void Barrier::reverse_winding(array<vec2>& points)
{
    const uint32_t count = points.size();
    for(uint32_t i = 0; i < count / 2; i++)
        std::swap(points[i], points[count - 1 - i]);
}

// ---- The drawn outline --------------------------------------------------------------------

int32_t& Barrier::GetBarrierChangeIndex()
{
    static int32_t index = 1;
    return index;
}

void Barrier::updateRenderLines()
{
    if(mCachedChangeIndex == GetBarrierChangeIndex())
        return;
    mCachedChangeIndex = GetBarrierChangeIndex();
    mRenderLines.clear();
    array<vec2> quad;
    getCollisionPoly(quad);
    for(uint32_t i = 0; i < 4; i++)
    {
        mRenderLines.push_back(quad[(i + 3) % 4]);
        mRenderLines.push_back(quad[i]);
    }
    if(!mGame)
        return;
    GridDatabase::ScratchList found(mGame->getGridDatabase());
    findObjects(BarrierType, found.objects(), getExtent());
    for(GameObject* other : found.objects())
    {
        array<vec2>& polygon = found.polygon();
        polygon.clear();
        if(other != this && other->getCollisionPoly(polygon))
            clipRenderLinesToPoly(polygon);
    }
}

// Each line is cut by the polygon's edges in turn: a piece wholly outside an
// edge survives as it is; a line crossing an edge leaves its outer part and
// goes on with its inner part; what is inside every edge is dropped.
void Barrier::clipRenderLinesToPoly(const array<vec2>& polygon)
{
    const uint32_t corners = polygon.size();
    array<vec2> kept;
    for(uint32_t line = 0; line + 1 < mRenderLines.size(); line += 2)
    {
        vec2 a = mRenderLines[line];
        vec2 b = mRenderLines[line + 1];
        for(uint32_t i = 0; i < corners; i++)
        {
            const vec2& h = polygon[(i + corners - 1) % corners];
            const vec2& o = polygon[i];
            vec2 normal(-(o.y - h.y), o.x - h.x);
            normal.normalize();
            const float edge = normal.dot(h);
            const float at_a = normal.dot(a);
            const float at_b = normal.dot(b);
            const bool a_inside = at_a >= edge;
            const bool b_inside = at_b >= edge;
            if(!a_inside && !b_inside)
            {
                kept.push_back(a);
                kept.push_back(b);
                break;
            }
            if(a_inside == b_inside)
                continue;
            const vec2 cut = a + (b - a) * ((edge - at_a) / (at_b - at_a));
            if(a_inside)
            {
                kept.push_back(cut);
                kept.push_back(b);
                b = cut;
            }
            else
            {
                kept.push_back(a);
                kept.push_back(cut);
                a = cut;
            }
        }
    }
    mRenderLines = kept;
}

} // namespace orvane
