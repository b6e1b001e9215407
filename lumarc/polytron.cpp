// The single-precision wall mesh: from a polygon set or from one convex
// polygon, with the loops' edge directions, corner offsets and perimeter
// positions.
#include "lumarc/polytron.h"

#include "core/core_assert.h"
#include "decomposition/progress-log.h"

#include <cmath>

namespace orvane
{
namespace
{
vec2 toFloat(const glm::dvec2& p)
{
    return vec2(float(p.x), float(p.y));
}

// The offset at unit width from a corner whose arriving edge has direction a
// and leaving edge n: where the lines parallel to both edges at distance 1 on
// their (-d.y, d.x) side meet; the perpendicular of a when the edges are
// (nearly) parallel.
vec2 cornerOffset(const vec2& a, const vec2& n)
{
    const float b = a.y * n.x - a.x * n.y;
    if(std::fabs(b) < 1e-6f)
        return vec2(-a.y, a.x);
    const float i = -(a.x * a.x + a.y * a.y);
    const float f = -(n.x * n.x + n.y * n.y);
    return vec2((n.x * i - a.x * f) / b, (n.y * i - a.y * f) / b);
}
} // namespace

void polytron::clear()
{
    prims.clear();
    indices.clear();
    props.clear();
    verts.clear();
    tri_prim.vertex_count = 0;
}

void polytron::convex_poly(const array<vec2>& points, bool closed)
{
    convex_poly(points.size() ? &points[0] : nullptr, points.size(), closed);
}

void polytron::convex_poly(const vec2* points, unsigned vertex_count, bool closed)
{
    clear();
    if(vertex_count < 2)
    {
        // A closed wall given as two equal points comes here with one.
        decomposition::faultLine("A wall outline of %u points has no mesh", vertex_count);
        return;
    }
    const unsigned n = vertex_count;
    prims.resize(1);
    verts.resize(n);
    for(unsigned i = 0; i < n; i++)
        verts[i] = points[i];
    const unsigned triangles = 3 * n - 6;
    const unsigned loop = n + (closed ? 1 : 0);
    tri_prim = primitive{0, triangles, 0.0f};
    prims[0] = primitive{triangles, loop, 0.0f};
    indices.resize(triangles + loop);
    props.resize(triangles + loop);
    unsigned at = 0;
    for(unsigned i = 0; i + 2 < n; i++)
    {
        indices[at++] = 0;
        indices[at++] = i + 1;
        indices[at++] = i + 2;
    }
    for(unsigned i = 0; i < n; i++)
        indices[at++] = i;
    if(closed)
        indices[at++] = 0;
    bounds = Rect(points[0], points[0]);
    for(unsigned i = 1; i < n; i++)
        bounds.intersect(points[i]);
    compute_perimeters_and_normals();
}

void polytron::_recurse_count_tree_polys(decomposition::PolygonWithHolesTree& tree, unsigned& loops, unsigned& positions)
{
    loops += 1 + unsigned(tree.holes.size());
    positions += unsigned(tree.indices.size()) + 1;
    for(const decomposition::Polygon& hole : tree.holes)
        positions += unsigned(hole.indices.size()) + 1;
}

void polytron::_recurse_build_tree_polys(decomposition::PolygonWithHolesTree& tree, unsigned& loop, unsigned& position)
{
    // A hole winds against its area, so one direction serves the whole area.
    const bool backward = tree.getWinding() == decomposition::WindingNegative;
    _next_border_from_index_list(tree.indices, loop, position, backward);
    for(const decomposition::Polygon& hole : tree.holes)
        _next_border_from_index_list(hole.indices, loop, position, backward);
}

void polytron::_next_border_from_index_list(const std::vector<int32_t>& list, unsigned& loop, unsigned& position,
                                            bool reverse)
{
    const unsigned n = unsigned(list.size());
    prims[loop] = primitive{position, n + 1, 0.0f};
    for(unsigned i = 0; i < n; i++)
        indices[position++] = uint32_t(list[reverse ? n - 1 - i : i]);
    indices[position++] = uint32_t(list[reverse ? n - 1 : 0]);
    loop++;
}

void polytron::poly_tree(orvane::poly_tree& tree)
{
    clear();
    tree.compute_trees_and_tris();
    if(tree.verts.empty())
        return; // a level without walls or voids: an empty mesh

    verts.resize(unsigned(tree.verts.size()));
    for(unsigned i = 0; i < verts.size(); i++)
        verts[i] = toFloat(tree.verts[i]);
    bounds = Rect(verts[0], verts[0]);
    for(unsigned i = 1; i < verts.size(); i++)
        bounds.intersect(verts[i]);

    unsigned triangles = 0, loops = 0, positions = 0;
    for(const std::vector<decomposition::Triangle>& list : tree.tris)
        triangles += unsigned(list.size());
    for(decomposition::PolygonWithHolesTree& area : tree.trees)
        _recurse_count_tree_polys(area, loops, positions);
    prims.resize(loops);
    indices.resize(3 * triangles + positions);
    props.resize(3 * triangles + positions);

    tri_prim = primitive{0, 3 * triangles, 0.0f};
    unsigned position = 0;
    for(const std::vector<decomposition::Triangle>& list : tree.tris)
    {
        for(const decomposition::Triangle& t : list)
        {
            indices[position++] = uint32_t(t.x);
            indices[position++] = uint32_t(t.y);
            indices[position++] = uint32_t(t.z);
        }
    }
    unsigned loop = 0;
    for(decomposition::PolygonWithHolesTree& area : tree.trees)
        _recurse_build_tree_polys(area, loop, position);
    compute_perimeters_and_normals();
}

void polytron::compute_perimeters_and_normals()
{
    for(unsigned p = 0; p < prims.size(); p++)
        compute_loop(prims[p]);
}

void polytron::compute_loop(primitive& loop)
{
    const unsigned f = loop.first, m = loop.vertex_count;
    if(m < 2)
        return;
    const bool closed = indices[f] == indices[f + m - 1];

    // Edge directions and lengths; u holds each edge's length for now.
    float total = 0.0f;
    for(unsigned r = 1; r < m; r++)
    {
        const vec2 d = verts[indices[f + r]] - verts[indices[f + r - 1]];
        const float length = d.len();
        props[f + r].dir = length == 0.0f ? vec2(1.0f, 0.0f) : vec2(d.x / length, d.y / length);
        props[f + r].u = length;
        total += length;
    }
    const unsigned source = closed ? f + m - 1 : f + 1;
    props[f].dir = props[source].dir;
    props[f].u = props[source].u;

    // Corner offsets, from the last position handled back to the first.
    for(unsigned k = closed ? f + m - 2 : f + m - 1;; k--)
    {
        const vec2& leaving = k + 1 < f + m ? props[k + 1].dir : props[f + m - 1].dir;
        props[k].corner = cornerOffset(props[k].dir, leaving);
        if(k == f)
            break;
    }
    if(closed)
        props[f + m - 1].corner = props[f].corner;

    if(total == 0.0f)
        return; // a loop of zero length keeps its length 0 and its u values
    loop.length = total;
    float along = 0.0f;
    props[f].u = 0.0f;
    for(unsigned r = 1; r < m; r++)
    {
        along += props[f + r].u;
        props[f + r].u = along / total;
    }
}

} // namespace orvane
