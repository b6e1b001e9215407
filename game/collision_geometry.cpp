/*
 * Implements the polygon, circle and segment tests declared in the header, each walking the
 * polygon's edges from the last vertex round to the first. The swept tests are built in layers.
 * PolygonSweptCircleIntersect first tries the static overlap of PolygonCircleIntersect, which
 * itself starts with PolygonContains. It then tries the sweep of SweptCircleEdgeVertexIntersect,
 * whose vertex and edge contacts, like those of CircleLineIntersect, are roots found by
 * FindLowestRootInInterval.
 */
#include "game/collision_geometry.h"

#include <cmath>

namespace orvane
{

bool PolygonLineIntersect(const vec2* polygon, uint32_t count, const vec2& start, const vec2& end, float& t,
                          vec2& normal)
{
    if(count == 0)
        return false;
    const vec2 d = end - start;
    // Starts above any accepted s, which is at most 1, so best > 1 afterwards means no edge was
    // crossed; the strict s < best keeps the earlier edge on a tie.
    float best = 100;
    vec2 prev = polygon[count - 1];
    for(uint32_t i = 0; i < count; i++)
    {
        const vec2 p = polygon[i];
        const vec2 e = p - prev;
        // Zero when the segment and the edge are parallel; such an edge is skipped rather than
        // divided by zero.
        const float den = d.y * e.x - d.x * e.y;
        if(den != 0)
        {
            const float s = ((start.x - prev.x) * e.y + (prev.y - start.y) * e.x) / den;
            const float u = ((start.x - prev.x) * d.y + (prev.y - start.y) * d.x) / den;
            if(s >= 0 && s <= 1 && u >= 0 && u <= 1 && s < best)
            {
                best = s;
                normal.set(e.y, -e.x);
            }
        }
        prev = p;
    }
    if(best > 1)
        return false;
    t = best;
    return true;
}

bool CircleLineIntersect(const vec2& center, float radius, const vec2& start, const vec2& end, float& t)
{
    const vec2 b = center - start;
    const vec2 d = end - start;
    if(b.len() <= radius)
    {
        t = 0;
        return true;
    }
    // Solves |t d - b|^2 = r^2, that is (d.d) t^2 - 2 (b.d) t + b.b - r^2 = 0; with upper 100 the
    // hit may lie up to 100 segment lengths past start.
    return FindLowestRootInInterval(d.dot(d), -2 * b.dot(d), b.dot(b) - radius * radius, 100, t);
}

bool FindLowestRootInInterval(float a, float b, float c, float upper, float& t)
{
    const float disc = b * b - 4 * a * c;
    // Also refuses a NaN discriminant.
    if(!(disc >= 0))
        return false;
    const float sign = b < 0 ? -1.0f : 1.0f;
    // The stable form of the quadratic formula: q takes the sum that adds magnitudes, and the
    // roots are q/a and c/q. For a=1, b=-3, c=2: disc=1, q=2, roots 2 and 1, swapped to 1 and 2,
    // so t=1.
    const float q = -0.5f * (b + sign * std::sqrt(disc));
    float r1 = q / a;
    float r2 = c / q;
    if(r1 > r2)
        Swap(r1, r2);
    if(r1 >= 0 && r1 <= upper)
    {
        t = r1;
        return true;
    }
    if(r2 >= 0 && r2 <= upper)
    {
        t = r2;
        return true;
    }
    return false;
}

void Swap(float& a, float& b)
{
    const float kept = a;
    a = b;
    b = kept;
}

bool PolygonContains(const vec2* polygon, uint32_t count, const vec2& point)
{
    if(count == 0)
        return false;
    vec2 prev = polygon[count - 1];
    for(uint32_t i = 0; i < count; i++)
    {
        const vec2 p = polygon[i];
        // A positive cross product puts the point on the outer side of this edge under the
        // header's winding; zero, on the edge's line, still counts as inside.
        if((prev - p).cross(point - p) > 0)
            return false;
        prev = p;
    }
    return true;
}

bool PolygonCircleIntersect(const vec2* polygon, uint32_t count, const vec2& center, float squared_radius,
                            vec2& point)
{
    if(count == 0)
        return false;
    if(PolygonContains(polygon, count, center))
    {
        point = center;
        return true;
    }
    // best starts at r^2 and only distances <= best are kept, so a circle that just touches counts
    // and the nearest candidate wins.
    float best = squared_radius;
    bool found = false;
    vec2 prev = polygon[count - 1];
    for(uint32_t i = 0; i < count; i++)
    {
        const vec2 p = polygon[i];
        const vec2 e = prev - p;
        const vec2 w = center - p;
        const float k = w.dot(e);
        const float edge_squared = e.lenSquared();
        // e runs from p towards prev; a negative projection k puts the centre behind p, so the
        // vertex itself is this edge's nearest point.
        if(k < 0)
        {
            if(w.lenSquared() <= best)
            {
                found = true;
                point = p;
                best = w.lenSquared();
            }
        }
        else if(edge_squared >= k)
        {
            // Here 0 <= k <= |e|^2, so the foot of the perpendicular q lies on the edge; a
            // projection past prev is left out.
            const vec2 q = p + e * (k / edge_squared);
            const float distance_squared = (q - center).lenSquared();
            if(distance_squared <= best)
            {
                found = true;
                point = q;
                best = distance_squared;
            }
        }
        prev = p;
    }
    return found;
}

bool SweptCircleEdgeVertexIntersect(const vec2* polygon, uint32_t count, const vec2& center,
                                    const vec2& displacement, float a0, float b0, float squared_radius,
                                    vec2& point, float& t)
{
    if(count == 0)
        return false;
    const vec2& v = displacement;
    float best = 1;
    bool found = false;
    vec2 prev = polygon[count - 1];
    for(uint32_t i = 0; i < count; i++)
    {
        const vec2 p = polygon[i];
        const vec2 w = p - center;
        // Vertex contact: |w - t v|^2 = r^2, negated into A t^2 + B t + C = 0. With best as the
        // upper bound, a root is taken only when it comes no later than the contact found so far.
        const float A = a0 - v.lenSquared();
        const float B = b0 + 2 * v.dot(w);
        const float C = squared_radius - w.lenSquared();
        float root;
        if(FindLowestRootInInterval(A, B, C, best, root))
        {
            found = true;
            best = root;
            point = p;
        }
        const vec2 e = prev - p;
        const float ed = e.dot(v);
        const float ew = e.dot(w);
        const float el = e.lenSquared();
        // The same condition against the edge's line, multiplied through by |e|^2 so no division
        // is needed.
        if(FindLowestRootInInterval(el * A + ed * ed, el * B - 2 * ew * ed, el * C + ew * ew, best, root))
        {
            // m is the contact's position along e scaled by |e|^2; only 0..|e|^2 lies on the edge
            // itself.
            const float m = root * ed - ew;
            if(m >= 0 && m <= el)
            {
                found = true;
                best = root;
                point = p + e * (m / el);
            }
        }
        prev = p;
    }
    if(found)
        t = best;
    return found;
}

bool PolygonSweptCircleIntersect(const vec2* polygon, uint32_t count, const vec2& center,
                                 const vec2& displacement, float radius, vec2& point, float& t)
{
    if(PolygonCircleIntersect(polygon, count, center, radius * radius, point))
    {
        t = 0;
        return true;
    }
    return SweptCircleEdgeVertexIntersect(polygon, count, center, displacement, 0, 0, radius * radius, point, t);
}

} // namespace orvane
