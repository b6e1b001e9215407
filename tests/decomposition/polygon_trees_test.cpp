// Nesting: point and corner nesting tests, the nesting trees and the areas
// with holes read off them.
#include "decomposition/polygon-decomposition-internal.h"
#include "tests/decomposition/polygon_harness.h"

#include <gtest/gtest.h>

using namespace decomposition;
using namespace decomposition::internal;
using namespace decomposition_test;

namespace
{
// Appends the corners as new points and returns their loop.
Polygon addLoop(Points& points, const std::vector<glm::dvec2>& corners)
{
    // Each new corner's index is the size of points just before it is appended, so a loop built
    // here never shares a point with an earlier loop; tests that need shared points build their
    // Points directly instead.
    IndexList indices;
    for(const glm::dvec2& p : corners)
    {
        indices.push_back(int32_t(points.size()));
        points.push_back(p);
    }
    // The loop names its corners by index into points, so later calls that append more points
    // leave the corners of this loop unchanged.
    return loopOf(points, indices);
}

// The answers are 1 inside, -1 outside and 0 on an edge or a corner, and they are the same for the
// square in either order of its corners.
TEST(CalculatePointToPolygonNesting, InsideOutsideAndOnTheBoundaryForBothWindings)
{
    Points points;
    const Polygon ccw = addLoop(points, square(0, 0, 4));
    const Polygon cw = addLoop(points, reversed(square(0, 0, 4)));
    for(const Polygon* loop : {&ccw, &cw})
    {
        EXPECT_EQ(calculatePointToPolygonNesting(points, *loop, {2, 2}), 1);
        // (5, 2) is right of the square and (2, 5) above it; each lies outside but level with the
        // middle of an edge.
        EXPECT_EQ(calculatePointToPolygonNesting(points, *loop, {5, 2}), -1);
        EXPECT_EQ(calculatePointToPolygonNesting(points, *loop, {2, 5}), -1);
        // (-1, 0) is on the line of the bottom edge but beyond its start, so it counts as outside
        // and not as on the boundary.
        EXPECT_EQ(calculatePointToPolygonNesting(points, *loop, {-1, 0}), -1);
        EXPECT_EQ(calculatePointToPolygonNesting(points, *loop, {4, 2}), 0);
        EXPECT_EQ(calculatePointToPolygonNesting(points, *loop, {0, 2}), 0);
        EXPECT_EQ(calculatePointToPolygonNesting(points, *loop, {2, 0}), 0);
        EXPECT_EQ(calculatePointToPolygonNesting(points, *loop, {2, 4}), 0);
        EXPECT_EQ(calculatePointToPolygonNesting(points, *loop, {0, 0}), 0);
        EXPECT_EQ(calculatePointToPolygonNesting(points, *loop, {4, 4}), 0);
        EXPECT_EQ(calculatePointToPolygonNesting(points, *loop, {4 + 1e-7, 2}), 0); // within the tolerance
    }
}

// The arguments are the previous corner, the corner, the next corner, the loop's winding and the
// point to place; the result uses the same 1, -1, 0 scale as the point test above.
TEST(CalculateEdgeToPolygonNestingByDirections, PlacesAPointAgainstConvexAndReflexCorners)
{
    // The corner (0,4) -> (0,0) -> (4,0) of a square of winding -1 is convex.
    EXPECT_EQ(calculateEdgeToPolygonNestingByDirections({0, 4}, {0, 0}, {4, 0}, -1, {1, 1}), 1);
    // (-1, 1) lies left of the edge from (0, 4) down to (0, 0), so it is outside the convex
    // corner.
    EXPECT_EQ(calculateEdgeToPolygonNestingByDirections({0, 4}, {0, 0}, {4, 0}, -1, {-1, 1}), -1);
    // (3, 0) lies on the outgoing edge itself, so neither side is chosen and the answer is 0.
    EXPECT_EQ(calculateEdgeToPolygonNestingByDirections({0, 4}, {0, 0}, {4, 0}, -1, {3, 0}), 0);
    // The same corner with winding +1 is reflex: inside unless behind both edges.
    EXPECT_EQ(calculateEdgeToPolygonNestingByDirections({0, 4}, {0, 0}, {4, 0}, 1, {-1, 1}), 1);
    // Flipping the winding flips the inside, so (1, 1), inside in the convex case, is now outside.
    EXPECT_EQ(calculateEdgeToPolygonNestingByDirections({0, 4}, {0, 0}, {4, 0}, 1, {1, 1}), -1);
    // A zero-length edge decides nothing.
    EXPECT_EQ(calculateEdgeToPolygonNestingByDirections({0, 0}, {0, 0}, {4, 0}, 1, {1, 1}), 0);
}

// The first loop is the outer one; the call asks whether the second lies inside it.
TEST(ArePolygonsNested, DecidesByBoxesThenPointsThenDirections)
{
    Points points;
    const Polygon outer = addLoop(points, square(0, 0, 8));
    EXPECT_TRUE(arePolygonsNested(points, outer, addLoop(points, square(2, 2, 2))));
    // The square from (7, 7) to (9, 9) sticks out past the outer square's corner at (8, 8), so it
    // is not nested.
    EXPECT_FALSE(arePolygonsNested(points, outer, addLoop(points, square(7, 7, 2))));
    // The argument order matters: the large square, passed as the inner loop, is not nested in the
    // small one.
    EXPECT_FALSE(arePolygonsNested(points, addLoop(points, square(2, 2, 2)), outer));
    // Points on the boundary are passed over until one decides.
    EXPECT_TRUE(arePolygonsNested(points, outer, addLoop(points, {{0, 0}, {8, 0}, {4, 4}})));
}

TEST(ArePolygonsNested, ALoopOnTheBoundaryIsPlacedByTheDirectionsOfItsEdges)
{
    // An L of winding -1, the triangle across its corner (inside) and the
    // triangle in its notch (outside), all over shared points.
    const Points points{{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}};
    // Every corner of both triangles below is also a corner of this L, so no point test can place
    // them and only the edge directions decide.
    const Polygon l = loopOf(points, {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(l.getWinding(), WindingNegative);
    // The triangle (0,0), (4,0), (2,2) runs along two L edges and cuts across the inside corner at
    // (2, 2).
    EXPECT_TRUE(arePolygonsNested(points, l, loopOf(points, {0, 1, 3})));
    // The triangle (4,2), (2,2), (2,4) fills the notch of the L, which lies outside it.
    EXPECT_FALSE(arePolygonsNested(points, l, loopOf(points, {2, 3, 4})));
    // A loop that the directions cannot place counts as nested; an outer loop
    // of at most two points contains nothing on its boundary.
    EXPECT_TRUE(arePolygonsNested(points, l, loopOf(points, {0})));
    EXPECT_FALSE(arePolygonsNested(points, loopOf(points, {0, 1}), loopOf(points, {0})));
}

TEST(BuildPolygonTrees, ASingleLoopIsOneRootAndOneAreaWithoutHoles)
{
    Points points;
    std::vector<Polygon> loops{addLoop(points, square(0, 0, 4))};
    // The roots are the loops that no other loop contains.
    auto roots = buildPolygonTrees(points, std::move(loops));
    ASSERT_EQ(roots.size(), 1u);
    // A lone square of winding -1 has windingNumber -1, the sum of its own winding and those of
    // the loops around it, of which it has none.
    EXPECT_EQ(roots[0].windingNumber, -1);
    auto areas = buildPolygonAreaTrees(std::move(roots));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(areas[0].holes.empty());
    EXPECT_TRUE(areas[0].children.empty());
    EXPECT_EQ(areas[0].windingNumber, -1);
}

// Areas: outer 400, hole1 64, hole2 16, island 4. Each reversed square has winding +1 and the
// outer square -1.
TEST(BuildPolygonAreaTrees, HolesOfTheOppositeWindingAndIslandsInsideThemAsAreasOfTheirOwn)
{
    Points points;
    const Polygon outer = addLoop(points, square(0, 0, 20));
    const Polygon hole1 = addLoop(points, reversed(square(2, 2, 8)));
    const Polygon hole2 = addLoop(points, reversed(square(12, 12, 4)));
    const Polygon island = addLoop(points, reversed(square(4, 4, 2)));
    // The loops are given out of order; the tree is still built largest area first.
    auto roots = buildPolygonTrees(points, {island, hole2, outer, hole1});
    ASSERT_EQ(roots.size(), 1u);
    ASSERT_EQ(roots[0].children.size(), 2u);
    const PolygonTree& firstHole = roots[0].children[0];
    EXPECT_EQ(firstHole.indices, hole1.indices); // larger area, inserted first
    ASSERT_EQ(firstHole.children.size(), 1u);
    // Island windingNumber is outer -1 + hole1 +1 + island +1 = 1.
    EXPECT_EQ(firstHole.children[0].windingNumber, 1);
    // Hole1 windingNumber is outer -1 + hole1 +1 = 0; zero marks it as a hole of the area around
    // it.
    EXPECT_EQ(firstHole.windingNumber, 0);

    auto areas = buildPolygonAreaTrees(std::move(roots));
    // The island sits inside a hole, so it is not part of the outer area but a second area of its
    // own.
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].indices, outer.indices);
    ASSERT_EQ(areas[0].holes.size(), 2u);
    EXPECT_EQ(areas[0].holes[0].indices, hole2.indices); // children are taken from the end
    EXPECT_EQ(areas[0].holes[1].indices, hole1.indices);
    EXPECT_EQ(areas[1].indices, island.indices);
    // The island area keeps the windingNumber 1 from its tree node.
    EXPECT_EQ(areas[1].windingNumber, 1);
}

TEST(BuildPolygonAreaTrees, NestedLoopsOfTheSameWindingAreAChildAndNoHole)
{
    Points points;
    const Polygon outer = addLoop(points, square(0, 0, 10));
    const Polygon inner = addLoop(points, square(2, 2, 4));
    const Polygon innerHole = addLoop(points, reversed(square(3, 3, 1)));
    // inner has the same winding as outer, so it becomes a child area and not a hole.
    auto areas = buildPolygonAreaTrees(buildPolygonTrees(points, {inner, outer, innerHole}));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_TRUE(areas[0].holes.empty());
    ASSERT_EQ(areas[0].children.size(), 1u);
    EXPECT_EQ(areas[0].children[0].indices, inner.indices);
    // windingNumber -2 is outer -1 plus inner -1.
    EXPECT_EQ(areas[0].children[0].windingNumber, -2);
    ASSERT_EQ(areas[0].children[0].holes.size(), 1u);
    // innerHole, of winding +1, brings inner's sum back toward zero and becomes inner's hole.
    EXPECT_EQ(areas[0].children[0].holes[0].indices, innerHole.indices);
}

TEST(BuildPolygonAreaTrees, LoopsInsideTheHoleOfAChildAreaAreHandledByTheParent)
{
    // outer(-1) > child(-1) > hole of child(+1) > loop(-1): the last loop is
    // moved into the outer area's remaining children and becomes its child.
    Points points;
    const Polygon outer = addLoop(points, square(0, 0, 20));
    const Polygon child = addLoop(points, square(2, 2, 10));
    const Polygon childHole = addLoop(points, reversed(square(3, 3, 8)));
    const Polygon deep = addLoop(points, square(4, 4, 2));
    // Sums along the chain: outer -1, child -2, childHole -1, deep -2.
    const auto areas = buildPolygonAreaTrees(buildPolygonTrees(points, {deep, childHole, child, outer}));
    ASSERT_EQ(areas.size(), 1u);
    // The outer area ends up with two children: child itself, and deep, which was moved up out of
    // the hole of child.
    ASSERT_EQ(areas[0].children.size(), 2u);
    EXPECT_EQ(areas[0].children[0].indices, child.indices);
    EXPECT_EQ(areas[0].children[1].indices, deep.indices);
}

TEST(BuildPolygonAreaTrees, TheVoidRectanglesOnePointLoopBecomesOneOfItsHoles)
{
    const Points points{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // The one-point loop {0} is a corner of the rectangle; an outer loop of more than two points
    // counts a loop on its boundary as nested, so it lands inside.
    auto areas = buildPolygonAreaTrees(buildPolygonTrees(points, {loopOf(points, {0}), loopOf(points, {0, 1, 2, 3})}));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].getWinding(), WindingNegative);
    ASSERT_EQ(areas[0].holes.size(), 1u);
    EXPECT_EQ(areas[0].holes[0].indices, (IndexList{0}));
    // A one-point loop has area 0 and is still kept as a hole.
    EXPECT_EQ(areas[0].holes[0].area, 0.0);
}

TEST(BuildPolygonAreaTrees, LoopsOfEqualAreaMayComeInEitherOrder)
{
    Points points;
    const Polygon outer = addLoop(points, square(0, 0, 20));
    const Polygon a = addLoop(points, reversed(square(2, 2, 4)));
    const Polygon b = addLoop(points, reversed(square(10, 10, 4)));
    // Both holes have area 16, so the order of the input decides their order among the areas'
    // holes.
    for(const auto& order : {std::vector<Polygon>{a, b, outer}, std::vector<Polygon>{b, outer, a}})
    {
        const auto areas = buildPolygonAreaTrees(buildPolygonTrees(points, std::vector<Polygon>(order)));
        ASSERT_EQ(areas.size(), 1u);
        std::vector<IndexList> holes;
        for(const Polygon& hole : areas[0].holes)
            holes.push_back(hole.indices);
        // Sorting removes the order of the holes, which depends on the input order, before
        // comparing the sets.
        std::sort(holes.begin(), holes.end());
        EXPECT_EQ(holes, (std::vector<IndexList>{a.indices, b.indices}));
    }
}

TEST(BuildPolygonTrees, DisjointLoopsAreRootsInOrderOfDecreasingArea)
{
    Points points;
    // The small square has area 1 and the big square area 9; big is given second.
    const Polygon small = addLoop(points, square(0, 0, 1));
    const Polygon big = addLoop(points, square(5, 5, 3));
    const auto roots = buildPolygonTrees(points, {small, big});
    ASSERT_EQ(roots.size(), 2u);
    // Roots are sorted by decreasing area: big (9) comes before small (1).
    EXPECT_EQ(roots[0].indices, big.indices);
    // The areas start with the last root.
    const auto areas = buildPolygonAreaTrees(std::vector<PolygonTree>(roots));
    EXPECT_EQ(areas[0].indices, small.indices);
}

} // namespace
