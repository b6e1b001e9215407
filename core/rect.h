#pragma once
// Rect: an axis-aligned box of floats (collision extents, zones, the
// interface). It is valid when min <= max in both axes; a box with zero
// extent in either axis is empty.

#include "core/vector_math.h"

namespace orvane
{

struct Rect
{
    vec2 min;
    vec2 max;

    Rect() {}
    // The box with corners p and q, in any order.
    Rect(const vec2& p, const vec2& q) { set(p, q); }
    Rect(float x1, float y1, float x2, float y2) { set(vec2(x1, y1), vec2(x2, y2)); }

    void set(const vec2& p, const vec2& q)
    {
        min.set(orvane::min(p.x, q.x), orvane::min(p.y, q.y));
        max.set(orvane::max(p.x, q.x), orvane::max(p.y, q.y));
    }

    vec2 getCenter() const { return (min + max) * 0.5f; }
    vec2 getExtents() const { return max - min; }
    bool isEmpty() const { return min.x >= max.x || min.y >= max.y; }

    // Overlap with the edges excluded: boxes that only touch do not intersect.
    bool intersects(const Rect& r) const
    {
        return min.x < r.max.x && min.y < r.max.y && max.x > r.min.x && max.y > r.min.y;
    }
    // Edges included.
    bool contains(const vec2& p) const { return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y; }

    // Adds margin on every side.
    void expand(const vec2& margin)
    {
        min -= margin;
        max += margin;
    }

    // Grows to cover r.
    void unionRect(const Rect& r)
    {
        min.setMin(r.min);
        max.setMax(r.max);
    }

    // Grows to cover p.
    void unionPoint(const vec2& p)
    {
        if(p.x < min.x)
            min.x = p.x;
        else if(p.x > max.x)
            max.x = p.x;
        if(p.y < min.y)
            min.y = p.y;
        else if(p.y > max.y)
            max.y = p.y;
    }

    // Grows to include p. A box started from one point and given every
    // further point of a path ends as the bounding box of the path.
    void intersect(const vec2& p)
    {
        min.setMin(p);
        max.setMax(p);
    }
};

} // namespace orvane
