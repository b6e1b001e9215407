#pragma once
// PolyBuilder: outlines of regular shapes around the origin, appended to an
// array of points. Every vertex count is clamped to 3..256, and vertex i of
// n lies at the angle 2 pi i / n radians from the +x axis, counter-clockwise
// for positive radii.

#include "core/array.h"
#include "core/vector_math.h"

namespace orvane
{

struct PolyBuilder
{
    // n vertices (cos a, sin a) * radius.
    static void createRegularPolygon(array<vec2>& points, int n, float radius);
    // n vertices (cos a * radii.x, sin a * radii.y).
    static void createEllipsePolygon(array<vec2>& points, const vec2& radii, int n);
    // The regular polygon of n vertices when the two radii are equal;
    // otherwise 2n vertices at the angles 2 pi i / 2n, the even ones at the
    // outer radius, the odd ones at the inner radius and turned a further
    // innerOffset radians.
    static void createStarPolygon(array<vec2>& points, int n, float radius, float innerRadius, float innerOffset);
};

} // namespace orvane
