// Route search on corridor fixtures: straight flights collapse, bends stay,
// teleporter pads stay and are passed only by a teleport; start and goal
// nearest one node; and the search against breadth-first search on generated
// mazes.
#include "tests/ai/generated_levels.h"
#include "tests/ai/nav_fixtures.h"
#include "tests/ai/nav_runner.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace
{

using namespace nav_test;

// An L: the straight corridor's arm, then up along x 188 to 288 to y 292.
// Its nodes: the arm's row y = 47 from x = 47 to 239 and the column x = 239
// from y = 95 to 239.
const std::string bent_corridor = "GridSize 1\nGameType 10\nTeam Blue 0 0 1\nSpawn 0 24 48\n"
                                  "Void 0 0 288 0 288 292 188 292 188 100 0 100 0 0\n";
// Two corridors with rock between them; a pad at the east end of the lower
// one sends ships to the west end of the upper one. The pad's extent moves
// the flood's rows to -25 + 48 k: the corridors keep the rows y = 71 and
// y = 263. Every node of the lower corridor flies straight to the pad.
const std::string teleporter_corridors = "GridSize 1\nGameType 10\nTeam Blue 0 0 1\nSpawn 0 24 48\n"
                                         "Void 0 0 384 0 384 100 0 100 0 0\n"
                                         "Void 0 200 384 200 384 300 0 300 0 200\n"
                                         "Teleporter 330 50 60 250\n";

using PathSearch = NavRunner;

TEST_F(PathSearch, TheCorridorsHaveTheirNodes)
{
    build(straight_corridor);
    ASSERT_EQ(graph.getNodeCount(), 5u);
    for(float x : {47.0f, 95.0f, 143.0f, 191.0f, 239.0f})
        EXPECT_NE(nodeAt(vec2(x, 47)), nullptr) << x;
}

struct RouteCase
{
    const char* name;
    const std::string* level;
    vec2 from;
    vec2 to;
    std::vector<vec2> route;
    // Index of the teleporter step in the route, -1 for none.
    int teleporter;
};

TEST_F(PathSearch, RoutesKeepOnlyTheStepsAStraightFlightCannotSkip)
{
    const vec2 start(47, 47);
    const std::vector<RouteCase> cases = {
        {"straight sight collapses to the goal and the start node", &straight_corridor, vec2(40, 50),
         vec2(239.5f, 47.5f), {vec2(239.5f, 47.5f), start}, -1},
        // The search hops the longest links: along the arm to (191, 47), up
        // to (239, 143) and on to the goal; no straight flight cuts the
        // corner.
        {"a bend keeps its turns", &bent_corridor, start, vec2(239, 239), {vec2(239, 239), vec2(239, 143),
         vec2(191, 47), start}, -1},
        {"the teleporter pad stays", &teleporter_corridors, vec2(47, 71), vec2(335, 263),
         {vec2(335, 263), vec2(47, 263), vec2(330, 50), vec2(47, 71)}, 2},
    };
    for(size_t i = 0; i < cases.size(); i++)
        writeLevel("route" + std::to_string(i) + ".txt", *cases[i].level);
    host("route0.txt route1.txt route2.txt");
    for(size_t i = 0; i < cases.size(); i++)
    {
        SCOPED_TRACE(cases[i].name);
        server->cycleLevel(int32_t(i));
        rebuild();
        array<AIPathStep> steps;
        ASSERT_TRUE(graph.findPath(cases[i].from, cases[i].to, steps));
        EXPECT_EQ(positions(steps), cases[i].route);
        for(uint32_t step = 0; step < steps.size(); step++)
            EXPECT_EQ(steps[step].mTeleporter, int(step) == cases[i].teleporter) << step;
    }
}

// The goal nearest the start's own node: straight there when a ship flies
// it, else by way of the node; nothing is logged.
TEST_F(PathSearch, StartAndGoalNearestOneNode)
{
    build("GridSize 1\nGameType 10\nTeam Blue 0 0 1\nSpawn 0 0 0\nAttackPoint -768 -768\n"
          "AttackPoint 768 768\nBarrierMaker 2 19 -300 19 300\n");
    const vec2 node(-11, -11);
    ASSERT_NE(nodeAt(node), nullptr);
    ASSERT_EQ(nodeAt(vec2(37, -11)), nullptr) << "too near the wall";

    array<AIPathStep> open;
    ASSERT_TRUE(graph.findPath(node + vec2(-15, 5), node + vec2(10, -8), open));
    EXPECT_EQ(positions(open), std::vector<vec2>({node + vec2(10, -8)}));

    array<AIPathStep> walled;
    ASSERT_EQ(graph.getClosestNode(vec2(30, -11)), nodeAt(node));
    ASSERT_TRUE(graph.findPath(vec2(10, -11), vec2(30, -11), walled));
    EXPECT_EQ(positions(walled), std::vector<vec2>({vec2(30, -11), node}));
    EXPECT_TRUE(aiLog.lines.size() == 8u) << "only the build's lines";
}

TEST_F(PathSearch, FailuresAreLoggedOnlyWithTheDebugSetting)
{
    build(teleporter_corridors);
    array<AIPathStep> steps;
    // The upper corridor has no way down.
    const vec2 upper(100, 263), lower(100, 71);
    aiLog.lines.clear();
    EXPECT_FALSE(graph.findPath(upper, lower, steps));
    EXPECT_FALSE(graph.findPath(vec2(5000, 5000), lower, steps));
    EXPECT_TRUE(aiLog.lines.empty());

    gameServices().settings.aiDebugLog = true;
    EXPECT_FALSE(graph.findPath(upper, lower, steps));
    EXPECT_FALSE(graph.findPath(vec2(5000, 5000), vec2(-5000, 0), steps));
    EXPECT_TRUE(steps.is_empty());
    EXPECT_EQ(aiLog.count_starting_with("FAILED on path find in "), 1u);
    EXPECT_TRUE(aiLog.has("Pathfinder can't find a start node close to (5000.000000 5000.000000)"));
    EXPECT_TRUE(aiLog.has("Pathfinder can't find an end node close to (-5000.000000 0.000000)"));
}

// ---- Against breadth-first search ------------------------------------------------

// Whether a bot passes from one step to the next: a straight flight (the
// route's own test, from the later step back), a teleport, or a speed pad
// (pads lists the speed-pad nodes: a search keeps only the linked and
// teleporter flags of the nodes it touches).
bool passable(AINavGraph& graph, const std::vector<vec2>& pads, const AIPathStep& later,
              const AIPathStep& earlier)
{
    if(later.mPos == earlier.mPos || later.mTeleporter || earlier.mTeleporter)
        return true;
    if(graph.isTraversableByShip(later.mPos, earlier.mPos, AINavGraph::traverse_mask) ||
       graph.isTraversableByShip(earlier.mPos, later.mPos, AINavGraph::traverse_mask))
        return true;
    return std::find(pads.begin(), pads.end(), later.mPos) != pads.end() ||
           std::find(pads.begin(), pads.end(), earlier.mPos) != pads.end();
}

TEST_F(PathSearch, ARouteIsFoundExactlyWhenBreadthFirstSearchReachesTheGoal)
{
    std::string list;
    const uint32_t levels = 4;
    for(uint32_t seed = 1; seed <= levels; seed++)
    {
        LevelPlan plan;
        plan.seed = seed;
        writeLevel("maze" + std::to_string(seed) + ".txt", generatedLevel(plan));
        list += "maze" + std::to_string(seed) + ".txt ";
    }
    host(list.c_str());
    std::mt19937 pick(7);
    uint32_t found = 0, unreachable = 0;
    for(uint32_t level = 0; level < levels; level++)
    {
        server->cycleLevel(int32_t(level));
        rebuild();
        const array<AIPathNode*>& nodes = graph.getNodes();
        std::vector<vec2> pads;
        for(AIPathNode* node : nodes)
            if(node->isSpeedZoneNode())
                pads.push_back(node->mPos);
        ASSERT_GT(nodes.size(), 500u);
        ASSERT_LT(nodes.size(), 2000u);
        for(int origin = 0; origin < 15; origin++)
        {
            AIPathNode* const start = nodes[pick() % nodes.size()];
            ASSERT_EQ(graph.getClosestNode(start->mPos), start);
            const std::set<AIPathNode*> reached = reachableFrom(start);
            for(int pair = 0; pair < 10; pair++)
            {
                AIPathNode* const goal = nodes[pick() % nodes.size()];
                SCOPED_TRACE(testing::Message() << "level " << level << " from " << start->mPos.x << " "
                                                << start->mPos.y << " to " << goal->mPos.x << " " << goal->mPos.y);
                ASSERT_EQ(graph.getClosestNode(goal->mPos), goal);
                const bool reachable = reached.count(goal) != 0;
                array<AIPathStep> steps;
                ASSERT_EQ(graph.findPath(start->mPos, goal->mPos, steps), reachable);
                EXPECT_LE(graph.getLastExpansions(), AINavGraph::max_expansions);
                if(!reachable)
                {
                    unreachable++;
                    EXPECT_TRUE(steps.is_empty());
                    continue;
                }
                found++;
                ASSERT_FALSE(steps.is_empty());
                EXPECT_EQ(steps[0].mPos, goal->mPos);
                if(start != goal)
                {
                    EXPECT_EQ(steps.last().mPos, start->mPos);
                }
                for(uint32_t i = 1; i < steps.size(); i++)
                    EXPECT_TRUE(passable(graph, pads, steps[i], steps[i - 1]))
                        << "step " << i << " " << steps[i].mPos.x << " " << steps[i].mPos.y << " to "
                        << steps[i - 1].mPos.x << " " << steps[i - 1].mPos.y;
            }
        }
    }
    EXPECT_GT(found, 300u);
    EXPECT_GT(unreachable, 20u) << "the closed rooms should cut some goals off";
}

} // namespace
