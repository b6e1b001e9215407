// Building the shadow volume's edge list: the back-face test, the split at
// angle 0 and the merge of one edge into the sorted list.
#include "lumarc/shadow_volume.h"

#include "core/log.h"

namespace orvane
{
namespace
{
constexpr float full_turn = 2 * float_pi;

// The merge's trouble reports are on unless a program switches them off.
struct shadow_volume_log_on_at_start
{
    shadow_volume_log_on_at_start() { ORVANE_LOG_ENABLE("shadow_volume"); }
} const log_on_at_start;

polar_point polar(const vec2& p)
{
    polar_point result;
    result.set(p);
    return result;
}

// The part of e between the directions of a and b, where they cut into it.
shadow_volume::shadow_edge clip_to_angles(const shadow_volume::shadow_edge& e, const polar_point& a,
                                          const polar_point& b)
{
    shadow_volume::shadow_edge clipped = e;
    if(a.angle > e.start.angle)
        shadow_volume::clip_intersect(e.start, e.end, a, clipped.start);
    if(b.angle < e.end.angle)
        shadow_volume::clip_intersect(e.start, e.end, b, clipped.end);
    if(clipped.end.angle < clipped.start.angle)
        ORVANE_LOG("shadow_volume", "problem!");
    return clipped;
}

// Where the edge a-b crosses the line of clipped.
polar_point crossing(const polar_point& a, const polar_point& b, const shadow_volume::shadow_edge& clipped)
{
    vec2 along = clipped.end.point - clipped.start.point;
    vec2 normal(-along.y, along.x);
    normal.normalize();
    const float from_a = normal.dot(a.point);
    const float t = (normal.dot(clipped.start.point) - from_a) / (normal.dot(b.point) - from_a);
    if(!(t >= 0 && t <= 1))
        ORVANE_LOG("shadow_volume", "Problem!");
    return polar(a.point + (b.point - a.point) * t);
}
} // namespace

void shadow_volume::clip_intersect(const polar_point& p, const polar_point& q, const polar_point& ray,
                                   polar_point& out)
{
    const float da = p.point.dot(ray.perp);
    const float db = q.point.dot(ray.perp);
    const float t = -da / (db - da);
    out.set(p.point + (q.point - p.point) * t);
    out.angle = ray.angle;
}

void shadow_volume::add_edge(vec2 a, vec2 b, bool border)
{
    const vec2 along = b - a;
    const vec2 normal(-along.y, along.x);
    if(normal.dot(b) >= 0)
        return; // faces away from the viewer

    polar_point pa = polar(a);
    polar_point pb = polar(b);
    if(pa.angle <= pb.angle)
    {
        add_shadow_edge(pa, pb, border);
        return;
    }
    // Crosses the positive x axis: one part ends at 2 pi, the other starts at 0.
    const float t = -a.y / (b.y - a.y);
    polar_point on_axis = polar(a + along * t);
    on_axis.angle = full_turn;
    add_shadow_edge(pa, on_axis, border);
    on_axis.angle = 0;
    add_shadow_edge(on_axis, pb, border);
}

void shadow_volume::add_shadow_edge(polar_point& a, polar_point& b, bool border)
{
    uint32_t i = 0;
    for(;;)
    {
        if(i == _edges.size())
        {
            // Beyond the last edge: only a border has something to show there.
            if(border)
                _edges.push_back(shadow_edge(a, b));
            return;
        }
        if(a.angle >= _edges[i].end.angle && a.angle >= _edges[i].start.angle)
        {
            i++; // the new edge lies beyond this one
            continue;
        }
        const shadow_edge e = _edges[i]; // a copy: insertions move the list
        if(a.angle < e.start.angle)
        {
            // Part of the new edge lies in the gap before e: a border fills
            // it, a wall has nothing there to hide.
            if(b.angle <= e.start.angle)
            {
                if(border)
                    _edges.insert(i, shadow_edge(a, b));
                return;
            }
            polar_point at_start;
            clip_intersect(a, b, e.start, at_start);
            if(border)
                _edges.insert(i++, shadow_edge(a, at_start));
            a = at_start;
            if(a.angle >= e.end.angle)
            {
                i++;
                continue;
            }
        }
        // The part beyond e's end is merged after e.
        const bool rest = b.angle > e.end.angle;
        polar_point rest_start;
        const polar_point rest_end = b;
        if(rest)
        {
            clip_intersect(a, b, e.end, rest_start);
            b = rest_start;
        }
        i = merge_overlap(i, e, a, b);
        if(!rest)
            return;
        a = rest_start;
        b = rest_end;
        i++;
    }
}

uint32_t shadow_volume::merge_overlap(uint32_t i, const shadow_edge& e, const polar_point& a,
                                      const polar_point& b)
{
    const shadow_edge clipped = clip_to_angles(e, a, b);
    const bool cut_at_start = a.angle > e.start.angle;
    const bool cut_at_end = b.angle < e.end.angle;
    const float near_start = clipped.start.length;
    const float near_end = clipped.end.length;

    if(a.length <= near_start && b.length <= near_end)
    {
        // The new edge hides e over its whole range.
        if(cut_at_start)
            _edges.insert(i++, shadow_edge(e.start, clipped.start));
        _edges[i] = shadow_edge(a, b);
        if(cut_at_end)
            _edges.insert(++i, shadow_edge(clipped.end, e.end));
        return i;
    }
    const bool crosses = (a.length < near_start && b.length > near_end) ||
                         (a.length > near_start && b.length < near_end);
    if(!crosses)
        return i; // e is nearer: nothing changes

    const polar_point cross = crossing(a, b, clipped);
    if(a.length < near_start)
    {
        // New edge nearer up to the crossing, e nearer after it.
        if(cut_at_start)
            _edges.insert(i++, shadow_edge(e.start, clipped.start));
        _edges[i] = shadow_edge(a, cross);
        _edges.insert(++i, shadow_edge(cross, e.end));
        return i;
    }
    // e nearer up to the crossing, the new edge after it.
    _edges[i].end = cross;
    _edges.insert(++i, shadow_edge(cross, b));
    if(cut_at_end)
        _edges.insert(++i, shadow_edge(clipped.end, e.end));
    return i;
}

} // namespace orvane
