#pragma once
// The level's wall geometry: the polygon set and the mesh built from it.
//
// poly_tree is the set of wall and void polygons of one level: double
// precision points shared by polygons of point indices. On request it runs
// the polygon decomposition once over all its polygons (crossing points,
// loops, nesting, areas with holes, triangles) and keeps the result until it
// is cleared; polygons added afterwards do not recompute it. Lifetime: owned
// by the client game, cleared when a level's transfer starts.
//
// polytron is a single-precision mesh built either from such a set or from
// one convex polygon: the points, one triangle list, and the border of every
// area as a closed loop of point indices, with per-position edge directions,
// corner offsets and perimeter positions, from which the outline band and the
// fill (lumarc/polytron_outline.h) are built. Every build replaces the whole
// mesh.
//
// Winding: a loop p0..pn-1 has the signed area sum (x[i+1] - x[i])·(y[i] +
// y[i+1])/2 over its edges, the last back to p0, and winding +1 when that is
// at least 0 (the decomposition library's convention: a square listed
// counter-clockwise in y-up axes has winding -1).
//
// Level data never reaches an assertion: a polygon whose points are not
// finite, or whose indices lie outside the set, is refused where it is added
// (logged on "level_geometry"); an empty set gives an empty mesh; a convex
// polygon of fewer than two points gives an empty mesh (logged).

#include "core/array.h"
#include "core/rect.h"
#include "core/vector_math.h"
#include "decomposition/polygon-decomposition.h"
#include "decomposition/triangulation.h"

#include <cstdint>
#include <vector>

namespace orvane
{

class poly_tree
{
public:
    // One entry per added polygon, in order of addition: the closed loop
    // through the listed points (the last joined back to the first).
    std::vector<std::vector<int32_t>> polys;
    // One triangle list per entry of `trees`, in the same order.
    std::vector<std::vector<decomposition::Triangle>> tris;
    // The points; grows with additions and with the crossing points the
    // computation appends.
    decomposition::Points verts;
    // The areas with holes; empty until computed.
    std::vector<decomposition::PolygonWithHolesTree> trees;

    // Appends n points read as n (x, y) float pairs; returns the index of the
    // first new point. Points that are not finite are kept (so the caller's
    // indices stay right) and refuse every polygon that uses them.
    unsigned add_vertices(const float* xy, unsigned n);
    unsigned add_vertices(const vec2* points, unsigned n);
    // Appends the polygon whose i-th index is base + idx[i]; refused when an
    // index lies outside the points or a point is not finite.
    void add_indexed_poly(const unsigned* idx, unsigned n, unsigned base);
    // Appends the n points and the polygon that lists them in order; refused
    // whole (no points added) when a point is not finite.
    void add_poly(const vec2* points, unsigned n);
    void clear();
    // Computes `trees` and `tris` unless `trees` already holds areas.
    void compute_trees_and_tris();
};

class polytron
{
public:
    // A run of positions of `indices`.
    struct primitive
    {
        uint32_t first = 0;
        uint32_t vertex_count = 0;
        float length = 0.0f; // a loop's perimeter; left unchanged for a loop of zero length
    };

    // What a loop position carries.
    struct index_prop
    {
        vec2 corner; // the corner offset at unit width, on the (-d.y, d.x) side of the edges d
        vec2 dir;    // unit direction of the edge arriving at this position
        float u = 0.0f; // distance along the loop over its length; 0 at the first position
    };

    primitive tri_prim;       // the triangles: positions 0 .. vertex_count - 1, three per triangle
    array<primitive> prims;   // one per border loop, in layout order
    array<uint32_t> indices;  // the triangles first, then the loops
    array<index_prop> props;  // one per position; only loop positions are written
    array<vec2> verts;
    Rect bounds;              // the box of all points; kept by clear() until the next build

    void clear();
    // The fan (0, i + 1, i + 2) and one loop over the points, closed by index 0
    // again when `closed`.
    void convex_poly(const vec2* points, unsigned vertex_count, bool closed);
    void convex_poly(const array<vec2>& points, bool closed);
    // The mesh of a polygon set, computing the set first: its triangles, then
    // for every area its outer loop and each hole, listed so that the area
    // lies on the right of every loop: forward in an area of winding +1,
    // backward in one of winding -1. The corner vectors of every border thus
    // point away from the area, onto the open side.
    void poly_tree(orvane::poly_tree& tree);
    void compute_perimeters_and_normals();

    // Steps of poly_tree(): count and write one area's outer loop and holes
    // (not its child areas); the counters advance in place.
    void _recurse_count_tree_polys(decomposition::PolygonWithHolesTree& tree, unsigned& loops, unsigned& positions);
    void _recurse_build_tree_polys(decomposition::PolygonWithHolesTree& tree, unsigned& loop, unsigned& position);
    // Writes one loop of n indices as n + 1 positions: forward L[0] .. L[n-1],
    // L[0]; backward L[n-1] .. L[0], L[n-1].
    void _next_border_from_index_list(const std::vector<int32_t>& list, unsigned& loop, unsigned& position,
                                      bool reverse);

private:
    void compute_loop(primitive& loop);
};

} // namespace orvane
