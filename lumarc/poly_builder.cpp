/*
 * Appends regular-polygon, ellipse and star outlines to the caller's array without clearing it;
 * every builder clamps its vertex count through one helper and places vertex i of n at an equal
 * angular step.
 */
#include "lumarc/poly_builder.h"

#include "core/scalar_math.h"

namespace orvane
{

namespace
{
constexpr float two_pi = 6.2831855f;

int clamp_vertex_count(int n)
{
    return clamp(n, 3, 256);
}

float vertex_angle(int i, int n)
{
    return two_pi * float(i) / float(n);
}
} // namespace

void PolyBuilder::createRegularPolygon(array<vec2>& points, int n, float radius)
{
    n = clamp_vertex_count(n);
    for(int i = 0; i < n; i++)
    {
        const float a = vertex_angle(i, n);
        points.push_back(vec2(mCos(a) * radius, mSin(a) * radius));
    }
}

void PolyBuilder::createEllipsePolygon(array<vec2>& points, const vec2& radii, int n)
{
    n = clamp_vertex_count(n);
    for(int i = 0; i < n; i++)
    {
        const float a = vertex_angle(i, n);
        points.push_back(vec2(mCos(a) * radii.x, mSin(a) * radii.y));
    }
}

void PolyBuilder::createStarPolygon(array<vec2>& points, int n, float radius, float innerRadius, float innerOffset)
{
    // With equal radii the odd vertices would lie on the outer circle too, so the plain n-gon is
    // built instead.
    if(radius == innerRadius)
    {
        createRegularPolygon(points, n, radius);
        return;
    }
    // Doubled after clamping: n = 5 gives 10 vertices 36 degrees apart, outer at even i and inner
    // at odd i.
    const int vertices = 2 * clamp_vertex_count(n);
    for(int i = 0; i < vertices; i++)
    {
        const bool inner = i & 1;
        const float a = vertex_angle(i, vertices) + (inner ? innerOffset : 0);
        const float r = inner ? innerRadius : radius;
        points.push_back(vec2(mCos(a) * r, mSin(a) * r));
    }
}

} // namespace orvane
