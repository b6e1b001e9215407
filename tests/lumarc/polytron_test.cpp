// The level polygon set and the wall mesh: additions and refusals, the one
// decomposition run, the mesh layout of triangles and loops, and the loops'
// directions, corner offsets and perimeter positions.
#include "decomposition/progress-log.h"
#include "lumarc/polytron.h"
#include "tests/decomposition/polygon_harness.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace orvane;
using test_support::channel_messages;

namespace
{

// Each coordinate is checked on its own, so a failure says whether x or y is off.
void expectNear(const vec2& actual, float x, float y, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

// The mesh point index at each position of the primitive, in order. Loop positions index both
// indices and props, which is why props[loop.first + k] belongs to position k.
std::vector<uint32_t> positions(const polytron& mesh, const polytron::primitive& p)
{
    std::vector<uint32_t> out;
    for(uint32_t k = p.first; k < p.first + p.vertex_count; k++)
        out.push_back(mesh.indices[k]);
    return out;
}

TEST(PolyTree, AddsPointsAndPolygons)
{
    poly_tree tree;
    const float xy[] = {0, 0, 4, 0, 4, 4};
    // add_vertices returns the index of the first point it added: 0 here, then 3 after these
    // three.
    EXPECT_EQ(tree.add_vertices(xy, 3), 0u);
    const vec2 more[] = {vec2(0, 4)};
    EXPECT_EQ(tree.add_vertices(more, 1), 3u);
    const unsigned idx[] = {0, 1, 2, 3};
    tree.add_indexed_poly(idx, 4, 0);
    // The third argument is added to each index: {0, 1} plus 2 gives {2, 3}.
    tree.add_indexed_poly(idx, 2, 2);
    const vec2 square[] = {vec2(10, 10), vec2(12, 10), vec2(12, 12)};
    // add_poly appends its points as new vertices, 4 to 6 here, and a polygon over them. The
    // points are stored as double vectors.
    tree.add_poly(square, 3);
    ASSERT_EQ(tree.polys.size(), 3u);
    EXPECT_EQ(tree.polys[1], (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(tree.polys[2], (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(tree.verts[5], glm::dvec2(12, 10));
    tree.clear();
    EXPECT_TRUE(tree.verts.empty() && tree.polys.empty() && tree.trees.empty() && tree.tris.empty());
}

TEST(PolyTree, RefusesPolygonsOverMissingOrNonFinitePoints)
{
    // Collects the messages of the "level_geometry" channel so the refusals can be counted.
    channel_messages faults("level_geometry");
    poly_tree tree;
    const float xy[] = {0, 0, 4, 0, NAN, 4};
    tree.add_vertices(xy, 3);
    const unsigned idx[] = {0, 1, 2};
    tree.add_indexed_poly(idx, 3, 0); // point 2 is not a number
    const unsigned far[] = {0, 1, 3};
    // Index 3 is past the three points added.
    tree.add_indexed_poly(far, 3, 0); // point 3 is missing
    const vec2 bad[] = {vec2(0, 0), vec2(INFINITY, 1), vec2(1, 1)};
    tree.add_poly(bad, 3);
    EXPECT_TRUE(tree.polys.empty());
    // A polygon refused by add_poly leaves the point list as it was, so its points are checked
    // before any is appended.
    EXPECT_EQ(tree.verts.size(), 3u); // the refused add_poly added no points
    EXPECT_EQ(faults.count("Refused a wall polygon of 3 points: point 2 is not finite"), 1u);
    EXPECT_EQ(faults.count("Refused a wall polygon of 3 points: point 3 is missing"), 1u);
    EXPECT_EQ(faults.count("Refused a wall polygon of 3 points: point 1 is not finite"), 1u);
}

TEST(PolyTree, DecomposesOnceAndKeepsTheResult)
{
    // Collects the decomposition's progress messages. Their count after the first run is the
    // baseline.
    channel_messages progress("decomposition");
    poly_tree tree;
    const vec2 a[] = {vec2(0, 0), vec2(4, 0), vec2(4, 4), vec2(0, 4)};
    const vec2 b[] = {vec2(2, 2), vec2(6, 2), vec2(6, 6), vec2(2, 6)};
    tree.add_poly(a, 4);
    tree.add_poly(b, 4);
    tree.compute_trees_and_tris();
    const size_t lines = progress.lines.size();
    EXPECT_GT(lines, 0u);
    ASSERT_EQ(tree.trees.size(), 1u); // the union, with the overlap as a child
    EXPECT_EQ(tree.trees[0].children.size(), 1u);
    ASSERT_EQ(tree.tris.size(), 1u);
    EXPECT_EQ(tree.tris[0].size(), 6u); // 8 corners
    EXPECT_EQ(tree.verts.size(), 10u);  // two crossing points appended

    // A second compute and a mesh build add no progress lines, so the decomposition runs once and
    // both reuse its result.
    tree.compute_trees_and_tris();
    polytron mesh;
    mesh.poly_tree(tree);
    EXPECT_EQ(progress.lines.size(), lines);
}

TEST(Polytron, AClosedTriangleGivesOneTriangleAndAFourPositionLoop)
{
    polytron mesh;
    const vec2 points[] = {vec2(0, 0), vec2(4, 0), vec2(0, 3)};
    // The edges are 4, 5 and 3, so the loop is 12 long. The triangle's 3 indices come first, so
    // the loop starts at index 3, and u at each position is the distance so far over 12: 0, 4/12,
    // 9/12 and 1.
    mesh.convex_poly(points, 3, true);
    EXPECT_EQ(mesh.tri_prim.first, 0u);
    EXPECT_EQ(mesh.tri_prim.vertex_count, 3u);
    ASSERT_EQ(mesh.prims.size(), 1u);
    EXPECT_EQ(positions(mesh, mesh.prims[0]), (std::vector<uint32_t>{0, 1, 2, 0}));
    EXPECT_FLOAT_EQ(mesh.prims[0].length, 12.0f);
    EXPECT_FLOAT_EQ(mesh.props[3].u, 0.0f);
    EXPECT_FLOAT_EQ(mesh.props[4].u, 4.0f / 12.0f);
    EXPECT_FLOAT_EQ(mesh.props[5].u, 9.0f / 12.0f);
    EXPECT_FLOAT_EQ(mesh.props[6].u, 1.0f);
    expectNear(mesh.bounds.min, 0, 0);
    expectNear(mesh.bounds.max, 4, 3);
}

TEST(Polytron, AnOpenTwoPointPathHasNoTrianglesAndPerpendicularCorners)
{
    polytron mesh;
    const vec2 points[] = {vec2(1, 1), vec2(1, 5)};
    // The path runs from (1, 1) up to (1, 5), so dir is (0, 1). The corner at each end is (-d.y,
    // d.x) = (-1, 0), square to the path.
    mesh.convex_poly(points, 2, false);
    EXPECT_EQ(mesh.tri_prim.vertex_count, 0u);
    ASSERT_EQ(mesh.prims.size(), 1u);
    EXPECT_EQ(mesh.prims[0].vertex_count, 2u);
    expectNear(mesh.props[0].corner, -1, 0);
    expectNear(mesh.props[1].corner, -1, 0);
    expectNear(mesh.props[0].dir, 0, 1);
}

TEST(Polytron, CornersOfASquareReachSqrtTwoOnTheLeftOfItsEdges)
{
    polytron mesh;
    const vec2 square[] = {vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)};
    // At each right angle the corner vector is the sum of the two edges' unit normals, which is
    // sqrt 2 long. The fifth position repeats the first and gets the same corner, (1, 1).
    mesh.convex_poly(square, 4, true);
    const polytron::primitive& loop = mesh.prims[0];
    ASSERT_EQ(loop.vertex_count, 5u);
    // Counter-clockwise in y-up axes (winding -1): (-d.y, d.x) is the inside.
    const float expected[][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for(uint32_t k = 0; k < 4; k++)
    {
        const vec2 c = mesh.props[loop.first + k].corner;
        EXPECT_NEAR(c.len(), std::sqrt(2.0f), 1e-5f);
        expectNear(c, expected[k][0], expected[k][1]);
    }
    expectNear(mesh.props[loop.first + 4].corner, 1, 1);
}

TEST(Polytron, FewerThanTwoPointsGiveAnEmptyMesh)
{
    channel_messages faults("level_geometry");
    polytron mesh;
    const vec2 one[] = {vec2(3, 3)};
    // One point for a closed outline and zero points for an open one. Neither adds anything to the
    // mesh.
    mesh.convex_poly(one, 1, true);
    mesh.convex_poly(one, 0, false);
    EXPECT_EQ(mesh.prims.size(), 0u);
    EXPECT_EQ(mesh.indices.size(), 0u);
    EXPECT_EQ(mesh.tri_prim.vertex_count, 0u);
    EXPECT_EQ(faults.count("A wall outline of 1 points has no mesh"), 1u);
}

TEST(Polytron, AnEmptySetGivesAnEmptyMesh)
{
    poly_tree tree;
    polytron mesh;
    mesh.poly_tree(tree);
    EXPECT_EQ(mesh.verts.size(), 0u);
    EXPECT_EQ(mesh.prims.size(), 0u);
    EXPECT_EQ(mesh.tri_prim.vertex_count, 0u);
}

// Every corner vector of every border loop points away from the area the loop
// bounds: out of an outer loop, into a hole. `inside` says whether a point
// lies in the area.
void expectCornersPointOffTheArea(const polytron& mesh, const std::function<bool(const vec2&)>& inside)
{
    // Each check steps half a corner vector out from a loop point and half a vector in. Loops of
    // zero length are skipped, as are positions with a zero corner or a dir of exactly (1, 0), the
    // direction given to an edge of no length.
    for(uint32_t l = 0; l < mesh.prims.size(); l++)
    {
        const polytron::primitive& loop = mesh.prims[l];
        if(loop.length == 0.0f)
            continue; // a loop of one point has no sides
        for(uint32_t k = loop.first; k < loop.first + loop.vertex_count; k++)
        {
            const vec2 p = mesh.verts[mesh.indices[k]];
            const vec2 corner = mesh.props[k].corner;
            if(corner.len() == 0.0f || mesh.props[k].dir == vec2(1, 0))
                continue; // an edge of no length has no side
            EXPECT_FALSE(inside(p + corner * 0.5f)) << "loop " << l << " at " << p.x << ", " << p.y;
            EXPECT_TRUE(inside(p - corner * 0.5f)) << "loop " << l << " at " << p.x << ", " << p.y;
        }
    }
}

TEST(Polytron, BordersOfAreasOfEitherWindingHaveTheAreaOnTheirInnerSide)
{
    for(const bool flip : {false, true})
    {
        SCOPED_TRACE(flip ? "area of winding -1" : "area of winding +1");
        // A square (winding +1) with a square hole (winding -1), or both
        // reversed.
        poly_tree tree;
        // The outer square and the hole are listed in opposite orders. Reversing both lists keeps
        // them opposite while flipping the area's winding.
        std::vector<vec2> outer = {vec2(0, 0), vec2(0, 10), vec2(10, 10), vec2(10, 0)};
        std::vector<vec2> hole = {vec2(3, 3), vec2(6, 3), vec2(6, 6), vec2(3, 6)};
        if(flip)
        {
            std::reverse(outer.begin(), outer.end());
            std::reverse(hole.begin(), hole.end());
        }
        tree.add_poly(outer.data(), 4);
        tree.add_poly(hole.data(), 4);
        polytron mesh;
        mesh.poly_tree(tree);
        ASSERT_EQ(tree.trees.size(), 1u);
        EXPECT_EQ(tree.trees[0].getWinding(), flip ? decomposition::WindingNegative : decomposition::WindingPositive);
        ASSERT_EQ(mesh.prims.size(), 2u);
        // The strict comparisons leave both borders outside the area, so a point on a border
        // counts as neither in nor out.
        expectCornersPointOffTheArea(mesh, [](const vec2& p) {
            const bool inOuter = p.x > 0 && p.x < 10 && p.y > 0 && p.y < 10;
            const bool inHole = p.x > 3 && p.x < 6 && p.y > 3 && p.y < 6;
            return inOuter && !inHole;
        });
    }
}

TEST(Polytron, TheVoidRectangleLaysOutTrianglesThenItsOuterLoopAndHoles)
{
    // The void rectangle (0, 1, 2, 3, 0) with one void closed by its first
    // point under another index.
    poly_tree tree;
    const vec2 frame[] = {vec2(-10, -10), vec2(20, -10), vec2(20, 20), vec2(-10, 20)};
    tree.add_vertices(frame, 4);
    // The closing index 0 repeats the first corner, and the hole repeats its first point as its
    // fifth.
    const unsigned rectangle[] = {0, 1, 2, 3, 0};
    tree.add_indexed_poly(rectangle, 5, 0);
    const vec2 hole[] = {vec2(0, 0), vec2(0, 4), vec2(4, 4), vec2(4, 0), vec2(0, 0)};
    tree.add_poly(hole, 5);
    polytron mesh;
    mesh.poly_tree(tree);

    ASSERT_EQ(tree.trees.size(), 1u);
    ASSERT_EQ(tree.trees[0].holes.size(), 2u); // the void and the one-point loop
    const uint32_t triangles = mesh.tri_prim.vertex_count / 3;
    // 4 + 5 corners and 2 bridge copies, less the void's repeated point: 10
    // corners, 8 triangles; the one-point loop merges into its corner.
    EXPECT_EQ(triangles, 8u);
    ASSERT_EQ(mesh.prims.size(), 3u);
    // The loops come after the triangle indices, so the outer loop starts at 3 × 8 = 24. Its 5
    // positions are the four corners and the closing repeat.
    EXPECT_EQ(mesh.prims[0].first, 3 * triangles);
    EXPECT_EQ(mesh.prims[0].vertex_count, 5u);

    // The one-point loop: two positions on one point, length 0, no u change.
    const polytron::primitive* point = nullptr;
    const polytron::primitive* voidLoop = nullptr;
    // The other two loops are told apart by size: the one-point loop has exactly 2 positions.
    for(uint32_t l = 1; l < 3; l++)
        (mesh.prims[l].vertex_count == 2 ? point : voidLoop) = &mesh.prims[l];
    ASSERT_TRUE(point && voidLoop);
    EXPECT_EQ(positions(mesh, *point), (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(point->length, 0.0f);
    // An edge of no length gets the direction (1, 0).
    expectNear(mesh.props[point->first].dir, 1, 0);

    // The void listed backward keeps both of its points at (0, 0); the edge
    // between them has the direction (1, 0), which enters their corners.
    const std::vector<uint32_t> loop = positions(mesh, *voidLoop);
    // The hole's five listed points plus the closing position make 6. The loop is 16 long, the
    // perimeter of the 4 by 4 hole.
    ASSERT_EQ(loop.size(), 6u);
    EXPECT_EQ(loop.front(), loop.back());
    EXPECT_FLOAT_EQ(voidLoop->length, 16.0f);
    bool sawZeroEdge = false;
    // Looks for two positions in a row that sit on one point, which is the hole's repeated point
    // at (0, 0).
    for(uint32_t k = voidLoop->first + 1; k < voidLoop->first + 6; k++)
        if(mesh.verts[mesh.indices[k]] == mesh.verts[mesh.indices[k - 1]])
        {
            sawZeroEdge = true;
            expectNear(mesh.props[k].dir, 1, 0);
        }
    EXPECT_TRUE(sawZeroEdge);
}

TEST(Polytron, RebuildingFromTheSameSetGivesTheSameMesh)
{
    poly_tree tree;
    const decomposition_test::PolygonSet level = decomposition_test::levelLikeSet(5, 200);
    // Progress output is turned off while the meshes are built and turned back on before the
    // checks.
    decomposition::setProgressOutput(false);
    for(const glm::dvec2& p : level.points)
    {
        // The set's points are narrowed to floats and added one at a time, so their indices match
        // the set's own numbering.
        const vec2 v(float(p.x), float(p.y));
        tree.add_vertices(&v, 1);
    }
    for(const auto& polygon : level.polygons)
    {
        std::vector<unsigned> idx(polygon.begin(), polygon.end());
        tree.add_indexed_poly(idx.data(), unsigned(idx.size()), 0);
    }
    // Both meshes are built from one tree. Equal index lists, checked one by one and stopping at
    // the first difference, show the build is repeatable, and the triangle count shows the mesh is
    // not empty.
    polytron first, second;
    first.poly_tree(tree);
    second.poly_tree(tree);
    decomposition::setProgressOutput(true);
    ASSERT_EQ(first.indices.size(), second.indices.size());
    for(uint32_t i = 0; i < first.indices.size(); i++)
        ASSERT_EQ(first.indices[i], second.indices[i]);
    EXPECT_GT(first.tri_prim.vertex_count, 0u);
}

} // namespace
