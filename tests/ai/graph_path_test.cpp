// The designer's hint path item: its place in the class table, its level
// line, and the hint paths the bots collect from a level.
#include "ai/graph_path.h"
#include "tests/ai/nav_runner.h"

#include <gtest/gtest.h>

namespace
{

using namespace nav_test;

using GraphPaths = NavRunner;

std::vector<GraphPath*> graphPaths(Game* game)
{
    std::vector<GraphPath*> found;
    for(GameObject* object : game->getGameObjectList())
        if(GraphPath* const path = dynamic_cast<GraphPath*>(object))
            found.push_back(path);
    return found;
}

TEST_F(GraphPaths, TakesItsRowOfTheClassTable)
{
    type_database::type_rep* const rep = db.find_type("GraphPath");
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->type, get_global_type_record<GraphPath>());
    EXPECT_EQ(rep->class_index, 26);
    EXPECT_EQ(db.find_type("AttackPoint")->class_index, 27);
    EXPECT_EQ(rep->super, db.find_type("Item"));

    GraphPath path;
    EXPECT_EQ(path.getObjectTypeMask(), uint32_t(GraphPathType));
    EXPECT_TRUE(path.getPoints().is_empty());
}

// Points are x, y pairs in grid units (here 32); an unpaired last word is
// ignored, and fewer than two words give none.
TEST_F(GraphPaths, ReadsItsPointsFromTheLevelLine)
{
    build("GridSize 32\nGameType 10\nTeam Blue 0 0 1\nSpawn 0 0 0\n"
          "GraphPath 1\nGraphPath 1 2 3 4 5\nGraphPath 1 1 4 1 4 5\nGraphPath\nGraphPath 1 nan 3 4\n");
    const std::vector<GraphPath*> paths = graphPaths(server);
    ASSERT_EQ(paths.size(), 5u);
    const std::vector<std::vector<vec2>> expected = {
        {}, {vec2(32, 64), vec2(96, 128)}, {vec2(32, 32), vec2(128, 32), vec2(128, 160)}, {}, {}};
    for(size_t i = 0; i < paths.size(); i++)
    {
        const array<vec2>& points = paths[i]->getPoints();
        EXPECT_EQ(std::vector<vec2>(points.begin(), points.end()), expected[i]) << "line " << i;
        EXPECT_EQ(paths[i]->getActualPos(), vec2()) << "the item itself stays at the origin";
    }
    EXPECT_TRUE(log.has("GraphPath 1 nan 3 4: a coordinate is not a finite number; the path keeps no points"));

    // Only the paths with points become hint paths; each step is a point,
    // none a teleporter step.
    ASSERT_EQ(graph.getHintPaths().size(), 2u);
    size_t steps = 0;
    for(AIPath& hint : graph.getHintPaths())
    {
        steps += hint.getSteps().size();
        for(const AIPathStep& step : hint.getSteps())
            EXPECT_FALSE(step.mTeleporter);
        const std::vector<vec2> points = positions(hint.getSteps());
        EXPECT_TRUE(points == expected[1] || points == expected[2]);
    }
    EXPECT_EQ(steps, 5u);
}

// Each level start replaces the hint paths with the new level's.
TEST_F(GraphPaths, HintPathsFollowTheLevel)
{
    writeLevel("hinted.txt", "GameType 10\nTeam Blue 0 0 1\nSpawn 0 0 0\nGraphPath 0 0 1 1\n");
    writeLevel("plain.txt", "GameType 10\nTeam Blue 0 0 1\nSpawn 0 0 0\n");
    host("hinted.txt plain.txt");
    graph.collectHintPaths(server);
    EXPECT_EQ(graph.getHintPaths().size(), 1u);
    server->cycleLevel(1);
    graph.collectHintPaths(server);
    EXPECT_TRUE(graph.getHintPaths().is_empty());
    AIPath drawn;
    EXPECT_FALSE(graph.getRandomPath(drawn));
    graph.collectHintPaths(nullptr);
    EXPECT_TRUE(graph.getHintPaths().is_empty());
}

} // namespace
