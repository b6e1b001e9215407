// The bot's think on scripted worlds: the spawn and teleport pauses, the
// reaction period, game over, the move that steers for the goal, and the
// choice between the flag-return task, the team task and the own tasks.
#include "ai/ai_task_manager.h"
#include "game/game_type.h"
#include "tests/ai/pilot_support.h"

#include <gtest/gtest.h>

namespace
{

using namespace pilot_test;
using map_test::addShip;

class BotThink : public PilotRunner
{
public:
    BotThink() { build(nav_test::open_box); }
    // Starts over on another level.
    void rebuildOn(const std::string& level)
    {
        delete server;
        server = nullptr;
        build(level);
    }

    // A bot past its pause at position with an own task steering for goal
    // without a route.
    AIShip* steeringBot(const vec2& position, const vec2& goal, const Tuning& tuning = Tuning())
    {
        AIShip* const ship = addBot(0, position, tuning);
        passPause(ship);
        task = new PointTask(goal);
        ship->addTask(task);
        return ship;
    }

    PointTask* task = nullptr;
};

bool thrusts(const Move& move)
{
    return float(move.left) + float(move.right) + float(move.up) + float(move.down) > 0;
}

// Until reaction time + 500 ms have passed the ship flies with whatever
// move it has; the first think after that is its own.
TEST_F(BotThink, MakeNoMoveOfTheirOwnBeforeTheSpawnPauseEnds)
{
    AIShip* const ship = addBot(0, vec2(0, 0), {.reaction = 100});
    ship->addTask(new PointTask(vec2(0, 300)));
    Move marker;
    marker.up = 1.0f;
    ship->setCurrentMove(marker);
    runFor(590);
    EXPECT_TRUE(ship->isTeleportPaused());
    EXPECT_EQ(float(ship->getCurrentMove().up), 1.0f) << "the move it had";
    tick();
    EXPECT_FALSE(ship->isTeleportPaused());
    EXPECT_EQ(float(ship->getCurrentMove().up), 0.0f);
    EXPECT_EQ(float(ship->getCurrentMove().down), 1.0f) << "its own move, towards its goal";
}

// A teleport pauses the bot for reaction time + 200 ms; it keeps thrusting
// as it did, even though its goal has moved behind it.
TEST_F(BotThink, KeepTheirLastMoveDuringATeleportPause)
{
    AIShip* const ship = steeringBot(vec2(0, 0), vec2(600, 0), {.reaction = 50});
    tick();
    ASSERT_EQ(float(ship->getCurrentMove().right), 1.0f);
    ship->setActualPos(vec2(0, 100), true);
    task->goal = vec2(-600, 100);
    runFor(240);
    EXPECT_TRUE(ship->isTeleportPaused());
    EXPECT_EQ(float(ship->getCurrentMove().right), 1.0f);
    EXPECT_EQ(ship->getCurrentMove().time, tick_ms);
    tick();
    EXPECT_FALSE(ship->isTeleportPaused());
    EXPECT_EQ(float(ship->getCurrentMove().left), 1.0f);
    EXPECT_EQ(float(ship->getCurrentMove().right), 0.0f);
}

// At game over the bot neither thrusts, fires nor uses a module, though its
// goal and an enemy in range would have it do all three.
TEST_F(BotThink, GiveANeutralMoveAtGameOver)
{
    AIShip* const ship = steeringBot(vec2(0, 0), vec2(600, 0), {.reaction = 0, .defense = 1.0f});
    ship->boost(true);
    addShip(server, 0, vec2(300, 0));
    addShot(vec2(0, 40), nullptr);
    tick();
    const Move playing = ship->getCurrentMove();
    EXPECT_TRUE(thrusts(playing) && playing.fire && playing.module1);

    gameType()->setGameOver(true);
    tick();
    const Move over = ship->getCurrentMove();
    EXPECT_FALSE(thrusts(over));
    EXPECT_FALSE(over.fire || over.module0 || over.module1);
    EXPECT_TRUE(ship->getCurrentMove().hasClientTime());
}

// Module buttons are set on reacting thinks only: with reaction time 0 on
// every think, with 30 ms on one think in three. The shield (defense 1
// holds it for 0 ms) shows each decision.
TEST_F(BotThink, ReactOnEveryThinkWithReactionTimeZero)
{
    for(const int32_t reaction : {0, 30})
    {
        SCOPED_TRACE(reaction);
        AIShip* const ship =
            addBot(0, vec2(0, 500 * (reaction + 1)), {.aggression = 0, .reaction = reaction, .defense = 1.0f});
        passPause(ship);
        addShot(ship->getActualPos() + vec2(0, 40), nullptr, vec2());
        uint32_t shielded = 0;
        for(uint32_t i = 0; i < 12; i++)
        {
            tick();
            shielded += ship->getCurrentMove().module1;
        }
        EXPECT_EQ(shielded, reaction == 0 ? 12u : 4u);
    }
}

// The direction's signs become the thrust's, each limited to 1; exactly at
// the goal the bot thrusts right.
TEST_F(BotThink, ThrustTowardsTheGoal)
{
    struct Case
    {
        vec2 goal;
        float left, right, up, down;
    };
    const Case cases[] = {
        {vec2(0, 0), 0, 1, 0, 0},         {vec2(-300, 0), 1, 0, 0, 0},         {vec2(0, -300), 0, 0, 1, 0},
        {vec2(0, 300), 0, 0, 0, 1},       {vec2(300, 300), 0, 10 / 15.0f, 0, 10 / 15.0f},
    };
    AIShip* const ship = steeringBot(vec2(0, 0), vec2());
    for(const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.goal.x << " " << c.goal.y);
        ship->setActualPos(vec2(0, 0), false);
        ship->setVelocity(vec2());
        task->goal = c.goal;
        tick();
        const Move& move = ship->getCurrentMove();
        EXPECT_FLOAT_EQ(float(move.left), c.left);
        EXPECT_FLOAT_EQ(float(move.right), c.right);
        EXPECT_FLOAT_EQ(float(move.up), c.up);
        EXPECT_FLOAT_EQ(float(move.down), c.down);
    }
    task->moves = false;
    tick();
    EXPECT_FALSE(thrusts(ship->getCurrentMove())) << "a task that finds no way: the bot stays";
}

// A flag-return task that finds no way lets the next task run in the same
// think; one that moves is the only task that runs.
TEST_F(BotThink, RunTheFlagReturnTaskFirst)
{
    AIShip* const ship = steeringBot(vec2(0, 0), vec2(0, 300));
    PointTask returning(vec2(300, 0));
    returning.moves = false;
    ship->receiveFlagReturnAssignment(&returning);
    tick();
    EXPECT_EQ(returning.processed, 1);
    EXPECT_EQ(task->processed, 1);
    EXPECT_EQ(ship->getLastTaskKind(), 1);
    EXPECT_EQ(float(ship->getCurrentMove().down), 1.0f);

    returning.moves = true;
    ship->setActualPos(vec2(0, 0), false);
    tick();
    EXPECT_EQ(task->processed, 1);
    EXPECT_EQ(ship->getLastTaskKind(), 2);
    EXPECT_EQ(ship->getLastTask(), &returning);
    EXPECT_EQ(float(ship->getCurrentMove().right), 1.0f);
    ship->removeFlagReturnAssignment();
    returning.setOwner(nullptr);
}

// The team task runs only when its priority is strictly above the best own
// task's; a task that takes over starts afresh, an own task after a team
// task twice.
TEST_F(BotThink, PreferTheTeamTaskOnlyWhenItRanksHigher)
{
    AIShip* const ship = steeringBot(vec2(0, 0), vec2(0, 300));
    task->priority = 50;
    PointTask* const teamTask = new PointTask(vec2(300, 0), 50);
    gameType()->getAITaskManager(0)->addTask(teamTask);
    ship->receiveTeamAssignment(teamTask);
    tick();
    EXPECT_EQ(ship->getLastTask(), task) << "equal priorities: the own task";

    teamTask->priority = 51;
    const int teamInits = teamTask->inits;
    ship->setActualPos(vec2(0, 0), false);
    ship->setVelocity(vec2());
    tick();
    EXPECT_EQ(ship->getLastTask(), teamTask);
    EXPECT_EQ(ship->getLastTaskKind(), 0);
    EXPECT_EQ(teamTask->inits, teamInits + 1);
    EXPECT_EQ(float(ship->getCurrentMove().right), 1.0f);

    teamTask->priority = 10;
    const int ownInits = task->inits;
    tick();
    EXPECT_EQ(ship->getLastTask(), task);
    EXPECT_EQ(task->inits, ownInits + 2);
    tick();
    EXPECT_EQ(task->inits, ownInits + 2) << "the same task goes on";
}

// Without own tasks the bot has no task to run and no permission to attack
// from them: a timid bot leaves an enemy in range alone unless a team task
// or an attack-ship task of its own lets it fire.
TEST_F(BotThink, TakeAnEmptyOwnListAsNoTask)
{
    AIShip* const ship = addBot(0, vec2(0, 0), {.aim = 1.0f, .aggression = 0.2f});
    passPause(ship);
    addShip(server, 0, vec2(0, 300));
    tick();
    EXPECT_FALSE(ship->getCurrentMove().fire);
    EXPECT_FALSE(thrusts(ship->getCurrentMove()));
    EXPECT_NE(ship->getTargetedShip(), nullptr) << "perceived, not attacked";

    PointTask* const teamTask = new PointTask(vec2(300, 0), 1);
    gameType()->getAITaskManager(0)->addTask(teamTask);
    ship->receiveTeamAssignment(teamTask);
    tick();
    EXPECT_EQ(ship->getLastTask(), teamTask) << "any team task outranks no own task";
    EXPECT_TRUE(ship->getCurrentMove().fire);
    ship->removeTeamAssignment();
    teamTask->setOwner(nullptr);
    tick();
    EXPECT_FALSE(ship->getCurrentMove().fire);

    // Permission comes from the first own task in the last think's order.
    ship->addTask(new PointTask(vec2(0, -300), 5, AIAttackShipTaskBit));
    tick();
    tick();
    EXPECT_TRUE(ship->getCurrentMove().fire);
}

// A bot flying its route keeps away from a team mate on its line and makes
// way sideways at full thrust.
TEST_F(BotThink, SwerveAroundATeamMateAhead)
{
    rebuildOn("GridSize 1\nGameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n");
    AIShip* const ship = steeringBot(vec2(0, 0), vec2(600, 0));
    ship->setVelocity(vec2(200, 0));
    addShip(server, 0, vec2(100, 0));
    tick();
    EXPECT_EQ(float(ship->getCurrentMove().up), 1.0f) << "sideways: (d.y, -d.x) / 1.01";
    EXPECT_EQ(float(ship->getCurrentMove().right), 0.0f);
}

// Two team mates put on one point (spawned there) swerve apart at full
// thrust, however close their centres.
TEST_F(BotThink, TeamMatesOnOnePointSwerveApart)
{
    rebuildOn("GridSize 1\nGameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n");
    for(const vec2 offset : {vec2(0.05f, -0.05f), vec2(0, 0)})
    {
        SCOPED_TRACE(offset.x);
        AIShip* const one = steeringBot(vec2(0, 0), vec2(600, 0));
        AIShip* const two = steeringBot(offset, vec2(600, 0));
        two->setVelocity(vec2(0, 50));
        tick();
        EXPECT_TRUE(thrusts(one->getCurrentMove()));
        EXPECT_TRUE(thrusts(two->getCurrentMove()));
        runFor(1000);
        EXPECT_GT((one->getActualPos() - two->getActualPos()).len(), 2 * Ship::ship_radius);
        one->deleteObject(0);
        two->deleteObject(0);
        tick();
    }
}

} // namespace
