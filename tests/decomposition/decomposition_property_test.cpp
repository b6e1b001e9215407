// The first four decomposition steps against brute-force oracles, on seeded random polygon
// sets with small integer coordinates, on the hand-made degenerate table and
// on levels whose walls meet at shared points: the loops partition the links,
// keep the signed area, never cross, not even at a shared point; the nesting
// matches a point-in-polygon oracle; the areas hold every loop once. None of
// it may assert, crash or hang.
#include "decomposition/polygon-decomposition-internal.h"
#include "tests/decomposition/polygon_harness.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace decomposition;
using namespace decomposition_test;

namespace
{

class DecompositionProperties : public testing::Test
{
protected:
    QuietDecomposition quiet;
};

// How much the oracles judged, so a test can tell they were not vacuous.
struct Judged
{
    size_t loops = 0;
    size_t nestedDecided = 0;
    size_t nestedInside = 0;
    size_t steinerVertices = 0;
    size_t sets = 0;
    size_t setsWithPointCrossings = 0;

    void print() const
    {
        std::printf("%zu sets (%zu with loops crossing at a point), %zu loops, %zu placed by the oracle (%zu inside "
                    "another), %zu Steiner vertices\n",
                    sets, setsWithPointCrossings, loops, nestedDecided, nestedInside, steinerVertices);
    }
};

// Whether loops may cross at a point they share: only polygons that fold back
// over their own edges give two loops running along one segment both ways,
// whose order there no walk can tell.
enum class PointCrossings
{
    never,
    counted,
};

void checkProperties(const PolygonSet& set, Judged* judged = nullptr, PointCrossings allowed = PointCrossings::never)
{
    SCOPED_TRACE(set.name);
    const DecompositionRun run = runDecomposition(set);

    // Every link in exactly one loop.
    ASSERT_EQ(loopLinksOf(run.loops), linksOf(run.graph));

    // The signed area is kept.
    double scale = 1;
    const double area = inputArea(set, scale);
    double loopArea = 0;
    for(const Polygon& loop : run.loops)
    {
        loopArea += loop.area;
        EXPECT_NEAR(loop.area, signedArea(run.points, loop.indices), 1e-9 * (1 + areaScale(run.points, loop.indices)));
    }
    EXPECT_NEAR(loopArea, area, 1e-9 * scale);

    // No two loops cross.
    for(size_t i = 0; i < run.loops.size(); i++)
        for(size_t j = i + 1; j < run.loops.size(); j++)
            if(const auto crossing = loopsCrossing(run.points, run.loops[i], run.loops[j]))
                ADD_FAILURE() << "loops " << i << " and " << j << ": " << *crossing;

    // Nor at a point they share. Where they do, the nesting has no answer to
    // check.
    const size_t crossings = pointCrossings(run.points, run.loops);
    if(allowed == PointCrossings::never)
    {
        EXPECT_EQ(crossings, 0u) << "loops crossing at a shared point";
    }
    if(judged)
    {
        judged->sets++;
        judged->setsWithPointCrossings += crossings ? 1 : 0;
    }
    const auto parents = treeParents(run.roots);
    const auto expected = crossings ? std::map<IndexList, IndexList>{} : expectedParents(run.points, run.loops);
    if(judged)
    {
        judged->loops += run.loops.size();
        judged->nestedDecided += expected.size();
        judged->steinerVertices += run.points.size() - set.points.size();
        for(const auto& [loop, parent] : expected)
            judged->nestedInside += parent.empty() ? 0 : 1;
    }
    for(const auto& [loop, parent] : expected)
    {
        const auto range = parents.equal_range(loop);
        ASSERT_NE(range.first, range.second);
        bool matched = false;
        for(auto it = range.first; it != range.second; ++it)
            matched = matched || it->second == parent;
        EXPECT_TRUE(matched) << "a loop of " << loop.size() << " points nested under the wrong parent";
    }

    // The areas against the trees.
    const auto fault = checkAreaTrees(run.roots, run.areas);
    EXPECT_FALSE(fault) << *fault;
}

TEST_F(DecompositionProperties, SeededRandomSetsOnASmallGrid)
{
    Judged judged;
    for(uint64_t seed = 1; seed <= 3000; seed++)
    {
        checkProperties(randomPolygonSet(seed, 6, true), &judged, PointCrossings::counted);
        if(HasFatalFailure())
            return;
    }
    // The oracles had real work: many Steiner vertices, many loops placed.
    EXPECT_GT(judged.steinerVertices, 3000u);
    EXPECT_GT(judged.nestedDecided, judged.loops / 4);
    EXPECT_GT(judged.nestedInside, 300u);
    EXPECT_LE(judged.setsWithPointCrossings * 500, judged.sets); // folds back over an edge: rare
    judged.print();
}

TEST_F(DecompositionProperties, SeededRandomSetsOnALargerGrid)
{
    Judged judged;
    for(uint64_t seed = 1; seed <= 1000; seed++)
    {
        checkProperties(randomPolygonSet(seed + 100000, 40), &judged, PointCrossings::counted);
        if(HasFatalFailure())
            return;
    }
    EXPECT_GT(judged.nestedInside, 100u);
    EXPECT_LE(judged.setsWithPointCrossings * 500, judged.sets);
    judged.print();
}

TEST_F(DecompositionProperties, SeededConvexSetsOnAGrid)
{
    // Convex polygons of one winding, as a level's walls and voids are, inside
    // an optional void rectangle, on a grid so that corners coincide, lie on
    // other edges and edges run along each other; one place a point of each
    // polygon (as the level's walls give) or one point for all. The walk pairs
    // the links at every shared point so that no two loops cross there.
    Judged judged;
    for(uint64_t seed = 1; seed <= 3000; seed++)
    {
        checkProperties(randomSimpleSet(seed), &judged);
        if(seed % 3 == 0)
            checkProperties(randomSimpleSet(seed + 50000, 4, seed % 2 == 0), &judged);
        if(HasFatalFailure())
            return;
    }
    EXPECT_EQ(judged.setsWithPointCrossings, 0u);
    EXPECT_GT(judged.nestedInside, 1000u);
    judged.print();
}

TEST_F(DecompositionProperties, TheDegenerateTable)
{
    for(const PolygonSet& set : degenerateSets())
        checkProperties(set);
}

TEST_F(DecompositionProperties, LevelsWhoseWallsMeetAtSharedPoints)
{
    Judged judged;
    for(const PolygonSet& set : sharedPointLevelSets())
        checkProperties(set, &judged);
    EXPECT_EQ(judged.setsWithPointCrossings, 0u);
    EXPECT_GT(judged.nestedInside, 5u);
}

TEST_F(DecompositionProperties, LevelLikeSetsNeverCrossAtAPoint)
{
    // Levels laid out as the barrier code lays them, with coordinates off any
    // grid: no two polygons share a point, and no two loops cross anywhere.
    Judged judged;
    for(uint64_t seed = 1; seed <= 20; seed++)
        checkProperties(levelLikeSet(seed, 300), &judged);
    checkProperties(levelLikeSet(99, 2000), &judged);
    EXPECT_EQ(judged.setsWithPointCrossings, 0u);
    EXPECT_GT(judged.nestedInside, 200u);
    std::printf("%zu sets, %zu loops, %zu placed by the oracle (%zu inside another), %zu Steiner vertices\n",
                judged.sets, judged.loops, judged.nestedDecided, judged.nestedInside, judged.steinerVertices);
}

TEST_F(DecompositionProperties, LevelAreasAreTheVoidRectangleAndTheWallsInsideVoids)
{
    // Voids only: one area, the void rectangle, holding the voids (and its
    // one-point loop) as holes.
    const std::vector<PolygonSet> sets = degenerateSets();
    const auto found = std::find_if(sets.begin(), sets.end(),
                                    [](const PolygonSet& s) { return s.name == "void rectangle with two voids"; });
    ASSERT_NE(found, sets.end());
    const PolygonSet& set = *found;
    const DecompositionRun run = runDecomposition(set);
    ASSERT_EQ(run.areas.size(), 1u);
    EXPECT_EQ(run.areas[0].getWinding(), WindingNegative);
    EXPECT_EQ(run.areas[0].holes.size(), 3u);
}

} // namespace
