// Steiner vertices: crossings, Steiner vertices, the point reuse rules (one
// point per place), edges along one line, and the links of every polygon.
#include "decomposition/polygon-decomposition-internal.h"
#include "decomposition/progress-log.h"
#include "tests/decomposition/polygon_harness.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

using namespace decomposition;
using namespace decomposition::internal;
using namespace decomposition_test;
using test_support::channel_messages;

namespace
{

// Arguments are A's start and end, then B's start and end; each parameter is the fraction of the
// way along its own edge.
TEST(FindIntersectionPoint, CrossingEdgesGiveThePointAndBothParameters)
{
    const auto hit = findIntersectionPoint({0, 0}, {4, 0}, {1, -1}, {1, 3});
    ASSERT_TRUE(hit);
    // Worked: the crossing (1, 0) is 1 of A's 4 units along it and 1 of B's 4 units, from y -1 to
    // y 3, so both parameters are 0.25.
    EXPECT_EQ(hit->point, glm::dvec2(1, 0));
    EXPECT_DOUBLE_EQ(hit->parameterA, 0.25);
    EXPECT_DOUBLE_EQ(hit->parameterB, 0.25);
}

TEST(FindIntersectionPoint, EdgesAreHalfOpen)
{
    // B starting on A: found (t = 0); B ending on A: not found.
    EXPECT_TRUE(findIntersectionPoint({0, 0}, {4, 0}, {2, 0}, {2, 3}));
    // B reversed ends at (2, 0), where its parameter would be 1, and the end of an edge is
    // excluded.
    EXPECT_FALSE(findIntersectionPoint({0, 0}, {4, 0}, {2, 3}, {2, 0}));
    // B through A's start point: found with u = 0; through A's end point: not.
    const auto atStart = findIntersectionPoint({0, 0}, {4, 0}, {0, -1}, {0, 1});
    ASSERT_TRUE(atStart);
    EXPECT_EQ(atStart->parameterA, 0.0);
    // The vertical edge through (4, 0) would meet A at A's parameter 1, past the half-open end.
    EXPECT_FALSE(findIntersectionPoint({0, 0}, {4, 0}, {4, -1}, {4, 1}));
}

TEST(FindIntersectionPoint, CollinearAndZeroLengthEdgesNeverIntersect)
{
    // This overlaps A from 2 to 4 along the same line, and collinear overlap is never reported as
    // a crossing.
    EXPECT_FALSE(findIntersectionPoint({0, 0}, {4, 0}, {2, 0}, {6, 0}));
    EXPECT_FALSE(findIntersectionPoint({0, 0}, {4, 0}, {-1, 0}, {2, 0}));
    // A has zero length here, and B has zero length in the next case; neither yields a point.
    EXPECT_FALSE(findIntersectionPoint({1, 1}, {1, 1}, {0, 0}, {2, 2}));
    EXPECT_FALSE(findIntersectionPoint({0, 0}, {4, 0}, {2, 0}, {2, 0}));
    // This edge stays above y 1 and never reaches A's line.
    EXPECT_FALSE(findIntersectionPoint({0, 0}, {4, 0}, {1, 1}, {3, 2}));
    // This edge crosses A's line at x 5, beyond A's end at x 4.
    EXPECT_FALSE(findIntersectionPoint({0, 0}, {4, 0}, {5, -1}, {5, 1}));
}

// The result is the position of an entry with the given parameter, or else where one would be
// inserted to keep the list sorted.
TEST(BinarySearchInIntersectionPoints, FindsExactEntriesAndInsertionPlaces)
{
    const EdgeIntersections list{{7, 0.25}, {8, 0.5}, {9, 0.75}};
    EXPECT_EQ(binarySearchInIntersectionPoints(list, 0.5), 1u);
    EXPECT_EQ(binarySearchInIntersectionPoints(list, 0.1), 0u);
    // 0.6 falls between 0.5 and 0.75, so its insertion place is 2.
    EXPECT_EQ(binarySearchInIntersectionPoints(list, 0.6), 2u);
    // 0.9 is above every entry, so the answer is the list size, 3.
    EXPECT_EQ(binarySearchInIntersectionPoints(list, 0.9), 3u);
    EXPECT_EQ(binarySearchInIntersectionPoints({}, 0.3), 0u);
}

TEST(AddEdgesIntersectionToList, AppendsASteinerVertexAndSortsBothLists)
{
    Points points{{0, 0}, {4, 0}, {1, -1}, {1, 3}, {3, -1}, {3, 1}};
    EdgeIntersections a, b1, b2;
    // The lists come first (A's edge, then B's), then the points, then the indices of A's two ends
    // and of B's two ends.
    addEdgesIntersectionToList(a, b2, points, 0, 1, 4, 5);
    addEdgesIntersectionToList(a, b1, points, 0, 1, 2, 3);
    // Both crossings are new places, so two points are appended: (3, 0) as point 6 in the first
    // call and (1, 0) as point 7 in the second.
    ASSERT_EQ(points.size(), 8u);
    EXPECT_EQ(points[6], glm::dvec2(3, 0));
    EXPECT_EQ(points[7], glm::dvec2(1, 0));
    ASSERT_EQ(a.size(), 2u);
    // A's list is sorted by parameter: point 7 at 0.25 comes before point 6 at 0.75, against the
    // order in which they were added.
    EXPECT_EQ(a[0].vertex, 7);
    EXPECT_EQ(a[1].vertex, 6);
    // (3, 0) is halfway from (3, -1) to (3, 1).
    EXPECT_DOUBLE_EQ(b2[0].parameter, 0.5);
}

TEST(AddEdgesIntersectionToList, ACrossingAtAStartPointReusesThatPoint)
{
    // B starts on A: the point is b0. A starts on B: the point is a0.
    Points points{{0, 0}, {4, 0}, {2, 0}, {2, 3}, {0, -2}, {0, 2}};
    EdgeIntersections a, b, c;
    // B from (2, 0) starts on A at A's parameter 0.5, so point 2 is used and no point is added.
    addEdgesIntersectionToList(a, b, points, 0, 1, 2, 3);
    // C from (0, -2) to (0, 2) passes A's start (0, 0) at C's parameter 0.5, so point 0 is used.
    addEdgesIntersectionToList(a, c, points, 0, 1, 4, 5);
    EXPECT_EQ(points.size(), 6u);
    ASSERT_EQ(a.size(), 2u);
    // A's list holds point 0 at parameter 0 and then point 2 at 0.5.
    EXPECT_EQ(a[0].vertex, 0);
    EXPECT_EQ(a[1].vertex, 2);
    EXPECT_EQ(b[0].vertex, 2);
    EXPECT_EQ(c[0].vertex, 0);
    EXPECT_DOUBLE_EQ(c[0].parameter, 0.5);
}

TEST(AddEdgesIntersectionToList, ACrossingFoundAgainReusesThePointInTheList)
{
    // A bow tie crosses itself at (2, 0), exactly where a square's edge passes.
    PolygonSet set;
    set.addPolygon(square(0, 0, 4));
    set.addPolygon({{1, -1}, {3, 1}, {3, -1}, {1, 1}});
    // The points are copied because insertSteinerVertices appends to them, and the original count
    // is needed for the comparison below.
    Points points = set.points;
    insertSteinerVertices(points, set.polygons);
    EXPECT_EQ(points.size(), set.points.size() + 3); // (2, 0) once, (3, 0), (1, 0)
    EXPECT_EQ(std::count(points.begin(), points.end(), glm::dvec2(2, 0)), 1);
}

// Polygon 0 has points 0 to 3 and polygon 1 has points 4 to 7, so (2, 0) is point 4 and (6, 0) is
// point 1.
TEST(InsertSteinerVertices, CollinearOverlappingEdgesAddNoPointButListEachOthersInnerEnds)
{
    // The bottom edges overlap from (2, 0) to (6, 0): each passes the other's
    // corner there, so both run between the same points.
    PolygonSet set;
    set.addPolygon({{0, 0}, {6, 0}, {6, 2}, {0, 2}});
    set.addPolygon({{2, 0}, {8, 0}, {8, -2}, {2, -2}});
    Points points = set.points;
    const auto lists = insertSteinerVertices(points, set.polygons);
    EXPECT_EQ(points.size(), set.points.size());
    ASSERT_EQ(lists[0][0].size(), 1u);
    EXPECT_EQ(lists[0][0][0].vertex, 4);
    // Point 4 at x 2 is 2 of the 6 units along polygon 0's bottom edge from (0, 0) to (6, 0),
    // giving parameter 1/3.
    EXPECT_DOUBLE_EQ(lists[0][0][0].parameter, 1.0 / 3.0);
    ASSERT_EQ(lists[1][0].size(), 1u);
    // Point 1 at x 6 lies 4 of 6 units along polygon 1's bottom edge from (2, 0) to (8, 0).
    EXPECT_EQ(lists[1][0][0].vertex, 1);
}

TEST(InsertSteinerVertices, EdgesAlongOneLineFromOnePlaceAreJoinedThere)
{
    // Two walls side by side: their bottom edges start at (0, 0) under two
    // indices; the second is listed through the first, as crossing edges
    // starting at one place are.
    PolygonSet set;
    // Points 0 and 4 are both (0, 0).
    set.addPolygon({{0, 0}, {4, 0}, {4, 2}, {0, 2}});
    set.addPolygon({{0, 0}, {2, 0}, {2, -2}, {0, -2}});
    Points points = set.points;
    const auto lists = insertSteinerVertices(points, set.polygons);
    ASSERT_FALSE(lists[1][0].empty());
    EXPECT_EQ(lists[1][0][0].vertex, 0);
    // Polygon 1's first edge, which starts at point 4, lists point 0 at parameter 0, so the two
    // edges are joined through that one point.
    EXPECT_EQ(lists[1][0][0].parameter, 0.0);
}

TEST(InsertSteinerVertices, EveryPlaceWhereEdgesCrossHasOnePoint)
{
    // Corners of other polygons and crossings computed from several pairs of
    // edges through one point (a rounding error apart) are reused, so no
    // crossing adds a point where one already stands.
    auto check = [](const PolygonSet& set) {
        // Every index from the original count upward is a point that a crossing added; each must
        // stand apart from all others.
        Points points = set.points;
        insertSteinerVertices(points, set.polygons);
        for(size_t s = set.points.size(); s < points.size(); s++)
            for(size_t other = 0; other < points.size(); other++)
                ASSERT_TRUE(other == s || !samePlace(points[s], points[other]))
                    << set.name << ": point " << s << " at the place of point " << other;
    };
    // Each seed gives a reproducible set; both generators are run for each.
    for(uint64_t seed = 1; seed <= 500; seed++)
    {
        check(randomSimpleSet(seed, 6));
        check(randomPolygonSet(seed, 6));
    }
    // A bow tie crossing itself at the corner of a triangle.
    PolygonSet cornered;
    // The bow tie's diagonals cross at (2, 2), which is the triangle's first corner, so that point
    // must be used and no new one added.
    cornered.addPolygon({{2, 2}, {3, 2}, {2, 1}});
    cornered.addPolygon({{0, 0}, {4, 4}, {4, 0}, {0, 4}});
    check(cornered);
}

TEST(InsertSteinerVertices, SelfCrossingsSkipNeighbouringEdges)
{
    // A bow tie: edges 0 and 2 cross; edge 0 and edge 3 meet at the first
    // point and are never tested.
    PolygonSet set;
    // Edges: 0 from (0,0) to (4,4), 1 down the right side, 2 from (4,0) to (0,4), 3 down the left
    // side.
    set.addPolygon({{0, 0}, {4, 4}, {4, 0}, {0, 4}});
    Points points = set.points;
    const auto lists = insertSteinerVertices(points, set.polygons);
    ASSERT_EQ(points.size(), 5u);
    // The diagonals cross at (2, 2), added as the fifth point, index 4.
    EXPECT_EQ(points[4], glm::dvec2(2, 2));
    // There is one list per edge; only the two diagonals, edges 0 and 2, have a crossing.
    ASSERT_EQ(lists[0].size(), 4u);
    EXPECT_EQ(lists[0][0].size(), 1u);
    EXPECT_EQ(lists[0][1].size(), 0u);
    EXPECT_EQ(lists[0][2].size(), 1u);
    EXPECT_EQ(lists[0][3].size(), 0u);
}

TEST(InsertSteinerVerticesForPolygons, ChainsEveryPolygonThroughItsCrossings)
{
    PolygonSet set;
    set.addPolygon({{0, 0}, {4, 4}, {4, 0}, {0, 4}});
    Points points = set.points;
    // The result has one linkage per point, including the added crossing.
    const std::vector<VertexLinkage> linkages = insertSteinerVerticesForPolygons(points, set.polygons);
    ASSERT_EQ(linkages.size(), 5u);
    // Point 4 splits each diagonal: 0 goes to 4 and 4 to 1 along edge 0, and 2 goes to 4 and 4 to
    // 3 along edge 2.
    EXPECT_EQ(linksOf(linkages), (std::vector<Link>{{0, 4}, {1, 2}, {2, 4}, {3, 0}, {4, 1}, {4, 3}}));
    EXPECT_EQ(linkages[4].pathsNumber, 2);
    EXPECT_EQ(linkages[4].getPath(0).target, 1);
    // The first path from (2, 2) heads to (4, 4), whose unit direction has x component sqrt(0.5).
    EXPECT_NEAR(linkages[4].getPath(0).direction.x, std::sqrt(0.5), 1e-15);
}

TEST(InsertSteinerVerticesForPolygons, ARepeatedFirstIndexLinksThePointToItselfWithNoDirection)
{
    Points points{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // The last edge runs from point 0 to point 0 and has zero length, so its direction is not a
    // number.
    const auto linkages = insertSteinerVerticesForPolygons(points, {{0, 1, 2, 3, 0}});
    ASSERT_EQ(linkages[0].pathsNumber, 2);
    EXPECT_EQ(linkages[0].getPath(1).target, 0);
    EXPECT_TRUE(std::isnan(linkages[0].getPath(1).direction.x));
}

TEST(InsertSteinerVerticesForPolygons, EveryPointHasAsManyLinksOutAsIn)
{
    for(uint64_t seed = 1; seed <= 500; seed++)
    {
        PolygonSet set = randomPolygonSet(seed);
        const auto linkages = insertSteinerVerticesForPolygons(set.points, set.polygons);
        // Each link adds one to its source point and takes one from its target; a set of closed
        // chains leaves every point at zero.
        std::vector<int> balance(linkages.size(), 0);
        for(const Link& link : linksOf(linkages))
        {
            balance[size_t(link.first)]++;
            balance[size_t(link.second)]--;
        }
        for(int b : balance)
            ASSERT_EQ(b, 0) << set.name;
    }
}

TEST(InsertSteinerVertices, EverySteinerVertexLiesOnBothOfItsEdges)
{
    for(uint64_t seed = 1; seed <= 500; seed++)
    {
        const PolygonSet set = randomPolygonSet(seed, 9);
        Points points = set.points;
        const auto lists = insertSteinerVertices(points, set.polygons);
        for(size_t j = 0; j < set.polygons.size(); j++)
        {
            const IndexList& polygon = set.polygons[j];
            for(size_t e = 0; e < lists[j].size(); e++)
            {
                // The modulo wraps the last edge back to the polygon's first corner.
                const glm::dvec2 a = points[size_t(polygon[e])], b = points[size_t(polygon[(e + 1) % polygon.size()])];
                // Starting below 0 lets an entry at parameter 0, a point at the edge's start, pass
                // the strict check.
                double last = -1;
                for(const IntersectionPoint& entry : lists[j][e])
                {
                    ASSERT_LE(distanceToSegment(points[size_t(entry.vertex)], a, b), 1e-9) << set.name;
                    ASSERT_GT(entry.parameter, last) << set.name; // sorted, no repeats
                    ASSERT_LT(entry.parameter, 1.0);
                    last = entry.parameter;
                }
            }
        }
    }
}

TEST(InsertSteinerVerticesForPolygons, RefusesShortPolygonsBadIndicesAndNonFinitePoints)
{
    channel_messages faults("level_geometry");
    // Point 4 has a NaN coordinate and point 5 an infinite one.
    Points points{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {NAN, 1}, {INFINITY, 2}};
    // Polygons 0 and 1 are too short, 2 has index 9 past the end, 3 has index -1, and 4 and 5 use
    // the non-finite points; only the square is kept.
    const std::vector<IndexList> polygons{{0}, {}, {0, 1, 9}, {0, -1, 2}, {0, 4, 2}, {5, 1, 2}, {0, 1, 2, 3}};
    const auto linkages = insertSteinerVerticesForPolygons(points, polygons);
    // The square crosses nothing, so no point is added.
    EXPECT_EQ(points.size(), 6u);
    EXPECT_EQ(linksOf(linkages), (std::vector<Link>{{0, 1}, {1, 2}, {2, 3}, {3, 0}}));
    // The six refused polygons each log one line on the level_geometry channel, naming the polygon
    // by its position in the list.
    EXPECT_EQ(faults.count_starting_with("Refused polygon "), 6u);
    EXPECT_EQ(faults.count("Refused polygon 4: point 4 is not finite"), 1u);
    EXPECT_EQ(faults.count("Refused polygon 0: 1 points, at least 2 needed"), 1u);
}

TEST(VertexLinkage, HoldsTwoLinksInsideAndTheRestInTheOverflowList)
{
    // Before any link is added, the count is 0 and both inline paths are zero.
    VertexLinkage linkage;
    EXPECT_EQ(linkage.pathsNumber, 0);
    EXPECT_EQ(linkage.paths[0].target, 0);
    EXPECT_EQ(linkage.paths[1].direction, glm::dvec2(0, 0));
    for(int32_t i = 0; i < 5; i++)
        linkage.linkNext(10 + i, glm::dvec2(i, 0));
    EXPECT_EQ(linkage.pathsNumber, 5);
    // The first two of the five links are held inline and the other three go to overflow.
    EXPECT_EQ(linkage.overflow.size(), 3u);
    for(int32_t i = 0; i < 5; i++)
        EXPECT_EQ(linkage.getPath(i).target, 10 + i);
}

TEST(VertexLinkageDeathTest, ALinkIndexOutOfRangeIsAProgrammerError)
{
    VertexLinkage linkage;
    linkage.linkNext(1, glm::dvec2(1, 0));
    // With one link, index 1 is out of range and the process dies with a message that mentions
    // pathsNumber.
    EXPECT_DEATH(linkage.getPath(1), "pathsNumber");
}

} // namespace
