// Triangulation of one area with holes: direction frames and key order, the
// ring graph, bridges, the walk into one polygon, ear clipping, and the areas
// that cannot be triangulated.
#include "decomposition/progress-log.h"
#include "decomposition/triangulation-internal.h"
#include "tests/decomposition/polygon_harness.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

using namespace decomposition;
using namespace decomposition::internal;
using namespace decomposition_test;
using test_support::channel_messages;

namespace
{
PolygonWithHoles areaOf(const Points& points, IndexList outer, std::vector<IndexList> holes = {})
{
    // Only the Polygon base part is assigned through the cast, so the area's holes start empty and
    // are then appended one by one.
    PolygonWithHoles area;
    static_cast<Polygon&>(area) = loopOf(points, std::move(outer));
    for(IndexList& hole : holes)
        area.holes.push_back(loopOf(points, std::move(hole)));
    return area;
}

TEST(CreateDirectionTransformationMatrix, GivesTheTurnAndTheForwardComponent)
{
    // The frame is set by the arriving edge direction and the winding; the product's x is the turn
    // and its y the forward part.
    const glm::dmat2 frame = createDirectionTransformationMatrix({2, 0}, 1);
    EXPECT_EQ(frame * glm::dvec2(1, 0), glm::dvec2(0, 1));   // straight on
    EXPECT_EQ(frame * glm::dvec2(0, -1), glm::dvec2(1, 0));  // a turn toward -y is convex for winding +1
    EXPECT_EQ(frame * glm::dvec2(-1, 0), glm::dvec2(0, -1)); // a reversal
    // With winding -1 the frame is mirrored, so a turn toward +y is the convex turn.
    EXPECT_EQ(createDirectionTransformationMatrix({2, 0}, -1) * glm::dvec2(0, 1), glm::dvec2(1, 0));
}

TEST(CompareDirections, OrdersFromTheSharpestOutsideTurnToTheSharpestConvexTurn)
{
    // The list runs from the sharpest outside turn, through straight on (0, 1) in the frame, to
    // the sharpest convex turn.
    const std::vector<glm::dvec2> ascending = {{-0.6, -0.8}, {-1, 0}, {-0.6, 0.8}, {0, 1}, {0.6, 0.8}, {1, 0}, {0.6, -0.8}};
    for(size_t i = 0; i < ascending.size(); i++)
        for(size_t j = 0; j < ascending.size(); j++)
            EXPECT_EQ(compareDirections(ascending[i], ascending[j], true), i < j) << i << " " << j;
    const glm::dvec2 reversal(0, -1);
    // With true, a full reversal ranks after (1, 0).
    EXPECT_FALSE(compareDirections(reversal, {1, 0}, true));
    EXPECT_TRUE(compareDirections({1, 0}, reversal, true));
    // With false, the reversal ranks before (1, 0) and, by the next line, no later than (-1, 0).
    EXPECT_TRUE(compareDirections(reversal, {1, 0}, false));
    EXPECT_FALSE(compareDirections({-1, 0}, reversal, false));
}

TEST(BuildVertexGraph, DropsConsecutiveRepeatsButKeepsTheFirstPoint)
{
    const Points points{{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    std::vector<Vertex> corners;
    // The last argument is the winding; the returned value is a position in corners, not a point
    // index.
    const int32_t rightmost = buildVertexGraph(points, corners, loopOf(points, {0, 1, 2, 3, 4, 5}), 1);
    ASSERT_EQ(corners.size(), 5u); // 2 repeats 1 and goes; 0 is kept though 5 repeats it
    EXPECT_EQ(corners[0].index, 0);
    EXPECT_EQ(corners[4].index, 5);
    // The ring wraps: the last corner's next is position 0.
    EXPECT_EQ(corners[4].next, 0);
    // Points 1 and 3 both have x 4; the corner returned is the one for point 1.
    EXPECT_EQ(corners[size_t(rightmost)].index, 1);
}

TEST(BuildVertexGraph, KeysCornersInTheFrameOfTheArrivingEdge)
{
    // Winding -1 square: every corner turns to the inside.
    const Points points{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const VertexGraph graph = buildVertexGraph(points, areaOf(points, {0, 1, 2, 3}));
    ASSERT_EQ(graph.polygons.size(), 1u);
    for(const Vertex& corner : graph.vertices)
    {
        EXPECT_TRUE(corner.isConvex());
        // Each corner of the square is a right-angle turn to the inside, so in its frame it has
        // turn 1 and forward part 0.
        EXPECT_NEAR(corner.direction.x, 1.0, 1e-12);
        EXPECT_NEAR(corner.direction.y, 0.0, 1e-12);
    }
}

TEST(TriangulatePolygonWithHoles, AConvexSquareGivesTwoTrianglesAndLooksUpNoHole)
{
    channel_messages progress("decomposition");
    const Points points{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const PolygonWithHoles area = areaOf(points, {0, 1, 2, 3});
    const std::vector<Triangle> triangles = triangulatePolygonWithHoles(points, area);
    EXPECT_EQ(triangles.size(), 2u);
    // With no hole there is nothing to bridge, so no corner is looked up.
    EXPECT_EQ(progress.count_starting_with("Lookup vertex"), 0u);
    EXPECT_EQ(progress.lines[1], "Cutting polygon into simple");
    // checkTriangles gives a fault message only when the triangles are wrong, so an empty result
    // is a pass.
    EXPECT_FALSE(checkTriangles(points, area, triangles));
}

TEST(TriangulatePolygonWithHoles, ASquareHoleIsBridgedIntoTenCornersAndEightTriangles)
{
    channel_messages progress("decomposition");
    const Points points{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}, {3, 6}, {6, 6}, {6, 3}};
    const PolygonWithHoles area = areaOf(points, {0, 1, 2, 3}, {{4, 5, 6, 7}});
    ASSERT_EQ(area.getWinding(), WindingNegative);
    ASSERT_EQ(area.holes[0].getWinding(), WindingPositive);

    VertexGraph graph = buildVertexGraph(points, area);
    TriangulationFault fault;
    // The steps run in this order on one graph, and each returns false and fills fault when it
    // cannot go on.
    ASSERT_TRUE(cutPolygonGraphIntoSimple(points, graph, -1, fault));
    ASSERT_TRUE(buildSimplePolygon(points, graph, -1, fault));
    // 4 outer and 4 hole corners, plus the two bridge ends entered a second time, make 10.
    EXPECT_EQ(graph.vertices.size(), 10u);
    const auto triangles = triangulatePolygonGraph(points, graph, -1, fault);
    ASSERT_TRUE(triangles);
    // A simple polygon of 10 corners splits into 10 - 2 = 8 triangles.
    EXPECT_EQ(triangles->size(), 8u);
    EXPECT_FALSE(checkTriangles(points, area, *triangles));
    // Points 6 (6, 6) and 7 (6, 3) share the hole's rightmost x, and point 6 is the one looked up.
    EXPECT_EQ(progress.count("Lookup vertex:  6"), 1u);
}

TEST(TriangulatePolygonWithHoles, AHoleLevelWithTheCandidateEndBridgesStraightToIt)
{
    channel_messages progress("decomposition");
    // The hole's rightmost corner (6, 4) is level with the outer corner (10, 4).
    const Points points{{0, 0}, {10, 0}, {10, 4}, {10, 10}, {0, 10}, {3, 3}, {3, 6}, {6, 4}};
    const PolygonWithHoles area = areaOf(points, {0, 1, 2, 3, 4}, {{5, 6, 7}});
    const std::vector<Triangle> triangles = triangulatePolygonWithHoles(points, area);
    // The ray from (6, 4) meets the outer boundary exactly at point 2, so no other corner is
    // weighed as a candidate.
    EXPECT_EQ(progress.count_starting_with("  New candidate"), 0u);
    EXPECT_EQ(progress.count("Visible vertex: 2"), 1u);
    EXPECT_FALSE(checkTriangles(points, area, triangles));
}

TEST(TriangulatePolygonWithHoles, AReflexCornerInTheWayIsBridgedToInstead)
{
    // The ray from the hole's corner (5, 5) meets the right side at (10, 5);
    // the notch corner (8, 3) lies in the triangle toward (10, 0).
    channel_messages progress("decomposition");
    const Points points{{0, 0}, {7, 0}, {8, 3}, {9, 0}, {10, 0}, {10, 10}, {0, 10}, {2, 4}, {2, 6}, {5, 5}};
    const PolygonWithHoles area = areaOf(points, {0, 1, 2, 3, 4, 5, 6}, {{7, 8, 9}});
    const std::vector<Triangle> triangles = triangulatePolygonWithHoles(points, area);
    // Point 2, the notch corner, is taken as the candidate and becomes the visible vertex, in
    // place of an end of the hit edge.
    EXPECT_EQ(progress.count("  New candidate: 2"), 1u);
    EXPECT_EQ(progress.count("Visible vertex: 2"), 1u);
    EXPECT_FALSE(checkTriangles(points, area, triangles));
}

TEST(TriangulatePolygonWithHoles, TheVoidRectanglesOnePointHoleMergesAndAddsNothing)
{
    channel_messages progress("decomposition");
    const Points points{{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
    // The hole is one point, 0, which is also an outer corner.
    const PolygonWithHoles area = areaOf(points, {0, 1, 2, 3}, {{0}});
    const std::vector<Triangle> triangles = triangulatePolygonWithHoles(points, area);
    EXPECT_EQ(progress.count("    Merged cut vertex"), 2u);
    // The one-point hole encloses nothing, so the area triangulates as the plain square.
    EXPECT_EQ(triangles.size(), 2u);
    EXPECT_FALSE(checkTriangles(points, area, triangles));
}

TEST(TriangulatePolygonWithHoles, ARepeatShowingUpAfterBridgingIsDeleted)
{
    channel_messages progress("decomposition");
    // The outer ring closes with point 4 on point 0: a repeat the ring keeps.
    const Points points{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    const PolygonWithHoles area = areaOf(points, {0, 1, 2, 3, 4});
    const std::vector<Triangle> triangles = triangulatePolygonWithHoles(points, area);
    // Only one repeat is removed, and then the square gives two triangles.
    EXPECT_EQ(progress.count("  Deleted repeating vertex"), 1u);
    EXPECT_EQ(triangles.size(), 2u);
    EXPECT_FALSE(checkTriangles(points, area, triangles));
}

TEST(TriangulatePolygonWithHoles, CutsASpikeFirstThenTheSharpestConvexCorner)
{
    channel_messages progress("decomposition");
    // A square of winding -1 with a spike out to (8, 2) along its bottom.
    const Points points{{0, 0}, {4, 0}, {8, 2}, {4, 0.5}, {4, 4}, {0, 4}};
    const PolygonWithHoles area = areaOf(points, {0, 1, 2, 3, 4, 5});
    const std::vector<Triangle> triangles = triangulatePolygonWithHoles(points, area);
    ASSERT_FALSE(triangles.empty());
    // The spike's corners 1, 2, 3 form the first triangle, ahead of any other convex corner.
    EXPECT_EQ(triangles[0], Triangle(1, 2, 3));
    EXPECT_FALSE(checkTriangles(points, area, triangles));
}

TEST(TriangulatePolygonWithHoles, AReflexCornerOnTheEdgeOfACandidateEarBlocksIt)
{
    // Walls on a grid give a hole with a small bump whose base lies on one
    // straight edge and whose tip lies on the line through two outer corners:
    // every corner of the bump is on the edge of the ear across it, and that
    // ear would cover the bump.
    setProgressOutput(false);
    const DecompositionRun run = runDecomposition(randomSimpleSet(15));
    setProgressOutput(true);
    size_t withHoles = 0;
    for(const PolygonWithHolesTree& area : run.areas)
    {
        withHoles += area.holes.size() > 1 ? 1 : 0;
        const auto fault = checkTriangles(run.points, area, triangulatePolygonWithHoles(run.points, area));
        EXPECT_FALSE(fault) << *fault;
    }
    // Exactly one area has more than one hole; this shows that seed 15 still yields the bump case.
    EXPECT_EQ(withHoles, 1u);
}

TEST(TriangulatePolygonWithHoles, AnAreaItCannotTriangulateGetsNoTrianglesAndOneLogLine)
{
    channel_messages faults("level_geometry");
    // A "hole" outside its outer boundary: no edge to its right.
    const Points points{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {10, 10}, {11, 10}, {11, 11}};
    // The hole's corners are given in reverse for the opposite winding; they lie wholly outside
    // the square.
    const PolygonWithHoles area = areaOf(points, {0, 1, 2, 3}, {{6, 5, 4}});
    EXPECT_TRUE(triangulatePolygonWithHoles(points, area).empty());
    ASSERT_EQ(faults.lines.size(), 1u);
    // Points 5 and 6 share x 11; the message names point 6.
    EXPECT_EQ(faults.lines[0], "Area of 4 points and 1 holes left without triangles: no edge to the right of a hole's "
                               "rightmost corner (point 6)");
}

TEST(TriangulatePolygonWithHoles, DegenerateAreasNeverHang)
{
    const QuietDecomposition quiet;
    // Points 0, 1 and 5 are all (0, 0), and 2 and 3 are both (1, 0).
    const Points points{{0, 0}, {0, 0}, {1, 0}, {1, 0}, {2, 2}, {0, 0}};
    // The cases: one point, two points, a ring that repeats itself, one-point holes, two-point
    // holes, a hole that is the outer loop reversed, and a two-point outer loop around its own
    // point.
    for(const auto& [outer, holes] : std::vector<std::pair<IndexList, std::vector<IndexList>>>{
            {{0}, {}},
            {{0, 1}, {}},
            {{0, 2, 0, 2}, {}},
            {{0, 2, 4}, {{1}, {1}, {5}}},
            {{0, 2, 4}, {{2, 3}, {0, 1}}},
            {{0, 2, 4, 5}, {{4, 2, 0}}},
            {{1, 0}, {{0}}}})
    {
        const PolygonWithHoles area = areaOf(points, outer, holes);
        const std::vector<Triangle> triangles = triangulatePolygonWithHoles(points, area);
        // Only two things are checked: that the call returns, and that every index is in range.
        for(const Triangle& t : triangles)
            for(int i = 0; i < 3; i++)
                ASSERT_LT(size_t(t[i]), points.size());
    }
}

} // namespace
