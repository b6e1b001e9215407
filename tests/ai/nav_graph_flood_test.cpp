// The navigation graph's flood: the nodes it drops, and their order, are
// those a spot test at every flood point keeps, on generated levels (mazes,
// arenas with rocks, pads, teleporters, a turret and a projector), on every
// shipped level and on the wall-heavy level of stacked voids.
#include "tests/ai/generated_levels.h"
#include "tests/ai/nav_runner.h"
#include "tests/ai/wall_heavy_level.h"
#include "tests/support/shipped_levels.h"

#include <gtest/gtest.h>

#include <dirent.h>

namespace
{

using namespace nav_test;

class Flood : public NavRunner
{
protected:
    // The nodes of the flood over the current level's extents, in order.
    std::vector<vec2> flooded()
    {
        graph.init(graph.estimateNodeCount());
        graph.flood(server->computeWorldObjectExtents());
        return positions();
    }

    // The nodes a spot test at every flood point keeps, in the flood's order.
    std::vector<vec2> spotTested()
    {
        const Rect extents = server->computeWorldObjectExtents();
        graph.init(graph.estimateNodeCount());
        for(float x = extents.min.x; x < extents.max.x; x += graph.mFloodSpacing)
            for(float y = extents.min.y; y < extents.max.y; y += graph.mFloodSpacing)
                graph.dropNode(vec2(x, y), true, false, false);
        return positions();
    }

    std::vector<vec2> positions() const
    {
        std::vector<vec2> result;
        for(AIPathNode* node : graph.getNodes())
            result.push_back(node->mPos);
        return result;
    }

    void expectFloodKeepsWhatSpotTestsKeep(const std::string& name, const std::string& text, size_t fewest)
    {
        SCOPED_TRACE(name);
        ASSERT_FALSE(text.empty());
        writeLevel(name, text);
        server->setLevelList(name.c_str());
        ASSERT_TRUE(server->cycleLevel(int32_t(server->getLevelCount()) - 1));
        const std::vector<vec2> kept = spotTested();
        EXPECT_GE(kept.size(), fewest);
        EXPECT_EQ(flooded(), kept);
    }
};

TEST_F(Flood, DropsTheNodesASpotTestAtEveryPointKeeps)
{
    host("");
    for(uint32_t seed = 21; seed <= 24; seed++)
    {
        LevelPlan plan;
        plan.seed = seed;
        plan.maze = seed % 2 == 0;
        plan.rocks = 6;
        plan.speedPads = 3;
        expectFloodKeepsWhatSpotTestsKeep("generated" + std::to_string(seed) + ".txt", generatedLevel(plan), 300);
    }
    // Stacked voids whose points mostly lie on or near a wall.
    expectFloodKeepsWhatSpotTestsKeep("wall_heavy.txt", wallHeavyLevel(), 100);

    DIR* const folder = opendir(orvane::test::shipped_levels_folder().c_str());
    ASSERT_NE(folder, nullptr);
    uint32_t shipped = 0;
    while(const dirent* entry = readdir(folder))
    {
        const std::string file = entry->d_name;
        if(file.size() < 5 || file.compare(file.size() - 4, 4, ".txt") != 0)
            continue;
        expectFloodKeepsWhatSpotTestsKeep("shipped_" + file, orvane::test::shipped_level_copy(file, "10"), 1000);
        shipped++;
    }
    closedir(folder);
    EXPECT_GE(shipped, 18u);
}

} // namespace
