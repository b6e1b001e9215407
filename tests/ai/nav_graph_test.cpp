// The navigation graph on fixture levels read through the level reader: the
// flood and its pool, spots near walls and engineered objects, one-way pads,
// teleporters, the nearest and random nodes, boxes wider than the buckets,
// empty and oversized levels, a spawn stuck on a wall, and the build's log
// lines.
#include "game/collision_geometry.h"
#include "tests/ai/nav_fixtures.h"
#include "tests/ai/nav_runner.h"
#include "tests/ai/wall_heavy_level.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using namespace nav_test;

// The flood's columns and rows over the open box: -779 + 48 k below 779.
constexpr uint32_t open_box_flood = 33 * 33;

uint32_t floodedCount(const test_support::channel_messages& log)
{
    for(const std::string& line : log.lines)
        if(line.rfind("Flooded level with ", 0) == 0)
            return uint32_t(atoi(line.c_str() + strlen("Flooded level with ")));
    ADD_FAILURE() << "no flood line";
    return 0;
}

using NavGraph = NavRunner;

TEST_F(NavGraph, AnOpenBoxKeepsEveryFloodPointAndLogsEachStage)
{
    build(open_box);
    EXPECT_EQ(graph.estimateNodeCount(), open_box_flood);
    EXPECT_EQ(graph.getPoolSize(), open_box_flood);
    EXPECT_EQ(graph.getNodeCount(), open_box_flood);
    for(AIPathNode* node : graph.getNodes())
        EXPECT_TRUE(node->isLinked() && node->getLinkCount() > 0);

    const std::vector<std::string> stages = {"Generating Navigation Graph...",
                                             "Flooded level with 1089 nodes...",
                                             "Added 1 spawn/teleport nodes...",
                                             "Building linkages...",
                                             "First pass linkage build completed in ",
                                             "Second pass linkage build completed in ",
                                             "Removing unusable nodes...",
                                             "Navigation Graph completed in "};
    ASSERT_EQ(aiLog.lines.size(), stages.size());
    for(size_t i = 0; i < stages.size(); i++)
        EXPECT_EQ(aiLog.lines[i].rfind(stages[i], 0), 0u) << aiLog.lines[i];
}

// Teleporter pads and speed pads take pool nodes beyond the flood's; in an
// open box, where the flood keeps nearly every point, a pool of the flood
// estimate alone would run out.
TEST_F(NavGraph, PadNodesHaveRoomInThePool)
{
    build(open_box + "Teleporter -400 -400 400 400\nTeleporter 400 -400 -400 400\n"
                     "Teleporter -400 0 400 0\nTeleporter 0 400 0 -600\nSpeedZone 0 -400 100 -400\n");
    const uint32_t estimate = graph.estimateNodeCount();
    EXPECT_EQ(graph.getPoolSize(), estimate + 5);
    EXPECT_GT(floodedCount(aiLog) + 5, estimate) << "the fixture no longer fills the flood estimate";
    EXPECT_FALSE(aiLog.count_starting_with("Navigation node pool"));
    EXPECT_TRUE(aiLog.has("Added 9 spawn/teleport nodes..."));

    uint32_t pads = 0, speed_pads = 0;
    for(AIPathNode* node : graph.getNodes())
    {
        pads += node->isTeleporterNode();
        speed_pads += node->isSpeedZoneNode();
    }
    EXPECT_EQ(pads, 4u);
    EXPECT_EQ(speed_pads, 1u);
}

// The spot test looks at the whole circle around a point, also where the
// wall's extent does not cover the point (beyond the wall's end).
TEST_F(NavGraph, NoNodeComesWithinClearanceOfWallsTurretsOrProjectors)
{
    build("GridSize 1\nGameType 10\nTeam Blue 0 0 1\nSpawn 0 0 -300\nAttackPoint -768 -768\nAttackPoint 768 768\n"
          "BarrierMaker 40 -300 0 300 0\nTurret 0 -100 60\nForceFieldProjector 0 150 -60\n");
    ASSERT_GT(graph.getNodeCount(), 900u);
    const auto solid = polygons(AINavGraph::traverse_mask);
    ASSERT_EQ(solid.size(), 3u) << "the wall, the turret and the projector";
    for(AIPathNode* node : graph.getNodes())
        for(const std::vector<vec2>& polygon : solid)
        {
            vec2 nearest;
            EXPECT_FALSE(PolygonCircleIntersect(polygon.data(), uint32_t(polygon.size()), node->mPos, 625, nearest))
                << node->mPos.x << " " << node->mPos.y;
        }

    // The wall ends at x = 300; its quad reaches no further.
    EXPECT_TRUE(graph.badSpotForAIPathNode(vec2(320, 0)));
    EXPECT_TRUE(graph.badSpotForAIPathNode(vec2(318, 18)));
    EXPECT_FALSE(graph.badSpotForAIPathNode(vec2(330, 0)));
    EXPECT_FALSE(graph.badSpotForAIPathNode(vec2(0, 46)));
    EXPECT_TRUE(graph.badSpotForAIPathNode(vec2(0, 44)));
}

// A pad launches along +x: its node links only to nodes ahead, and only nodes
// behind it, coming along its direction, link to it.
TEST_F(NavGraph, SpeedPadsAreCrossedOnlyAlongTheirDirection)
{
    build("GridSize 1\nGameType 10\nTeam Blue 0 0 1\nSpawn 0 -500 -500\nAttackPoint -768 -768\n"
          "AttackPoint 768 768\nSpeedZone 0 0 100 0\n");
    AIPathNode* pad = nullptr;
    for(AIPathNode* node : graph.getNodes())
        if(node->isSpeedZoneNode())
            pad = node;
    ASSERT_NE(pad, nullptr);
    const vec2 direction(1, 0);
    ASSERT_GT(pad->getLinkCount(), 0u);
    for(AIPathNode* next : pad->getLinks())
    {
        vec2 along = next->mPos - pad->mPos;
        along.normalize();
        EXPECT_GT(along.dot(direction), 0.9f) << "a link against the pad to " << next->mPos.x << " " << next->mPos.y;
    }
    uint32_t entries = 0;
    for(AIPathNode* node : graph.getNodes())
        if(node->hasLink(pad))
        {
            entries++;
            vec2 along = pad->mPos - node->mPos;
            along.normalize();
            EXPECT_GT(along.dot(direction), 0.9f) << "entered from " << node->mPos.x << " " << node->mPos.y;
        }
    EXPECT_GT(entries, 0u);
}

TEST_F(NavGraph, ATeleporterPadLinksToTheNodeNearestItsDestination)
{
    build(open_box + "Teleporter -500 0 500 0\n");
    AIPathNode* pad = nullptr;
    for(AIPathNode* node : graph.getNodes())
        if(node->isTeleporterNode())
            pad = node;
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->mPos, vec2(-500, 0));
    AIPathNode* const arrival = graph.getClosestNode(vec2(500, 0));
    ASSERT_NE(arrival, nullptr);
    EXPECT_TRUE(pad->hasLink(arrival));
    EXPECT_LT((arrival->mPos - vec2(500, 0)).len(), 400.0f);
    // Its pad is the only way in: the ship's side lines start inside it.
    EXPECT_EQ(pad->getLinkCount(), 1u);
    // Nodes that can fly to the pad link to it.
    AIPathNode* const near = graph.getClosestNode(vec2(-600, 0));
    ASSERT_NE(near, nullptr);
    EXPECT_TRUE(near->hasLink(pad));
}

// (-11, -11) and (37, -11) lie in one cell, 24 units either side of the
// query point. The later candidate wins: the node flooded first, since new
// nodes go to the head of their bucket's chain.
TEST_F(NavGraph, OnATieTheLaterCandidateIsTheClosestNode)
{
    build(open_box);
    AIPathNode* const first = nodeAt(vec2(-11, -11));
    AIPathNode* const second = nodeAt(vec2(37, -11));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(graph.getClosestNode(vec2(13, -11)), first);
    EXPECT_EQ(graph.getClosestNode(vec2(13.5f, -11)), second);
    EXPECT_EQ(graph.getClosestNode(vec2(5000, 0)), nullptr) << "nothing within 400";
}

// Cells 0 to 16 on x: cells 0 and 16 share a bucket, so the nodes of cell 0
// inside the box are listed twice.
TEST_F(NavGraph, ABoxWiderThanSixteenCellsListsNodesTwice)
{
    build(open_box);
    array<AIPathNode*> found;
    graph.findNodes(found, Rect(vec2(0, -800), vec2(16 * 256 + 10, 800)));
    uint32_t expected = 0;
    for(AIPathNode* node : graph.getNodes())
    {
        if(node->mPos.x < 0)
            continue;
        const uint32_t times = node->mPos.x < 256 ? 2 : 1;
        expected += times;
        uint32_t listed = 0;
        for(AIPathNode* entry : found)
            listed += entry == node;
        EXPECT_EQ(listed, times) << node->mPos.x << " " << node->mPos.y;
    }
    EXPECT_EQ(found.size(), expected);
}

TEST_F(NavGraph, AnEmptyLevelBuildsAnEmptyGraph)
{
    build("GameType 10\nTeam Blue 0 0 1\nSpawn 0 0 0\n");
    EXPECT_EQ(graph.estimateNodeCount(), 0u);
    EXPECT_EQ(graph.getNodeCount(), 0u);
    EXPECT_TRUE(aiLog.has("Flooded level with 0 nodes..."));
    EXPECT_EQ(graph.getClosestNode(vec2()), nullptr);
    EXPECT_EQ(graph.getRandomNode(), nullptr);
    EXPECT_EQ(graph.getRandomNode(Rect(vec2(-100, -100), vec2(100, 100))), nullptr);
    array<AIPathStep> steps;
    EXPECT_FALSE(graph.findPath(vec2(), vec2(10, 10), steps));
    EXPECT_TRUE(steps.is_empty());
}

// The wall-heavy level's only spawn sits on a corner of its voids, where a
// ship reaches no node: the links spread from the flooded node nearest it
// instead, and the level has its graph. A level where no graph can be made
// says so on the game's log.
TEST_F(NavGraph, ASpawnStuckOnAWallGrowsTheGraphFromTheNearestFreePoint)
{
    test_support::channel_messages gameLog("orvane_game");
    ORVANE_LOG_ENABLE("orvane_game");
    const std::string no_graph =
        "Level nav.txt: the bots' navigation graph has no nodes; bots fly there without routes";
    build(wallHeavyLevel());
    EXPECT_EQ(aiLog.count_starting_with("Spawn (0.000000 0.000000) reaches no node; links spread from ("), 1u);
    AIPathNode* const start = graph.getClosestNode(vec2(0, 0));
    ASSERT_NE(start, nullptr);
    EXPECT_GT(graph.getNodeCount(), 1u);
    EXPECT_EQ(reachableFrom(start).size(), graph.getNodeCount());
    EXPECT_FALSE(gameLog.has(no_graph));

    delete server;
    server = nullptr;
    build("GameType 10\nTeam Blue 0 0 1\nSpawn 0 0 0\n");
    EXPECT_EQ(graph.getNodeCount(), 0u);
    EXPECT_TRUE(gameLog.has(no_graph));
}

// An object far out would make the flood take minutes and the pool
// gigabytes; one so far out that adding the spacing no longer moves a float
// would make it endless. Such a level gets no graph.
TEST_F(NavGraph, ALevelTooLargeToFloodGetsNoGraph)
{
    writeLevel("far.txt", open_box + "AttackPoint 1000000 0\n");
    writeLevel("endless.txt", open_box + "AttackPoint 1e12 0\n");
    writeLevel("fits.txt", open_box);
    host("far.txt endless.txt fits.txt");
    for(int level = 0; level < 3; level++)
    {
        server->cycleLevel(level);
        aiLog.lines.clear();
        rebuild();
        const bool fits = level == 2;
        EXPECT_EQ(graph.getNodeCount() > 0, fits) << level;
        EXPECT_EQ(aiLog.count_starting_with("Navigation Graph not built"), fits ? 0u : 1u) << level;
    }
}

// Random nodes come from the application's generator: start + integer mod
// count.
TEST_F(NavGraph, RandomNodesDrawFromTheApplicationsGenerator)
{
    build(open_box);
    random.scriptIntegers({1000});
    EXPECT_EQ(graph.getRandomNode(), graph.getNodes()[1000 % open_box_flood]);

    const Rect box(vec2(-100, -100), vec2(100, 100));
    array<AIPathNode*> inBox;
    graph.findNodes(inBox, box);
    ASSERT_EQ(inBox.size(), 16u);
    random.scriptIntegers({21});
    EXPECT_EQ(graph.getRandomNode(box), inBox[21 % 16]);
}

// A rebuilt graph for the next level starts afresh.
TEST_F(NavGraph, EachBuildReplacesThePreviousGraph)
{
    writeLevel("box.txt", open_box);
    writeLevel("empty.txt", "GameType 10\nTeam Blue 0 0 1\nSpawn 0 0 0\n");
    host("box.txt empty.txt");
    rebuild();
    EXPECT_EQ(graph.getNodeCount(), open_box_flood);
    server->cycleLevel(1);
    rebuild();
    EXPECT_EQ(graph.getNodeCount(), 0u);
    EXPECT_EQ(graph.getClosestNode(vec2()), nullptr);
    server->cycleLevel(0);
    rebuild();
    EXPECT_EQ(graph.getNodeCount(), open_box_flood);
}

} // namespace
