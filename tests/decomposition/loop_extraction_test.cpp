// Loop extraction: the path choice, the pairing of links by angle, cutting
// loops off the walk's stack, whole decompositions and their progress lines,
// and the walks that level data can leave without a choice.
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

// Builds a linkage whose link i leads to point i + 1 in directions[i], so the index choosePath
// returns is a position in `directions`.
VertexLinkage linkageOf(const std::vector<glm::dvec2>& directions)
{
    VertexLinkage linkage;
    for(size_t i = 0; i < directions.size(); i++)
        linkage.linkNext(int32_t(i + 1), directions[i]);
    return linkage;
}

// A NaN direction stands for a link whose direction cannot be taken, as with a link of no length.
const glm::dvec2 left(0, 1), straight(1, 0), right(0, -1), back(-1, 0), nan(NAN, NAN);

TEST(ChoosePath, PrefersTheSharpestTurnTowardTheRightHandSideThenStraightOn)
{
    // Walking along +x, the preferred side (dir.y, -dir.x) is -y.
    EXPECT_EQ(choosePath(linkageOf({left, straight, right, back}), straight, 1), 3);
    // Without `back`, the sharpest right turn is `right`, at index 2.
    EXPECT_EQ(choosePath(linkageOf({left, straight, right}), straight, 1), 2);
    // With no link on the right-hand side, straight on (index 1) beats the left turn.
    EXPECT_EQ(choosePath(linkageOf({left, straight}), straight, 1), 1);
    // Both links turn left, and the gentler turn, `left`, wins over the turn back to the upper
    // left.
    EXPECT_EQ(choosePath(linkageOf({left, glm::normalize(glm::dvec2(-1, 1))}), straight, 1), 0);
    // Both links turn right, and `right` is sharper than the diagonal (1, -1), so index 1 wins.
    EXPECT_EQ(choosePath(linkageOf({glm::normalize(glm::dvec2(1, -1)), right}), straight, 1), 1);
    // Winding -1 mirrors the choice.
    EXPECT_EQ(choosePath(linkageOf({left, straight, right}), straight, -1), 0);
}

TEST(ChoosePath, TiesKeepTheLowerIndexAndWalkedLinksAreSkipped)
{
    // Two equal directions tie, and the first one listed is kept.
    EXPECT_EQ(choosePath(linkageOf({right, right, straight}), straight, 1), 0);
    VertexLinkage linkage = linkageOf({left, straight, right});
    // A target of -1 marks a walked link, so `right` drops out and straight on wins.
    linkage.getPath(2).target = -1;
    EXPECT_EQ(choosePath(linkage, straight, 1), 1);
}

TEST(ChoosePath, ASingleLinkIsReturnedWalkedOrNot)
{
    VertexLinkage linkage = linkageOf({left});
    // With a single link there is nothing to compare, so its index comes back even though its
    // target is -1.
    linkage.getPath(0).target = -1;
    EXPECT_EQ(choosePath(linkage, straight, 1), 0);
    // The same holds for a single NaN direction.
    EXPECT_EQ(choosePath(linkageOf({nan}), straight, 1), 0);
}

TEST(ChoosePath, ANanDirectionNeverWins)
{
    // The NaN link comes first but loses to `left`, so no comparison with NaN selects it.
    EXPECT_EQ(choosePath(linkageOf({nan, left}), straight, 1), 1);
    EXPECT_EQ(choosePath(linkageOf({left, nan, nan}), straight, 1), 0);
}

TEST(ChoosePath, GivesNoChoiceWithoutAnUnwalkedFiniteLink)
{
    // The result is -1 when there are no links, when every direction is NaN, when the arriving
    // direction is NaN, and when two or more links have all been walked.
    EXPECT_EQ(choosePath(VertexLinkage{}, straight, 1), -1);
    EXPECT_EQ(choosePath(linkageOf({nan, nan}), straight, 1), -1);
    EXPECT_EQ(choosePath(linkageOf({left, right}), nan, 1), -1);
    VertexLinkage walked = linkageOf({left, right});
    walked.getPath(0).target = -1;
    walked.getPath(1).target = -1;
    EXPECT_EQ(choosePath(walked, straight, 1), -1);
}

TEST(ComparePathDirections, SameSideByForwardComponentMixedSidesByTurn)
{
    // Each pair is checked in both orders, so the ordering is strict: swapping the arguments flips
    // the answer.
    EXPECT_TRUE(comparePathDirections({0.5, 0.5}, {0.5, -0.5}));
    EXPECT_FALSE(comparePathDirections({0.5, -0.5}, {0.5, 0.5}));
    EXPECT_TRUE(comparePathDirections({-0.5, -0.5}, {-0.5, 0.5}));
    EXPECT_FALSE(comparePathDirections({-0.5, 0.5}, {-0.5, -0.5}));
    EXPECT_TRUE(comparePathDirections({-1, -2}, {0, 1}));
    EXPECT_FALSE(comparePathDirections({0, 1}, {-1, 0}));
    // A finite direction is not ordered ahead of a NaN one.
    EXPECT_FALSE(comparePathDirections({-1, -2}, {NAN, NAN}));
}

// The leaving link paired with the link from `from` to `at` (its target).
int32_t pairedTarget(const LinkPairing& pairing, const std::vector<VertexLinkage>& linkages, int32_t from,
                     int32_t at)
{
    // Finds the position i of the link from `from` to `at`, turns it into a flat link number with
    // linkOf, and follows pairedOut to the paired leaving link. The result is -1 when the link is
    // unpaired and -2 when no such link exists.
    for(int32_t i = 0; i < linkages[size_t(from)].pathsNumber; i++)
        if(linkages[size_t(from)].getPath(i).target == at)
        {
            const int64_t out = pairing.pairedOut[size_t(pairing.linkOf(from, i))];
            return out == -1 ? -1 : pairing.target[size_t(out)];
        }
    return -2;
}

TEST(PairLinksByAngle, PairsNestAroundAPointAndNeverInterleave)
{
    // Point 0 at the origin; links arrive from 1 (west) and 3 (south) and
    // leave for 2 (east) and 4 (north), as two crossing edges. Counter-
    // clockwise, the link from the south opens inside the one from the west:
    // south -> east, west -> north.
    const Points points{{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // linkNext stores each link at its start point, together with the link's direction.
    std::vector<VertexLinkage> linkages(5);
    linkages[1].linkNext(0, {1, 0});
    linkages[0].linkNext(2, {1, 0});
    linkages[3].linkNext(0, {0, 1});
    linkages[0].linkNext(4, {0, 1});
    // The two edges 1 -> 0 -> 2 and 3 -> 0 -> 4 cross at point 0. The pairing keeps each arrival
    // with a leaving link that does not interleave with the other pair, so the edges are not
    // continued straight through.
    const LinkPairing pairing = pairLinksByAngle(points, linkages);
    EXPECT_EQ(pairedTarget(pairing, linkages, 3, 0), 2);
    EXPECT_EQ(pairedTarget(pairing, linkages, 1, 0), 4);
}

TEST(PairLinksByAngle, ALinkStraightBackPairsFirst)
{
    // A spike: arriving from 1, leaving back to 1 and on to 2.
    const Points points{{0, 0}, {-1, 0}, {0, 1}};
    std::vector<VertexLinkage> linkages(3);
    // The link 1 -> 0 is added twice, as two separate arrivals at point 0.
    linkages[1].linkNext(0, {1, 0});
    linkages[1].linkNext(0, {1, 0});
    linkages[0].linkNext(2, {0, 1});
    // This leaving link points straight back along the arrivals.
    linkages[0].linkNext(1, {-1, 0});
    const LinkPairing pairing = pairLinksByAngle(points, linkages);
    // The first arrival pairs with the link back to 1, which closes the spike. The second arrival
    // goes on to 2.
    EXPECT_EQ(pairing.target[size_t(pairing.pairedOut[size_t(pairing.linkOf(1, 0))])], 1);
    EXPECT_EQ(pairing.target[size_t(pairing.pairedOut[size_t(pairing.linkOf(1, 1))])], 2);
}

TEST(PairLinksByAngle, PointsAtOnePlaceJoinedByALinkOfNoLengthArePairedTogether)
{
    // Point 1 lies on point 0 and passes its arrivals on to it: the link
    // arriving at 1 is paired with a link leaving 0; the link of no length
    // takes no part.
    const Points points{{0, 0}, {0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    std::vector<VertexLinkage> linkages(6);
    linkages[2].linkNext(0, {1, 0});
    linkages[0].linkNext(3, {1, 0});
    linkages[4].linkNext(1, {0, 1});
    linkages[1].linkNext(0, {0, 1});
    linkages[0].linkNext(5, {0, 1});
    const LinkPairing pairing = pairLinksByAngle(points, linkages);
    // Both points share one group because they lie at the same place.
    EXPECT_EQ(pairing.group[0], pairing.group[1]);
    // The link 1 -> 0 is flagged as having no length.
    EXPECT_TRUE(pairing.zeroLength[size_t(pairing.linkOf(1, 0))]);
    // The arrival from 4 at point 1 is paired across the group with a leaving link of point 0.
    EXPECT_EQ(pairedTarget(pairing, linkages, 4, 1), 3);
    EXPECT_EQ(pairedTarget(pairing, linkages, 2, 0), 5);
    // The link of no length gets no pair (-1).
    EXPECT_EQ(pairing.pairedOut[size_t(pairing.linkOf(1, 0))], -1);
}

TEST(CutLoop, CutsTheLoopEndingAtThePointWithItsAreaAndBox)
{
    // Points 0 to 4 are padding and are never read. Only 5, 6 and 7 appear on the stack.
    const Points points{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {9, 9}, {4, 0}, {4, 4}};
    // Each entry holds a vertex and a running area total kept while walking.
    std::vector<VisitedVertex> stack{{5, 0.0}, {6, 1.0}, {7, 3.0}};
    const std::optional<Polygon> loop = cutLoop(points, stack, 6);
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->indices, (IndexList{6, 7}));
    // The loop's area is the running total at the top, plus the edge closing 7 back to 6, minus
    // the total stored when 6 was pushed.
    EXPECT_DOUBLE_EQ(loop->area, (3.0 + calculateTrapezoidAreaByEdge(points[7], points[6])) - 1.0);
    EXPECT_EQ(loop->aabb.min, glm::dvec2(4, 0));
    EXPECT_EQ(loop->aabb.max, glm::dvec2(4, 4));
    // Entries from the cut point upward are removed, and the entries below it stay.
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(stack[0].vertex, 5);
}

TEST(CutLoop, APointNotOnTheStackCutsNothing)
{
    const Points points{{0, 0}, {1, 0}, {2, 0}};
    std::vector<VisitedVertex> stack{{0, 0.0}, {1, 0.0}};
    // When the point is not on the stack, nothing is returned and the stack is left unchanged.
    EXPECT_FALSE(cutLoop(points, stack, 2));
    EXPECT_EQ(stack.size(), 2u);
}

TEST(CalculateTrapezoidAreaByEdge, SumsToTheLibrarysSignedArea)
{
    // The area for the edge (0, 1) -> (2, 3) is 4.
    EXPECT_DOUBLE_EQ(calculateTrapezoidAreaByEdge({0, 1}, {2, 3}), 4.0);
    // A square listed counter-clockwise in y-up axes has winding -1.
    const Points points{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // A 4 x 4 square listed counter-clockwise gives -16, and reversing the list flips the sign.
    EXPECT_DOUBLE_EQ(signedLoopArea(points, {0, 1, 2, 3}), -16.0);
    EXPECT_DOUBLE_EQ(signedLoopArea(points, {3, 2, 1, 0}), 16.0);
}

TEST(SortVertices, SortsByXAndPutsNonFiniteXLast)
{
    const Points points{{3, 0}, {NAN, 0}, {1, 5}, {-INFINITY, 0}, {2, 0}};
    // Points 1 (NaN) and 3 (-inf) fill the last two places. Their order there is not checked.
    const auto order = sortVertices(points);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0].index, 2);
    EXPECT_EQ(order[1].index, 4);
    EXPECT_EQ(order[2].index, 0);
}

// The set is taken by value, so the caller's points are not grown. Steiner insertion adds points
// to the copy, and `grown` receives that copy after insertion.
std::vector<Polygon> decompose(PolygonSet set, Points* grown = nullptr)
{
    auto linkages = insertSteinerVerticesForPolygons(set.points, set.polygons);
    auto loops = decomposePolygonGraph(set.points, std::move(linkages));
    if(grown)
        *grown = set.points;
    return loops;
}

TEST(DecomposePolygonGraph, TwoOverlappingSquaresGiveTheirUnionAndTheirOverlap)
{
    for(bool reverse : {false, true})
    {
        PolygonSet set;
        // Reversing both squares is expected to flip the sign of every loop area.
        set.addPolygon(reverse ? reversed(square(0, 0, 4)) : square(0, 0, 4));
        set.addPolygon(reverse ? reversed(square(2, 2, 4)) : square(2, 2, 4));
        Points points;
        const auto loops = decompose(set, &points);
        ASSERT_EQ(loops.size(), 2u);
        // The larger getArea picks the union and the other loop is the overlap. Traced: 16 + 16 -
        // 4 = 28, with six corners plus two crossing points, while the overlap is 2 x 2 = 4 with
        // four points.
        const Polygon& a = loops[0].getArea() > loops[1].getArea() ? loops[0] : loops[1];
        const Polygon& b = &a == &loops[0] ? loops[1] : loops[0];
        const double sign = reverse ? 1.0 : -1.0;
        EXPECT_DOUBLE_EQ(a.area, sign * 28.0);
        EXPECT_EQ(a.indices.size(), 8u);
        EXPECT_DOUBLE_EQ(b.area, sign * 4.0);
        EXPECT_EQ(b.indices.size(), 4u);
        EXPECT_EQ(b.aabb.min, glm::dvec2(2, 2));
        EXPECT_EQ(b.aabb.max, glm::dvec2(4, 4));
    }
}

TEST(DecomposePolygonGraph, ARepeatedFirstIndexGivesAOnePointLoopOfAreaZero)
{
    PolygonSet set;
    set.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Index 0 both opens and closes the list, so the closing link 0 -> 0 becomes a loop of its
    // own.
    set.polygons = {{0, 1, 2, 3, 0}};
    const auto loops = decompose(set);
    ASSERT_EQ(loops.size(), 2u);
    const Polygon& point = loops[0].indices.size() == 1 ? loops[0] : loops[1];
    const Polygon& rectangle = loops[0].indices.size() == 1 ? loops[1] : loops[0];
    EXPECT_EQ(point.indices, (IndexList{0}));
    EXPECT_EQ(point.area, 0.0);
    // A loop of area 0 counts as positive winding.
    EXPECT_EQ(point.getWinding(), WindingPositive);
    // The remaining 10 x 10 rectangle, listed counter-clockwise, gives -100.
    EXPECT_DOUBLE_EQ(rectangle.area, -100.0);
}

TEST(DecomposePolygonGraph, AClosingPointRepeatedUnderAnotherIndexStaysInTheLoop)
{
    PolygonSet set;
    // Point 4 repeats point 0 under another index, so the link 3 -> 4 -> 0 has a leg of no length.
    set.addPolygon({{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}});
    const auto loops = decompose(set);
    ASSERT_EQ(loops.size(), 1u);
    IndexList sorted = loops[0].indices;
    std::sort(sorted.begin(), sorted.end());
    // All five indices stay in the one loop, and the square, listed clockwise, gives +16.
    EXPECT_EQ(sorted, (IndexList{0, 1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(loops[0].area, 16.0);
}

TEST(DecomposePolygonGraph, PrintsItsProgressLines)
{
    channel_messages progress("decomposition");
    PolygonSet set;
    set.addPolygon({{0, 0}, {4, 1}, {2, 5}});
    const auto loops = decompose(set);
    ASSERT_EQ(loops.size(), 1u);
    // Traced: the shoelace sum for (0, 0), (4, 1), (2, 5) is 0 + 18 + 0 = 18, which is half of 18
    // or 9, counter-clockwise, so the library gives -9.
    EXPECT_DOUBLE_EQ(loops[0].area, -9.0);
    // The exact progress text is compared, including the blank lines.
    EXPECT_EQ(progress.lines, (std::vector<std::string>{"", "Starting graph decomposition", "",
                                                        "Starting graph traversing from vertex: 0",
                                                        "Visited vertex: 1, paths: 2", "Visited vertex: 2, paths: 0",
                                                        "Cut loop from graph: 3 last vertices"}));
}

TEST(DecomposePolygonGraph, TheProgressChannelIsOnByDefaultAndCanBeSwitchedOff)
{
    // Both channels are expected to be on when the test starts.
    EXPECT_TRUE(progressOutputEnabled());
    EXPECT_TRUE(faultOutputEnabled());
    channel_messages progress("decomposition");
    setProgressOutput(false);
    decompose(degenerateSets()[2]);
    // Output is switched back on right away, so later tests see the default. The capture in
    // `progress` still got nothing while it was off.
    setProgressOutput(true);
    EXPECT_TRUE(progress.lines.empty());
    decompose(degenerateSets()[2]);
    EXPECT_FALSE(progress.lines.empty());
}

TEST(TraverseGraph, AWalkArrivingWithNoDirectionTakesTheFirstUnwalkedLink)
{
    // Point 1 lies on point 0; 1 -> 0 and 0 -> 1 have no direction, 0 -> 2 has.
    channel_messages faults("level_geometry");
    Points points{{0, 0}, {0, 0}, {4, 0}, {4, 4}};
    // The polygon {1, 0} holds the directionless links 1 -> 0 and 0 -> 1, which sit beside the
    // square corner 0 -> 2 -> 3.
    auto linkages = insertSteinerVerticesForPolygons(points, {{1, 0}, {0, 2, 3}});
    std::vector<Polygon> loops;
    std::vector<int32_t> visited(points.size(), -1);
    LinkPairing pairing = pairLinksByAngle(points, linkages);
    // Arriving at 0 with no direction, choosePath cannot choose. The walk takes link 0 and reports
    // this once on the level_geometry channel.
    traverseGraph(points, loops, linkages, pairing, visited, 0, 1, 0);
    EXPECT_EQ(faults.count("Graph walk at vertex 0: no preferred link, took link 0"), 1u);
    ASSERT_EQ(loops.size(), 1u);
    // The loop closes back through 0 -> 1 as the two-point loop {1, 0}.
    EXPECT_EQ(loops[0].indices, (IndexList{1, 0}));
}

TEST(TraverseGraph, AZeroLengthLinkCountsAsStraightOnFromTheLastEdge)
{
    // A void closed by its first point under another index (4 on 0), and a
    // wall passing exactly through that point: the walk reaches 0 along the
    // zero-length link 4 -> 0 and turns from the direction of 3 -> 4.
    PolygonSet set;
    set.addPolygon({{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}});
    set.addPolygon({{-2, -1}, {2, 1}, {2, 2}, {-2, 0}});
    channel_messages faults("level_geometry");
    Points points = set.points;
    auto linkages = insertSteinerVerticesForPolygons(points, set.polygons);
    // The links are recorded before the linkages are moved into the walk.
    const std::vector<Link> links = linksOf(linkages);
    const auto loops = decomposePolygonGraph(points, std::move(linkages));
    // Every link ends up in exactly one loop.
    EXPECT_EQ(loopLinksOf(loops), links);
    // No fault lines are expected, which shows the zero-length arrival was given a direction.
    EXPECT_TRUE(faults.lines.empty());
}

TEST(TraverseGraph, AWalkMeetingAWalkedLinkOrAPointWithoutLinksEndsWithoutALoop)
{
    channel_messages faults("level_geometry");
    const Points points{{0, 0}, {1, 0}, {2, 0}};
    std::vector<VertexLinkage> linkages(3);
    linkages[0].linkNext(1, {1, 0});
    // A target of -1 marks this link as walked.
    linkages[1].linkNext(-1, {1, 0}); // already walked
    std::vector<Polygon> loops;
    std::vector<int32_t> visited(3, -1);
    LinkPairing pairing = pairLinksByAngle(points, linkages);
    traverseGraph(points, loops, linkages, pairing, visited, 0, 0, 0);
    EXPECT_TRUE(loops.empty());
    // The walk from 0 reaches 1, finds its only link already walked, reports this, and adds no
    // loop.
    EXPECT_EQ(faults.count("Graph walk from vertex 0 ended without a loop: its link was already walked"), 1u);

    // Point 2 has no links, so the walk from 0 stops there.
    std::vector<VertexLinkage> dangling(3);
    dangling[0].linkNext(2, {1, 0});
    LinkPairing danglingPairing = pairLinksByAngle(points, dangling);
    // The `visited` array from the first walk is passed in again here.
    traverseGraph(points, loops, dangling, danglingPairing, visited, 1, 0, 0);
    EXPECT_TRUE(loops.empty());
    EXPECT_EQ(faults.count("Graph walk from vertex 0 ended without a loop: vertex 2 has no link left"), 1u);
}

} // namespace
