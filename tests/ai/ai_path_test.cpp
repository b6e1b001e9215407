// Following a route: planning only on a new goal, reaching steps (normal and
// precise, teleporter steps only by a teleport), the stuck re-plan and the
// precise first step after it, patrols back and forth and in a loop, and
// planning through designer hint paths.
#include "tests/ai/nav_fixtures.h"
#include "tests/ai/nav_runner.h"

#include <gtest/gtest.h>

namespace
{

using namespace nav_test;

using FollowPath = NavRunner;

TEST_F(FollowPath, PlansOnlyForANewGoalUnlessForced)
{
    build(straight_corridor);
    AIPath path;
    EXPECT_TRUE(path.stopped());
    const vec2 start(47, 47), goal(239, 47);
    path.setPathGoal(goal, start, false, false);
    ASSERT_TRUE(path.working());
    ASSERT_EQ(path.getSteps().size(), 2u);
    EXPECT_EQ(path.getCurrentStep(), 1);

    // The same goal keeps the route and its cursor; only the position moves.
    vec2 waypoint;
    path.step(start + vec2(3, 0), waypoint, 0, false);
    path.step(start + vec2(6, 0), waypoint, 0, false);
    EXPECT_EQ(path.getCurrentStep(), 0);
    path.setPathGoal(goal, vec2(100, 47), false, false);
    EXPECT_EQ(path.getCurrentStep(), 0);
    EXPECT_EQ(path.getPosition(), vec2(100, 47));
    path.setPathGoal(goal, vec2(100, 47), true, false);
    EXPECT_EQ(path.getCurrentStep(), 1);

    // No route: stopped at once, stuck at the next step.
    path.setPathGoal(vec2(5000, 0), start, false, false);
    EXPECT_TRUE(path.stopped());
    EXPECT_FALSE(path.step(start, waypoint, 0, false));
    EXPECT_TRUE(path.stuck());
}

struct ReachCase
{
    float distance;
    bool precise;
    bool reached;
};

TEST_F(FollowPath, AStepIsReachedWithin45UnitsOr10WhenPrecise)
{
    const ReachCase cases[] = {{44.9f, false, true}, {45, false, false}, {30, true, false},
                               {9.9f, true, true},   {10, true, false}};
    for(const ReachCase& row : cases)
    {
        SCOPED_TRACE(testing::Message() << row.distance << (row.precise ? " precise" : ""));
        AIPath path;
        array<vec2> points;
        points.push_back(vec2(0, 0));
        points.push_back(vec2(500, 0));
        path.setCustomPath(points, AIPath::NoCustomPath);
        vec2 waypoint;
        ASSERT_TRUE(path.step(vec2(0, row.distance), waypoint, 0, row.precise));
        EXPECT_EQ(waypoint, row.reached ? vec2(500, 0) : vec2(0, 0));
    }
}

// The last step reached moves the cursor past 0; the next step stops the
// route.
TEST_F(FollowPath, TheRouteStopsAfterItsLastStep)
{
    AIPath path;
    array<vec2> points;
    points.push_back(vec2(0, 0));
    path.setCustomPath(points, AIPath::NoCustomPath);
    vec2 waypoint(7, 7);
    EXPECT_TRUE(path.step(vec2(1, 1), waypoint, 0, false));
    EXPECT_EQ(waypoint, vec2(7, 7)) << "no step left to head for";
    EXPECT_TRUE(path.working());
    EXPECT_FALSE(path.step(vec2(1, 1), waypoint, 0, false));
    EXPECT_TRUE(path.stopped());
}

TEST_F(FollowPath, ATeleporterStepIsPassedOnlyByATeleport)
{
    AIPath path;
    array<AIPathStep>& steps = path.getSteps();
    array<vec2> points;
    points.push_back(vec2(0, 0));
    points.push_back(vec2(900, 0));
    path.setCustomPath(points, AIPath::NoCustomPath);
    steps[1].mTeleporter = true;
    vec2 waypoint;
    // Standing on the pad is not enough.
    for(int i = 0; i < 3; i++)
    {
        ASSERT_TRUE(path.step(vec2(i, 0), waypoint, 0, false));
        EXPECT_EQ(waypoint, vec2(0, 0));
    }
    // The ship's teleport time changed since the last step.
    ASSERT_TRUE(path.step(vec2(900, 0), waypoint, 1700, false));
    EXPECT_EQ(waypoint, vec2(900, 0));
}

// Each still step counts; the 65th re-plans once, to the waypoint the bot was
// heading for, and starts the count afresh.
TEST_F(FollowPath, SixtyFiveStillStepsReplanOnce)
{
    build(straight_corridor);
    AIPath path;
    const vec2 start(47, 47), goal(239, 40);
    // 50 units short of the route's first waypoint, the start node.
    const vec2 still = start + vec2(-50, 0);
    path.setPathGoal(goal, still, false, false);
    vec2 waypoint;
    for(int i = 1; i <= 64; i++)
        path.step(still, waypoint, 0, false);
    EXPECT_EQ(path.getStuckCount(), 64);
    EXPECT_EQ(path.getGoalPos(), goal);
    path.step(still, waypoint, 0, false);
    EXPECT_EQ(path.getStuckCount(), 0);
    EXPECT_EQ(path.getGoalPos(), start) << "re-planned to the waypoint";
    EXPECT_TRUE(path.working());
    for(int i = 1; i <= 64; i++)
        path.step(still, waypoint, 0, false);
    EXPECT_EQ(path.getStuckCount(), 64);

    // Moving 2 units or more is not being stuck.
    AIPath moving;
    moving.setPathGoal(goal, start, false, false);
    for(int i = 1; i <= 100; i++)
        moving.step(start + vec2(0, i % 2 ? 2.0f : 0.0f), waypoint, 0, false);
    EXPECT_EQ(moving.getStuckCount(), 0);
}

// After the re-plan of a stuck bot the route's first step, the node nearest
// the bot, counts only when reached precisely: the next leg is known clear
// from the node, not from where the bot stands (pressed against a wall's
// end, within the usual reach of the node, it would fly into the wall again).
TEST_F(FollowPath, AfterAStuckReplanTheFirstStepIsReachedPrecisely)
{
    build(straight_corridor);
    AIPath path;
    const vec2 node(47, 47), goal(239, 40);
    const vec2 still = node + vec2(-20, 0);
    path.setPathGoal(goal, still, false, false);
    vec2 waypoint;
    path.step(still, waypoint, 0, false);
    EXPECT_EQ(waypoint, goal) << "within the usual reach of the node";
    for(int i = 2; i <= 65; i++)
        path.step(still, waypoint, 0, false);
    ASSERT_EQ(path.getStuckCount(), 0) << "re-planned";
    path.step(still, waypoint, 0, false);
    EXPECT_EQ(waypoint, node);
    path.step(node + vec2(-9, 0), waypoint, 0, false);
    EXPECT_EQ(waypoint, goal);
}

// The bot reaches every waypoint at once; the waypoints it is sent to, in
// order.
std::vector<vec2> patrol(uint8_t mode, int count)
{
    AIPath path;
    array<vec2> points;
    for(float x : {100.0f, 200.0f, 300.0f})
        points.push_back(vec2(x, 0));
    path.setCustomPath(points, mode);
    std::vector<vec2> visited;
    vec2 waypoint;
    path.step(vec2(0, 1000), waypoint, 0, false);
    for(int i = 0; i < count; i++)
    {
        const vec2 at = waypoint;
        if(!path.step(at, waypoint, 0, false))
            break;
        visited.push_back(waypoint);
    }
    return visited;
}

TEST_F(FollowPath, PatrolsGoBackAndForthOrRound)
{
    const vec2 p1(100, 0), p2(200, 0), p3(300, 0);
    EXPECT_EQ(patrol(AIPath::PingPongPath, 7), std::vector<vec2>({p2, p3, p2, p1, p2, p3, p2}));
    EXPECT_EQ(patrol(AIPath::LoopPath, 6), std::vector<vec2>({p2, p3, p1, p2, p3, p1}));
    EXPECT_EQ(patrol(AIPath::NoCustomPath, 6), std::vector<vec2>({p2, p3, p3}));
}

TEST_F(FollowPath, TheClosestHintStepIsTheFirstOfEqualDistances)
{
    AIPath hint;
    array<vec2> points;
    for(float x : {-100.0f, 100.0f, 0.0f, 100.0f})
        points.push_back(vec2(x, 0));
    hint.setCustomPath(points, AIPath::NoCustomPath);
    // Steps run last point first: (100, 0), (0, 0), (100, 0), (-100, 0).
    AIPath bot;
    bot.setPathGoal(vec2(), vec2(90, 0), false, false);
    EXPECT_EQ(bot.findClosestRandomNode(hint), 0);
    bot.setPathGoal(vec2(), vec2(-60, 0), true, false);
    EXPECT_EQ(bot.findClosestRandomNode(hint), 3);
    EXPECT_EQ(bot.findClosestRandomNode(AIPath()), -1);
}

// ---- Hint paths ----------------------------------------------------------------------

// A hint path H0 (-500, 400), H1 (0, 400), H2 (500, 400) over the open box.
const std::string hinted_box = open_box + "GraphPath -500 400 0 400 500 400\n";

TEST_F(FollowPath, PlanningThroughAHintPathSplicesItForwards)
{
    build(hinted_box);
    ASSERT_EQ(graph.getHintPaths().size(), 1u);
    // The bot is nearest H0; the goal nearer the exit H2 than H0.
    const vec2 bot(-491, -395), goal(469, -395);
    const vec2 start = graph.getClosestNode(bot)->mPos;
    AIPath path;
    path.setPathGoal(goal, bot, false, true);
    // Bot -> H0 (the route's goal step, then H0 again from the hint) -> H1,
    // then the route from the exit on, without its node at H2. H2 itself is
    // not a step.
    EXPECT_EQ(positions(path.getSteps()),
              std::vector<vec2>({goal, vec2(0, 400), vec2(-500, 400), vec2(-500, 400), start}));
}

TEST_F(FollowPath, PlanningThroughAHintPathWalksItBackwardsTowardsAGoalNearItsStart)
{
    build(hinted_box);
    const vec2 bot(-491, -395), goal(-587, 709);
    const vec2 start = graph.getClosestNode(bot)->mPos;
    AIPath path;
    path.setPathGoal(goal, bot, false, true);
    // Bot -> H2, back along H1 to H0, then to the goal.
    EXPECT_EQ(positions(path.getSteps()),
              std::vector<vec2>({goal, vec2(-500, 400), vec2(0, 400), vec2(500, 400), start}));
}

// An empty hint path (never collected from a level, but drawable all the
// same) and no hint path at all both plan straight to the goal.
TEST_F(FollowPath, WithoutAUsableHintPathPlanningGoesStraight)
{
    build(open_box);
    const vec2 bot(-491, -395), goal(469, -395);
    AIPath direct;
    direct.setPathGoal(goal, bot, false, false);
    ASSERT_TRUE(direct.working());

    AIPath noHint;
    noHint.setPathGoal(goal, bot, false, true);
    EXPECT_EQ(positions(noHint.getSteps()), positions(direct.getSteps()));

    graph.getHintPaths().push_back(AIPath());
    AIPath emptyHint;
    emptyHint.setPathGoal(goal, bot, false, true);
    EXPECT_EQ(positions(emptyHint.getSteps()), positions(direct.getSteps()));
}

// The hint path is drawn from the application's generator.
TEST_F(FollowPath, HintPathsAreDrawnAtRandom)
{
    build(open_box + "GraphPath -500 400 0 400\nGraphPath 500 -400 0 -400\n");
    ASSERT_EQ(graph.getHintPaths().size(), 2u);
    for(uint32_t draw : {0u, 1u, 2u, 3u})
    {
        random.scriptIntegers({draw});
        AIPath hint;
        ASSERT_TRUE(graph.getRandomPath(hint));
        EXPECT_EQ(positions(hint.getSteps()), positions(graph.getHintPaths()[draw % 2].getSteps()));
    }
}

} // namespace
