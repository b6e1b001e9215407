#pragma once
// How many triangles of a level's wall mesh hold a point: 1 where the mesh
// draws rock, 0 on open floor (the point must lie off the triangles' edges).
// For the wall tests of the drawing layer and of the shipped levels.

#include "lumarc/polytron.h"
#include "tests/decomposition/polygon_oracles.h"

namespace orvane::test
{

inline int wall_coverage(const polytron& mesh, const vec2& p)
{
    int covered = 0;
    const glm::dvec2 q(p.x, p.y);
    for(uint32_t k = 0; k + 2 < mesh.tri_prim.vertex_count; k += 3)
    {
        decomposition::Points corners;
        for(uint32_t i = 0; i < 3; i++)
            corners.push_back(glm::dvec2(mesh.verts[mesh.indices[k + i]].x, mesh.verts[mesh.indices[k + i]].y));
        covered += decomposition_test::insideByRayCast(corners, {0, 1, 2}, q) ? 1 : 0;
    }
    return covered;
}

} // namespace orvane::test
