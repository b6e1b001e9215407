#pragma once
// Triangulate: ear clipping of a simple polygon's outline into triangles.
//
// Orientation follows the usual shoelace sign (counter-clockwise positive
// with y up); the triangles always come out counter-clockwise, whatever the
// outline's direction. Cost is cubic in the point count in the worst case,
// so callers bound the count of outlines read from files.

#include "core/array.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

struct Triangulate
{
    // Appends the triangles (three points each) of contour to result. A
    // contour whose last point equals its first is taken without the last.
    // False when the contour has fewer than three points or could not be
    // cut all the way (some self-intersecting outlines); the triangles cut
    // until then stay in result.
    static bool Process(const array<vec2>& contour, array<vec2>& result);
    // Signed shoelace area of count points, the last pairing with the first.
    static float Area(const vec2* contour, uint32_t count);
    // True when P lies inside the counter-clockwise triangle A, B, C or on
    // one of its edges.
    static bool InsideTriangle(const vec2& A, const vec2& B, const vec2& C, const vec2& P);

private:
    // Whether the corner u, v, w of the remaining points (indices into V,
    // m of them) is a convex ear with no other remaining point in it.
    static bool Snip(const vec2* contour, uint32_t u, uint32_t v, uint32_t w, uint32_t m, const uint32_t* V);
};

} // namespace orvane
