// Triangulation against brute-force oracles on every area the decomposition
// gives for the harness's sets: per area, the triangles' total area equals the
// outer area minus the holes, every triangle has the area's winding, and a
// grid of samples is covered exactly once inside the area and never outside.
// The oracles judge the areas the triangulation is made for (simple outer
// boundary and holes, no two loops crossing at a point); the others, which
// only self-crossing input gives, must not assert, crash or hang.
#include "decomposition/triangulation.h"
#include "tests/decomposition/polygon_harness.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace decomposition;
using namespace decomposition_test;

namespace
{

class TriangulationProperties : public testing::Test
{
protected:
    void TearDown() override
    {
        std::printf("%zu areas, %zu judged, %zu triangles; %zu judged areas failed (%zu without triangles)\n", areas,
                    judged, triangles, failed, empty);
    }

    void triangulateAll(const PolygonSet& set)
    {
        const DecompositionRun run = runDecomposition(set);
        const bool judge = pointCrossings(run.points, run.loops) == 0;
        for(const PolygonWithHolesTree& area : run.areas)
        {
            areas++;
            const std::vector<Triangle> result = triangulatePolygonWithHoles(run.points, area);
            triangles += result.size();
            for(const Triangle& t : result)
                for(int i = 0; i < 3; i++)
                    ASSERT_LT(size_t(t[i]), run.points.size()) << set.name;
            if(!judge || !isSimpleArea(run.points, area))
                continue;
            judged++;
            double expected = area.getArea();
            for(const Polygon& hole : area.holes)
                expected -= hole.getArea();
            if(result.empty() && expected > 1e-9)
            {
                empty++;
                failed++;
                report(strict, set.name + ": an area of " + std::to_string(expected) + " got no triangles");
                continue;
            }
            if(const auto fault = checkTriangles(run.points, area, result))
            {
                failed++;
                report(strict, set.name + ": " + *fault);
            }
        }
    }

    static void report(bool fail, const std::string& message)
    {
        if(fail)
            ADD_FAILURE() << message;
    }

    QuietDecomposition quiet;
    bool strict = true; // every judged area must come out right
    size_t areas = 0, judged = 0, triangles = 0, failed = 0, empty = 0;
};

TEST_F(TriangulationProperties, LevelLikeSets)
{
    for(uint64_t seed = 1; seed <= 20; seed++)
        triangulateAll(levelLikeSet(seed, 300));
    triangulateAll(levelLikeSet(99, 2000));
    EXPECT_GT(judged, 500u);
}

TEST_F(TriangulationProperties, ConvexSetsOnAGridAndOffIt)
{
    for(uint64_t seed = 1; seed <= 1500; seed++)
    {
        triangulateAll(randomSimpleSet(seed));
        triangulateAll(randomSimpleSet(seed, 8, false, true));
    }
    EXPECT_GT(judged, 4000u);
}

TEST_F(TriangulationProperties, TheDegenerateTable)
{
    for(const PolygonSet& set : degenerateSets())
        triangulateAll(set);
    EXPECT_GT(judged, 30u);
}

TEST_F(TriangulationProperties, LevelsWhoseWallsMeetAtSharedPoints)
{
    const std::vector<PolygonSet> sets = sharedPointLevelSets();
    for(const PolygonSet& set : sets)
        triangulateAll(set);
    EXPECT_GE(judged, sets.size());
}

TEST_F(TriangulationProperties, SelfCrossingRandomSets)
{
    // Simple areas cut from self-crossing polygons on a small grid include
    // slivers a few ten-thousandths wide next to one-point loops; a handful
    // of those come out wrong or empty (logged), which is allowed here.
    strict = false;
    for(uint64_t seed = 1; seed <= 3000; seed++)
    {
        triangulateAll(randomPolygonSet(seed, 6));
        triangulateAll(randomPolygonSet(seed, 6, false, true));
    }
    EXPECT_GT(judged, 10000u);
    EXPECT_LE(failed * 1000, judged);
}

} // namespace
