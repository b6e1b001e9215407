#pragma once
// The polygon decomposition library, fifth step: the triangles of one area
// with holes (an outer boundary and the loops directly inside it of the
// opposite winding), over the library's point indices.
//
// Every hole is joined to the rest of the boundary by a bridge between two
// mutually visible corners (the hole's rightmost corner and a corner found by
// casting a ray in +x); the bridged rings are walked into one simple polygon
// in which the bridge corners appear twice; ears are clipped from that
// polygon, the sharpest convex corner first. Corner directions are taken in
// the frame of the edge arriving at the corner and the outer boundary's
// winding w is applied to every ring, so convexity does not depend on the
// area's winding.
//
// An area that no simple outer boundary with simple, properly nested holes
// gives (no edge to the right of a hole, no way on at a bridge corner, no ear
// left, or a walk that does not close) gets no triangles, with one line on the
// "level_geometry" log channel; every walk and loop here is bounded. Progress
// lines go to the "decomposition" channel (decomposition/progress-log.h).

#include "decomposition/polygon-decomposition.h"

#include <glm/vec3.hpp>

#include <vector>

namespace decomposition
{

// One triangle: the point indices of the previous corner, the ear corner and
// the next corner, in the polygon's direction.
using Triangle = glm::ivec3;

std::vector<Triangle> triangulatePolygonWithHoles(const Points& points, const PolygonWithHoles& area);

} // namespace decomposition
