#pragma once
// The free geometry under moving-object collision, line-of-sight tests,
// turrets, sparks and bots. World units throughout.
//
// A polygon is count vertices; the edge of vertex i runs from the previous
// vertex to vertex i, vertex 0's previous vertex being the last one. The
// game's convex polygons are wound so that (prev - p) x (q - p) <= 0 for every
// point q inside, where a x b = a.x b.y - a.y b.x.

#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

// The first crossing of the segment start..end with an edge: t in 0..1 along
// the segment and the edge's normal (e.y, -e.x), not normalised. Parallel
// edges never hit; on a tie the earlier edge wins.
bool PolygonLineIntersect(const vec2* polygon, uint32_t count, const vec2& start, const vec2& end, float& t,
                          vec2& normal);

// The first time t in 0..100 (in segment lengths) at which the line from start
// towards end enters the circle; 0 when start lies inside or on it.
bool CircleLineIntersect(const vec2& center, float radius, const vec2& start, const vec2& end, float& t);

// The smallest root of a t^2 + b t + c = 0 that lies in 0..upper.
bool FindLowestRootInInterval(float a, float b, float c, float upper, float& t);

void Swap(float& a, float& b);

// True when the point lies inside or on the convex polygon.
bool PolygonContains(const vec2* polygon, uint32_t count, const vec2& point);

// Whether the circle touches or lies in the polygon; point is then the polygon
// point nearest the centre (the centre itself when it lies inside).
bool PolygonCircleIntersect(const vec2* polygon, uint32_t count, const vec2& center, float squared_radius,
                            vec2& point);

// The first time t in 0..1 at which a circle whose centre moves by
// displacement touches a vertex or an edge, and the touched point. a0 and b0
// add to the quadratic's first two coefficients (0 for a plain sweep).
bool SweptCircleEdgeVertexIntersect(const vec2* polygon, uint32_t count, const vec2& center,
                                    const vec2& displacement, float a0, float b0, float squared_radius,
                                    vec2& point, float& t);

// The first contact of a circle moving by displacement with the polygon:
// t = 0 when it touches already, else the sweep's first contact in 0..1.
bool PolygonSweptCircleIntersect(const vec2* polygon, uint32_t count, const vec2& center,
                                 const vec2& displacement, float radius, vec2& point, float& t);

} // namespace orvane
