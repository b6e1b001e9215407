// The team tasks on real levels: which tasks each mode makes of its flags,
// turrets and projectors, their priorities and assignment queries, and what
// each task's process makes its bot do: the zone a carrier heads for (and
// when it holds), giving up and finishing, the capture-the-flag runs with
// and without the designer's routes, repairs in and out of range, and the
// managers handing their open tasks out on their period.
#include "ai/ai_team_tasks.h"
#include "ai/ai_system.h"
#include "ai/ai_task_manager.h"
#include "modes/ctf_game_type.h"
#include "modes/flag_item.h"
#include "modes/goal_zone.h"
#include "modes/mode_bots.h"
#include "modes/retrieve_game_type.h"
#include "modes/zone_control_game_type.h"
#include "sim_objects/force_field_projector.h"
#include "sim_objects/turret.h"
#include "tests/ai/pilot_support.h"

#include <gtest/gtest.h>

namespace
{

using namespace pilot_test;

// Two teams in a walled square (inner faces at ±990) of world units; a mode
// line and the mode's objects.
std::string modeLevel(const std::string& mode, const std::string& lines)
{
    // The mode line comes first and the caller's object lines come last, after both teams, their
    // spawns and the walls exist. The barrier's point list ends on its first corner, so the four
    // walls close the square.
    return mode +
           "\nGridSize 1\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 -500 0\nSpawn 1 500 0\n"
           "BarrierMaker 20 -1000 -1000 1000 -1000 1000 1000 -1000 1000 -1000 -1000\n" +
           lines;
}

// A square zone of the team, 100 wide, centred on (x, y).
std::string zoneLine(int team, int x, int y)
{
    // Each corner is the centre shifted by ±50. For example, zoneLine(0, -600, -300) yields
    // "GoalZone 0 -650 -350 -550 -350 -550 -250 -650 -250".
    const auto corner = [](int value, int offset) { return std::to_string(value + offset); };
    // The four corners run from (x-50, y-50) through (x+50, y-50) and (x+50, y+50) to (x-50,
    // y+50), each as an "x y" pair after the team number.
    return "GoalZone " + std::to_string(team) + " " + corner(x, -50) + " " + corner(y, -50) + " " + corner(x, 50) +
           " " + corner(y, -50) + " " + corner(x, 50) + " " + corner(y, 50) + " " + corner(x, -50) + " " +
           corner(y, 50) + "\n";
}

// Two blue zones at equal distance from (-200, 0): centred (-600, -300) and
// (-600, 300).
const std::string blue_zones = zoneLine(0, -600, -300) + zoneLine(0, -600, 300);

// Each test builds its own level, reads the mode's per-team task managers, and drives the tasks'
// process() calls by hand or through the bot system's tick.
class TeamTasks : public PilotRunner
{
public:
    // The AI debug log must be on, because traced() and the exact aiLog.lines comparisons read
    // what the tasks write there.
    TeamTasks() { gameServices().settings.aiDebugLog = true; }

    // Both helpers below guard against a null manager. For plain GameType they yield no tasks,
    // which the empty expectations of that case depend on.
    AITaskManager* manager(int32_t team) const { return gameType()->getAITaskManager(team); }

    // The team's task of class T about object.
    template <class T> T* taskOf(int32_t team, GameObject* object) const
    {
        // The scan is linear in list order and returns the first task that is both of type T and
        // about the object.
        AITaskManager* const tasks = manager(team);
        for(uint32_t i = 0; tasks && i < tasks->getTaskCount(); i++)
            if(T* const task = dynamic_cast<T*>(tasks->getTask(i)); task && task->getObjective() == object)
                return task;
        // ADD_FAILURE records a non-fatal failure, so the test keeps running and the caller
        // receives nullptr.
        ADD_FAILURE() << "no such task of team " << team;
        return nullptr;
    }
    // The team's tasks as "name type priority" lines, in list order.
    std::vector<std::string> describeTasks(int32_t team) const
    {
        std::vector<std::string> lines;
        AITaskManager* const tasks = manager(team);
        for(uint32_t i = 0; tasks && i < tasks->getTaskCount(); i++)
        {
            AITask* const task = tasks->getTask(i);
            // Priorities are recalculated before reading, so each line shows the priority for the
            // current state rather than whatever was last computed.
            task->calculatePriority();
            // The priority is truncated to an int, giving lines such as "RetrieveFlagTask 2 100 of
            // team -1".
            lines.push_back(std::string(task->getTaskString()) + " " + std::to_string(task->getType()) + " " +
                            std::to_string(int(task->getPriority())) + " of team " +
                            std::to_string(task->getObjective()->getTeam()));
        }
        return lines;
    }

    // A bot of the team at position, past its pause, holding task.
    AIShip* botWith(AITask* task, int32_t team, const vec2& position)
    {
        // addBot is expected to return a bot already past its start pause. Handing the task over
        // directly skips the managers' offer period.
        AIShip* const bot = addBot(team, position);
        bot->receiveTeamAssignment(task);
        return bot;
    }
    static void carry(FlagItem* flag, Ship* ship)
    {
        // Mounting alone does not move the flag. The position is set to the carrier's so the
        // tasks' distance checks see the flag where its carrier is at once.
        flag->mountToShip(ship);
        flag->setActualPos(ship->getActualPos());
    }
    // The object's health becomes exactly health.
    static void setHealth(GameObject* object, float health)
    {
        // The 1000 damage drives health to its floor first. The negative amount then raises it by
        // exactly health, e.g. 1000 then -0.5 gives 0.5.
        DamageInfo damage{};
        damage.damageAmount = 1000;
        object->damageObject(&damage);
        damage.damageAmount = -health;
        object->damageObject(&damage);
        // ASSERT_EQ in a void helper returns only from this helper on failure, and the test then
        // stops at its next fatal check.
        ASSERT_EQ(object->getHealth(), health);
    }
    template <class T> std::vector<T*> all() const { return map_test::objectsOf<T>(server); }
    // This is a substring match over every logged line. Tests clear aiLog.lines just before the
    // call they check, so that older lines do not match.
    bool traced(const std::string& part) const
    {
        for(const std::string& line : aiLog.lines)
            if(line.find(part) != std::string::npos)
                return true;
        return false;
    }

    // Every process() call writes its goal here. The tests read the chosen destination through
    // getGoalPosition() instead.
    vec2 goal;
};

// ---- What each mode makes ---------------------------------------------------------------------------

TEST_F(TeamTasks, EachModeMakesItsTasksOfFlagsAndProjectors)
{
    // The objects are a neutral flag (team -1), a red flag (team 1), a blue projector (team 0) and
    // a neutral projector (team -1).
    const std::string objects = "FlagItem -1 0 0\nFlagItem 1 0 200\nForceFieldProjector 0 0 -930\n"
                                "ForceFieldProjector -1 0 930\n";
    struct Case
    {
        const char* mode;
        std::vector<std::string> blue;
        std::vector<std::string> red;
    };
    // Expected lines are in manager list order. Blue gets tasks for the neutral and red flags and
    // for both projectors. Red gets only the neutral ones, plus in capture the flag a return task
    // for its own flag.
    const std::vector<Case> cases = {
        {"RetrieveGameType 10 8",
         {"RetrieveFlagTask 2 100 of team -1", "RetrieveFlagTask 2 100 of team 1", "RepairForceFieldTask 192 75 of team 0",
          "RepairForceFieldTask 192 75 of team -1"},
         {"RetrieveFlagTask 2 100 of team -1", "RepairForceFieldTask 192 75 of team -1"}},
        {"BustInGameType 10 8",
         {"BustInFlagTask 2 100 of team -1", "BustInFlagTask 2 100 of team 1", "RepairForceFieldTask 192 75 of team 0",
          "RepairForceFieldTask 192 75 of team -1"},
         {"BustInFlagTask 2 100 of team -1", "RepairForceFieldTask 192 75 of team -1"}},
        {"ZoneControlGameType 10 8",
         {"ZoneFlagTask 2 100 of team -1", "ZoneFlagTask 2 100 of team 1", "RepairForceFieldTask 192 75 of team 0",
          "RepairForceFieldTask 192 75 of team -1"},
         {"ZoneFlagTask 2 100 of team -1", "RepairForceFieldTask 192 75 of team -1"}},
        {"CTFGameType 10 3",
         {"CTFFlagTask 2 90 of team -1", "CTFFlagTask 2 90 of team 1", "RepairForceFieldTask 192 75 of team 0",
          "RepairForceFieldTask 192 75 of team -1"},
         {"CTFFlagTask 2 90 of team -1", "CTFFlagReturnTask 4 100 of team 1",
          "RepairForceFieldTask 192 75 of team -1"}},
        {"GameType 10 8", {}, {}},
    };
    // Each case tears the server down and sets it to null before build(), so every mode starts
    // from a fresh level.
    for(const Case& c : cases)
    {
        // SCOPED_TRACE adds the mode line to any failure inside this loop iteration.
        SCOPED_TRACE(c.mode);
        delete server;
        server = nullptr;
        build(modeLevel(c.mode, objects));
        EXPECT_EQ(describeTasks(0), c.blue);
        EXPECT_EQ(describeTasks(1), c.red);
    }

    // Turrets hand themselves to nobody; the modes' turret hook makes a
    // destroy task for another team's turret, a repair task for the own
    // one, and both for a neutral one.
    delete server;
    server = nullptr;
    // The level holds a blue turret (team 0) and a neutral turret (team -1). Neither makes a task
    // by itself, as the next check shows.
    build(modeLevel("RetrieveGameType 10 8", "Turret 0 930 0\nTurret -1 -930 0\n"));
    EXPECT_TRUE(describeTasks(0).empty());
    // The hook runs once per turret in object order, which fixes the order of the expected lines
    // below.
    for(Turret* turret : all<Turret>())
        addTurretTasks(gameType(), turret);
    EXPECT_EQ(describeTasks(0), (std::vector<std::string>{"RepairTurretTask 96 65 of team 0",
                                                          "DestroyTurretTask 24 60 of team -1",
                                                          "RepairTurretTask 96 65 of team -1"}));
    EXPECT_EQ(describeTasks(1), (std::vector<std::string>{"DestroyTurretTask 24 60 of team 0",
                                                          "DestroyTurretTask 24 60 of team -1",
                                                          "RepairTurretTask 96 65 of team -1"}));
    // An object of the wrong kind makes no task.
    bots.addTeamTask(manager(0), AITeamTask::RetrieveFlag, all<Turret>()[0]);
    // If addTeamTask had accepted the turret, the count here would be 4 instead of 3.
    EXPECT_EQ(manager(0)->getTaskCount(), 3u);
}

// ---- Retrieve and bust-in ------------------------------------------------------------------------

class ZoneModes : public TeamTasks
{
public:
    void hostZones(const char* mode)
    {
        // The level has two blue zones and three neutral flags. Tests move flags[1] and flags[2]
        // into zones to fill them.
        build(modeLevel(mode, blue_zones + "FlagItem -1 0 0\nFlagItem -1 0 -200\nFlagItem -1 0 200\n"));
        // The bust-in test also goes through this cast, so its mode must also be a
        // RetrieveGameType for the ASSERT to pass.
        RetrieveGameType* const retrieve = dynamic_cast<RetrieveGameType*>(gameType());
        ASSERT_NE(retrieve, nullptr);
        // flags[i] and zones[i] follow the mode's own list order, which is the order the task
        // scans zones in.
        for(uint32_t i = 0; i < 3; i++)
            flags[i] = retrieve->getFlags()[i];
        zones[0] = retrieve->getZones()[0];
        zones[1] = retrieve->getZones()[1];
    }
    // For example, centre(0) is (-600, -300) and centre(1) is (-600, 300).
    vec2 centre(uint32_t zone) const { return zones[zone]->getExtent().getCenter(); }

    FlagItem* flags[3] = {};
    GoalZone* zones[2] = {};
};

// Seen from (-200, 0), both zones are sqrt(400² + 300²) = 500 away. Only list order can then
// decide between them.
TEST_F(ZoneModes, ARetrieveCarrierTakesTheFirstOwnZoneWithRoomAndHoldsWhenAllAreFull)
{
    hostZones("RetrieveGameType 10 8");
    AIRetrieveFlagTask* const task = taskOf<AIRetrieveFlagTask>(0, flags[0]);
    AIShip* const bot = botWith(task, 0, vec2(-200, 0));
    carry(flags[0], bot);

    // With both zones empty, the first in list order, zone 0, is chosen.
    EXPECT_TRUE(task->process(goal));
    EXPECT_EQ(task->getGoalPosition(), centre(0));
    flags[1]->setZone(zones[0]);
    EXPECT_TRUE(task->process(goal));
    EXPECT_EQ(task->getGoalPosition(), centre(1)) << "the first zone holds a flag";
    flags[2]->setZone(zones[1]);
    // Once both zones hold a flag there is no target. process() returns false, yet the task stays
    // with its owner.
    EXPECT_FALSE(task->process(goal)) << "every zone holds a flag: the carrier holds";
    // The goal keeps its last value, centre(1), instead of falling back to (0, 0).
    EXPECT_EQ(task->getGoalPosition(), centre(1)) << "and plans no flight to (0, 0)";
    EXPECT_EQ(task->getOwner(), bot);

    // A red carrier is chased; a loose flag fetched.
    AIShip* const enemy = addBot(1, vec2(300, 100));
    // Mounting the flag on the red bot turns the blue task into a chase of that carrier's
    // position.
    carry(flags[0], enemy);
    EXPECT_TRUE(task->process(goal));
    EXPECT_EQ(task->getGoalPosition(), enemy->getActualPos());
    flags[0]->dismount();
    // A dismounted flag is fetched at the position it lies at.
    flags[0]->setActualPos(vec2(100, -100));
    EXPECT_TRUE(task->process(goal));
    EXPECT_EQ(task->getGoalPosition(), vec2(100, -100));

    // A team mate with the flag finishes the job, as does the flag resting
    // in a blue zone.
    carry(flags[0], addBot(0, vec2(-300, 0)));
    // The log is cleared here so that traced() sees only the completion line from this call.
    aiLog.lines.clear();
    // A blue team mate carrying the flag completes the task and clears both sides of the
    // assignment.
    EXPECT_FALSE(task->process(goal));
    EXPECT_EQ(task->getOwner(), nullptr);
    EXPECT_EQ(bot->assignedTeamTask(), nullptr);
    EXPECT_TRUE(traced("completed assignment RetrieveFlagTask"));
    flags[0]->dismount();
    flags[0]->setZone(zones[0]);
    // The task is handed back so that the second finishing rule, a flag resting in a blue zone, is
    // checked on its own.
    bot->receiveTeamAssignment(task);
    EXPECT_FALSE(task->process(goal));
    EXPECT_EQ(task->getOwner(), nullptr);
}

TEST_F(ZoneModes, ABustInCarrierTakesTheFirstOfEquallyNearZones)
{
    hostZones("BustInGameType 10 8");
    AIBustInFlagTask* const task = taskOf<AIBustInFlagTask>(0, flags[0]);
    AIShip* const bot = botWith(task, 0, vec2(-200, 0));
    carry(flags[0], bot);
    // This assertion guards the premise that both zones are exactly equally near, so the choice
    // depends only on order.
    ASSERT_EQ((centre(0) - bot->getActualPos()).lenSquared(), (centre(1) - bot->getActualPos()).lenSquared());

    // The index returned is into the zone list, and -1 means no zone has room.
    EXPECT_EQ(task->getHighestPriorityGoal(dynamic_cast<RetrieveGameType*>(gameType())->getZones()), 0);
    EXPECT_TRUE(task->process(goal));
    EXPECT_EQ(task->getGoalPosition(), centre(0));
    flags[1]->setZone(zones[0]);
    EXPECT_TRUE(task->process(goal));
    EXPECT_EQ(task->getGoalPosition(), centre(1));
    flags[2]->setZone(zones[1]);
    EXPECT_EQ(task->getHighestPriorityGoal(dynamic_cast<RetrieveGameType*>(gameType())->getZones()), -1);
    // With no zone free, the bust-in carrier holds, just as the retrieve carrier does.
    EXPECT_FALSE(task->process(goal));

    // A flag resting in any zone finishes the task.
    flags[0]->dismount();
    flags[0]->setZone(zones[1]);
    // Bust-in finishes on a flag in any zone. In this level both zones are blue, so the case where
    // a zone's team would matter does not arise.
    EXPECT_FALSE(task->process(goal));
    EXPECT_EQ(task->getOwner(), nullptr);
}

// Pickups hand a flag's task to its taker; the assignment queries and the
// candidate search of the flag tasks.
TEST_F(ZoneModes, TheFlagTasksAnswerTheirAssignmentQueries)
{
    // isAssignable answers per team. The same flag in a blue zone is closed to blue but open to
    // red.
    hostZones("RetrieveGameType 10 8");
    AIRetrieveFlagTask* const task = taskOf<AIRetrieveFlagTask>(0, flags[0]);
    EXPECT_TRUE(task->isAssignable());
    flags[0]->setZone(zones[0]);
    EXPECT_FALSE(task->isAssignable()) << "resting in a blue zone";
    EXPECT_TRUE(taskOf<AIRetrieveFlagTask>(1, flags[0])->isAssignable()) << "red may steal it";
    // The flag is taken out of the zone again so that the candidate search below starts from an
    // assignable task.
    flags[0]->setZone(nullptr);

    AIShip* const near = addBot(0, vec2(0, 100));
    AIShip* const far = addBot(0, vec2(0, 600));
    // The game's first seconds rank every ship like one just out of a
    // teleporter, first with the flag carriers.
    runFor(4000);
    // findCandidate reorders the array in place, and the chosen bot ends up at index 0.
    array<AIShip*> candidates;
    candidates.push_back(far);
    candidates.push_back(near);
    EXPECT_TRUE(task->findCandidate(candidates));
    EXPECT_EQ(candidates[0], near);
    // Once the nearer bot carries flags[1], the search reports no candidate, even though the far
    // bot is free.
    carry(flags[1], near);
    candidates.clear();
    candidates.push_back(far);
    candidates.push_back(near);
    EXPECT_FALSE(task->findCandidate(candidates)) << "the first candidate carries another flag";

    // An owned task is no longer assignable, whatever state the flag is in.
    near->receiveTeamAssignment(task);
    EXPECT_FALSE(task->isAssignable()) << "it has an owner";
}

// ---- Zone control ----------------------------------------------------------------------------------

class ZoneControlTasks : public TeamTasks
{
public:
    void hostField()
    {
        // The zones here are neutral (team -1) and there is a single neutral flag. Blue's task is
        // about that flag.
        build(modeLevel("ZoneControlGameType 10 8",
                        zoneLine(-1, -600, -300) + zoneLine(-1, -600, 300) + "FlagItem -1 0 0\n"));
        mode = dynamic_cast<ZoneControlGameType*>(gameType());
        ASSERT_NE(mode, nullptr);
        task = taskOf<AIZoneFlagTask>(0, mode->getFlag());
    }
    vec2 centre(uint32_t zone) const { return mode->getZones()[zone]->getExtent().getCenter(); }

    ZoneControlGameType* mode = nullptr;
    AIZoneFlagTask* task = nullptr;
};

// From (-200, 0) both neutral zones are 500 away, which the three log lines below record.
TEST_F(ZoneControlTasks, ACarrierTakesTheLastOfEquallyNearZonesAndHoldsWhenItsTeamOwnsThemAll)
{
    hostField();
    AIShip* const bot = botWith(task, 0, vec2(-200, 0));
    carry(mode->getFlag(), bot);
    aiLog.lines.clear();
    EXPECT_TRUE(task->process(goal));
    // On a tie, zone control takes the later zone, while bust-in takes the earlier one.
    EXPECT_EQ(task->getGoalPosition(), centre(1)) << "the later of two equally near zones";
    // The log holds one distance line per zone scanned, then the chosen distance. "choosen" is the
    // logged text as written.
    EXPECT_EQ(aiLog.lines, (std::vector<std::string>{"zone distance: 500.000000", "zone distance: 500.000000",
                                                     "dist choosen: 500.000000"}));
    mode->getZones()[1]->setTeam(0);
    EXPECT_TRUE(task->process(goal));
    EXPECT_EQ(task->getGoalPosition(), centre(0)) << "blue owns the other";
    mode->getZones()[0]->setTeam(0);
    // When blue owns every zone, process() returns false and the goal keeps centre(0).
    EXPECT_FALSE(task->process(goal)) << "blue owns every zone: the carrier holds";
    EXPECT_EQ(task->getGoalPosition(), centre(0));
    EXPECT_EQ(task->getOwner(), bot) << "the task has no end of its own";
}

TEST_F(ZoneControlTasks, ABotHoldsNearATeamMateCarryingTheFlag)
{
    hostField();
    FlagItem* const flag = mode->getFlag();
    carry(flag, addBot(0, vec2(0, 0)));
    struct Case
    {
        float distance;
        bool holds;
    };
    // A team mate carries the flag at the origin. At 100 and 119 units the bot holds its own
    // position, and at 120 and 150 it heads to the flag.
    for(const Case& c : {Case{100, true}, Case{119, true}, Case{120, false}, Case{150, false}})
    {
        SCOPED_TRACE(c.distance);
        AIShip* const bot = botWith(task, 0, vec2(c.distance, 0));
        task->process(goal);
        EXPECT_EQ(task->getGoalPosition(), c.holds ? bot->getActualPos() : flag->getActualPos());
        // Dropping the task frees it, so the next case's bot can be handed the same task.
        bot->cantCompleteAssignment();
    }
    // An enemy carrier is chased.
    AIShip* const enemy = addBot(1, vec2(400, 400));
    carry(flag, enemy);
    // Once the flag is on a red carrier, the team-mate hold no longer applies and the blue bot
    // chases.
    botWith(task, 0, vec2(-100, 0));
    EXPECT_TRUE(task->process(goal));
    EXPECT_EQ(task->getGoalPosition(), enemy->getActualPos());
}

// A zone is taken only by flying into it: a carrier that picked the flag up
// inside the zone it should take flies out through the nearest edge it can
// (past a wall there, through the next) and back in, and so takes it.
TEST_F(ZoneControlTasks, ACarrierInsideTheZoneItShouldTakeLeavesAndComesBackIn)
{
    hostField();
    // Zone 0 spans x -650..-550, y -350..-250.
    struct Case
    {
        const char* what;
        vec2 at;
        std::string wall;
        vec2 exit;
    };
    // From (-630, -290) the edges lie 20 (left), 40 (top, y = -250), 60 (bottom) and 80 (right)
    // away. The exit sits zone_exit_margin past the nearest free edge.
    const Case cases[] = {
        {"out through the left edge", vec2(-630, -290), "", vec2(-650 - AIZoneFlagTask::zone_exit_margin, -290)},
        {"a wall beyond the left edge: out through the next nearest", vec2(-630, -290),
         "BarrierMaker 10 -670 -450 -670 -150\n", vec2(-630, -250 + AIZoneFlagTask::zone_exit_margin)},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        delete server;
        server = nullptr;
        // The server is rebuilt per case so that the wall is present only in the second case.
        build(modeLevel("ZoneControlGameType 10 8",
                        zoneLine(-1, -600, -300) + zoneLine(-1, -600, 300) + "FlagItem -1 0 0\n" + c.wall));
        mode = dynamic_cast<ZoneControlGameType*>(gameType());
        task = taskOf<AIZoneFlagTask>(0, mode->getFlag());
        GoalZone* const zone = mode->getZones()[0];
        AIShip* const bot = botWith(task, 0, c.at);
        carry(mode->getFlag(), bot);
        EXPECT_TRUE(task->process(goal));
        EXPECT_EQ(task->getGoalPosition(), c.exit);

        // The pilot flies it out and back in.
        passPause(bot);
        bool left = false;
        // runUntil stops once the zone turns blue or after 5000 ms. left records whether the bot
        // was ever outside the zone on the way.
        EXPECT_TRUE(runUntil(
            [&] {
                left = left || !zone->getExtent().contains(bot->getActualPos());
                return zone->getTeam() == 0;
            },
            5000));
        EXPECT_TRUE(left);
        // After re-entry the goal is the zone's centre again.
        EXPECT_EQ(task->getGoalPosition(), centre(0)) << "back in through its edge";
    }
}

// The zone-control flag's task goes to a bot of each team.
TEST_F(ZoneControlTasks, TheManagersHandTheFlagTaskOut)
{
    hostField();
    AIShip* const blue = addBot(0, vec2(0, 0));
    AIShip* const red = addBot(1, vec2(300, 0));
    // Bots must be registered with the bot system for its tick to offer them tasks.
    bots.addShip(blue);
    bots.addShip(red);
    // A single tick of exactly one offer period is enough for each manager to hand out its flag
    // task.
    bots.tick(float(AISystem::task_offer_period_ms));
    EXPECT_EQ(blue->assignedTeamTask(), task);
    EXPECT_EQ(red->assignedTeamTask(), taskOf<AIZoneFlagTask>(1, mode->getFlag()));
}

// ---- Capture the flag --------------------------------------------------------------------------

class CTFTasks : public TeamTasks
{
public:
    // Blue's flag at (-700, 0), red's at (700, 0); a designer's route far
    // off along y = 800.
    void hostBases()
    {
        // The bases lie on y = 0, and the designer's route runs along y = 800.
        build(modeLevel("CTFGameType 10 3", "FlagItem 0 -700 0\nFlagItem 1 700 0\nGraphPath -100 800 0 800 100 800\n"));
        ctf = dynamic_cast<CTFGameType*>(gameType());
        ASSERT_NE(ctf, nullptr);
        blueFlag = ctf->getTeamFlag(0);
        redFlag = ctf->getTeamFlag(1);
        ASSERT_TRUE(blueFlag && redFlag);
        // The level must yield exactly one hint path, or the onHint checks would not prove
        // anything.
        ASSERT_EQ(graph.getHintPaths().size(), 1u);
    }
    // A step of the route lies on the designer's route, far off the
    // straight line between the bases.
    static bool onHint(AITask* task)
    {
        // No point on the straight run between the bases comes near y > 500, so such a step can
        // only come from the designer's route.
        for(const AIPathStep& step : task->getTaskPath().getSteps())
            if(step.mPos.y > 500)
                return true;
        return false;
    }

    CTFGameType* ctf = nullptr;
    FlagItem* blueFlag = nullptr;
    FlagItem* redFlag = nullptr;
};

TEST_F(CTFTasks, ABotGivesTheEnemyFlagUpWhenATeamMateHasIt)
{
    hostBases();
    // This is blue's task to take red's flag at (700, 0).
    AICTFFlagTask* const task = taskOf<AICTFFlagTask>(0, redFlag);
    AIShip* const bot = botWith(task, 0, vec2(0, 0));
    EXPECT_TRUE(task->process(goal));
    // process() switches the bot into its flag-run gear.
    EXPECT_TRUE(bot->isCapper()) << "flag-run gear";
    EXPECT_EQ(task->getGoalPosition(), redFlag->getActualPos());
    EXPECT_TRUE(onHint(task)) << "to the flag along the designer's route";
    Move move;
    // From the origin the red flag is 700 away, and the stealth update asks for the cloak
    // (module0).
    bot->aiUpdateStealth(move);
    EXPECT_TRUE(move.module0) << "cloaked within 800 units";
    // Moved to (-150, 0), the bot is 850 away, beyond 800, and the next stealth update leaves the
    // cloak off.
    bot->setActualPos(vec2(-150, 0), false);
    task->process(goal);
    bot->aiUpdateStealth(move);
    EXPECT_FALSE(move.module0) << "850 units away";

    // A team mate carrying red's flag makes this task fail rather than complete, as the traced
    // line shows.
    carry(redFlag, addBot(0, vec2(600, 0)));
    aiLog.lines.clear();
    EXPECT_FALSE(task->process(goal));
    EXPECT_EQ(task->getOwner(), nullptr);
    EXPECT_EQ(bot->assignedTeamTask(), nullptr);
    EXPECT_TRUE(traced("failed assignment CTFFlagTask"));
}

TEST_F(CTFTasks, ACarrierPlansHomeAlongTheDesignersRouteOnlyWhileItsFlagIsHome)
{
    hostBases();
    AICTFFlagTask* const task = taskOf<AICTFFlagTask>(0, redFlag);
    AIShip* const bot = botWith(task, 0, vec2(600, 0));
    carry(redFlag, bot);
    // Blue's own flag is moved off its home, so isAtHome() is false.
    blueFlag->setActualPos(vec2(-700, 300));
    ASSERT_FALSE(blueFlag->isAtHome());
    EXPECT_TRUE(task->process(goal));
    // With the own flag away, the carrier aims at the home position but plans a route that avoids
    // the designer's route.
    EXPECT_EQ(task->getGoalPosition(), blueFlag->getHomePos());
    EXPECT_FALSE(onHint(task)) << "the own flag is away";

    blueFlag->sendHome();
    // init() resets the task's route, so the next process() plans again with the flag now at home.
    task->init();
    EXPECT_TRUE(task->process(goal));
    EXPECT_TRUE(onHint(task));
    EXPECT_EQ(task->getOwner(), bot);
}

TEST_F(CTFTasks, TheReturnTaskFetchesTheOwnFlagAndChoosesTheNearestCandidate)
{
    hostBases();
    AICTFFlagReturnTask* const task = taskOf<AICTFFlagReturnTask>(0, blueFlag);
    // While the own flag is home there is nothing to return.
    EXPECT_FALSE(task->isAssignable()) << "at home";
    array<AIShip*> candidates;
    EXPECT_FALSE(task->findCandidate(candidates)) << "no candidate in an empty list";

    blueFlag->setActualPos(vec2(-700, 300));
    EXPECT_TRUE(task->isAssignable());
    // The flag lies at (-700, 300). far at (0, 300) is 700 away and near at (-400, 300) is 300
    // away.
    AIShip* const far = addBot(0, vec2(0, 300));
    AIShip* const near = addBot(0, vec2(-400, 300));
    candidates.push_back(far);
    candidates.push_back(near);
    aiLog.lines.clear();
    EXPECT_TRUE(task->findCandidate(candidates));
    EXPECT_EQ(candidates[0], near);
    // The candidates are logged twice, in the given order and again after sorting nearest first.
    EXPECT_EQ(aiLog.lines, (std::vector<std::string>{"candidate 0: dist: 700.000000", "candidate 1: dist: 300.000000",
                                                     "candidate 0: dist: 300.000000",
                                                     "candidate 1: dist: 700.000000"}));

    // Flag returns use their own assignment slot, apart from the team task.
    near->receiveFlagReturnAssignment(task);
    EXPECT_TRUE(task->process(goal));
    EXPECT_EQ(task->getGoalPosition(), blueFlag->getActualPos());
    blueFlag->sendHome();
    // Once the flag is back home, process() returns false and the return slot is cleared.
    EXPECT_FALSE(task->process(goal));
    EXPECT_EQ(near->assignedReturnFlagTask(), nullptr);
    EXPECT_EQ(task->getOwner(), nullptr);
}

// Every offer period each manager hands its open capture-the-flag tasks out:
// the enemy flag to the bot nearest its home, the own flag lying away to the
// bot nearest it (as its flag-return task), and nothing to a bot that holds a
// flag-return task.
TEST_F(CTFTasks, TheManagersHandTheirOpenTasksOutOnTheirPeriod)
{
    hostBases();
    AICTFFlagTask* const stealRed = taskOf<AICTFFlagTask>(0, redFlag);
    AICTFFlagTask* const stealBlue = taskOf<AICTFFlagTask>(1, blueFlag);
    AICTFFlagReturnTask* const returnBlue = taskOf<AICTFFlagReturnTask>(0, blueFlag);
    // raider is 300 from red's home at (700, 0) and guard is 1100 from it. The red bot at (-300,
    // 200) is the only candidate for blue's flag.
    AIShip* const raider = addBot(0, vec2(400, 0));
    AIShip* const guard = addBot(0, vec2(-400, 0));
    AIShip* const red = addBot(1, vec2(-300, 200));
    for(AIShip* bot : {raider, guard, red})
        bots.addShip(bot);
    const uint32_t period = AISystem::task_offer_period_ms;

    // Ticks add up: a tick of period - 10 hands out nothing, and the next 10 ms reaches the
    // period.
    bots.tick(float(period - 10));
    EXPECT_EQ(raider->assignedTeamTask(), nullptr) << "not before the period is up";
    bots.tick(10);
    EXPECT_EQ(raider->assignedTeamTask(), stealRed);
    EXPECT_TRUE(stealRed->isAssigned());
    EXPECT_EQ(guard->assignedTeamTask(), nullptr);
    EXPECT_EQ(red->assignedTeamTask(), stealBlue);
    // The manager's log names the bot that was offered the task.
    EXPECT_TRUE(traced("TaskManager(0): " + std::string(raider->getPlayerName().c_str()) + " offered CTFFlagTask"));

    // The flag at (-500, 300) lies about 316 from guard and about 949 from raider, so guard gets
    // the return task.
    blueFlag->setActualPos(vec2(-500, 300));
    bots.tick(float(period));
    EXPECT_EQ(guard->assignedReturnFlagTask(), returnBlue) << "the nearest to the flag";
    EXPECT_EQ(guard->assignedTeamTask(), nullptr);
    EXPECT_EQ(raider->assignedReturnFlagTask(), nullptr);

    // The guard is now nearest the red flag's home, but busy.
    raider->cantCompleteAssignment();
    // Now raider is 1600 from red's home and guard only 100 from it. guard is passed over because
    // it holds a return task.
    raider->setActualPos(vec2(-900, 0), false);
    guard->setActualPos(vec2(600, 0), false);
    bots.tick(float(period));
    EXPECT_EQ(raider->assignedTeamTask(), stealRed);
    EXPECT_EQ(guard->assignedTeamTask(), nullptr);
}

// ---- Turrets and projectors --------------------------------------------------------------------------

class RepairTasks : public TeamTasks
{
public:
    void hostObjects()
    {
        // The level holds one blue turret and one blue projector. Only the turret needs
        // addTurretTasks to get its tasks.
        build(modeLevel("RetrieveGameType 10 8", "Turret 0 930 0\nForceFieldProjector 0 0 -930\n"));
        turret = all<Turret>()[0];
        projector = all<ForceFieldProjector>()[0];
        addTurretTasks(gameType(), turret);
    }

    Turret* turret = nullptr;
    ForceFieldProjector* projector = nullptr;
};

// Counts its route resets.
class CountedTurretRepair : public AIRepairTurretTask
{
public:
    using AIRepairTurretTask::AIRepairTurretTask;
    // Each call to init() is counted before delegating to the base class. Receiving the task is
    // expected to call it once.
    void init() override
    {
        inits++;
        AIRepairTurretTask::init();
    }
    int inits = 0;
};

TEST_F(RepairTasks, AForceFieldRepairGivesWayToAFightCloseBy)
{
    hostObjects();
    AIRepairForceFieldTask* const task = taskOf<AIRepairForceFieldTask>(0, projector);
    // Without an owner there is no targeted ship to weigh against, so the priority is the base 75.
    task->calculatePriority();
    EXPECT_EQ(task->getPriority(), 75) << "no owner";
    AIShip* const bot = botWith(task, 0, vec2(0, 0));
    Ship* const enemy = map_test::addShip(server, 1, vec2(0, 149));
    // The bot picks up its target only through collectFrameData. The fight check reads
    // getTargetedShip().
    bot->collectFrameData();
    ASSERT_EQ(bot->getTargetedShip(), enemy);
    task->calculatePriority();
    // An enemy targeted at 149 units drops the repair's priority to 30, and at 150 it returns to
    // 75.
    EXPECT_EQ(task->getPriority(), 30);
    enemy->setActualPos(vec2(0, 150), false);
    task->calculatePriority();
    EXPECT_EQ(task->getPriority(), 75) << "150 units away";
}

// A projector's repair is not handed out: a bot given one would stand by
// the projector for seconds on end.
TEST_F(RepairTasks, TheManagerOffersNoRepair)
{
    hostObjects();
    AIRepairForceFieldTask* const task = taskOf<AIRepairForceFieldTask>(0, projector);
    // The projector is marked spotted and damaged, so it really is assignable when the manager
    // ticks.
    task->spotted(true);
    setHealth(projector, 0.5f);
    ASSERT_TRUE(task->isAssignable());
    AIShip* const bot = addBot(0, vec2(0, -800));
    bots.addShip(bot);
    bots.tick(float(AISystem::task_offer_period_ms));
    // The bot receives nothing, even though it is registered and a full offer period passed.
    EXPECT_EQ(bot->assignedTeamTask(), nullptr);
}

TEST_F(RepairTasks, ARepairIsDoneAbove99PercentAndRestartsItsRouteOnceAfterADrift)
{
    hostObjects();
    // The task is added by hand, on top of the team's own turret repair task, so its init calls
    // can be counted.
    CountedTurretRepair* const task = new CountedTurretRepair(turret);
    manager(0)->addTask(task);
    const vec2 at = turret->getActualPos();
    setHealth(turret, 0.5f);
    AIShip* const bot = botWith(task, 0, at - vec2(60, 0));
    ASSERT_EQ(task->inits, 1);

    Move move;
    aiLog.lines.clear();
    // At 60 units the bot is already in repair range, so there is no route. process() returns
    // false while the task stays owned.
    EXPECT_FALSE(task->process(goal)) << "in range: no route to follow";
    EXPECT_EQ(aiLog.lines, std::vector<std::string>{"Task side turret repair update: dist: 60.000000"});
    EXPECT_TRUE(bot->isMedic());
    EXPECT_TRUE(task->isInRepairRange());
    EXPECT_EQ(bot->getRepairPoint(), at);
    EXPECT_TRUE(bot->aiUpdateRepair(move));

    // Pushed out to 80 units: the route starts afresh once, towards the
    // turret, and the repair stops.
    bot->setActualPos(at - vec2(80, 0), false);
    EXPECT_TRUE(task->process(goal));
    EXPECT_EQ(task->inits, 2);
    EXPECT_FALSE(task->isInRepairRange());
    EXPECT_FALSE(bot->aiUpdateRepair(move));
    EXPECT_EQ(task->getGoalPosition(), at);
    // A second process() at the same distance does not restart the route again.
    EXPECT_TRUE(task->process(goal));
    EXPECT_EQ(task->inits, 2) << "once";

    // The pilot flies it back into range and repairs.
    EXPECT_TRUE(runUntil([&] { return task->isInRepairRange(); }, 5000));
    // However far away it stops, the bot is at most 70 units from the turret once in range.
    EXPECT_LE((bot->getActualPos() - at).len(), 70.0f);

    // Health 0.99 still counts as damaged, while 0.995 finishes the task, so the cut lies between
    // the two.
    setHealth(turret, 0.99f);
    task->process(goal);
    EXPECT_EQ(task->getOwner(), bot) << "0.99 is repaired further";
    EXPECT_TRUE(bot->aiUpdateRepair(move));
    setHealth(turret, 0.995f);
    EXPECT_FALSE(task->process(goal));
    EXPECT_EQ(task->getOwner(), nullptr) << "0.995 counts as repaired";
}

TEST_F(RepairTasks, TheObjectTasksAnswerTheirAssignmentQueries)
{
    hostObjects();
    AIRepairTurretTask* const repair = taskOf<AIRepairTurretTask>(0, turret);
    AIDestroyTurretTask* const destroy = taskOf<AIDestroyTurretTask>(1, turret);
    AIRepairForceFieldTask* const field = taskOf<AIRepairForceFieldTask>(0, projector);
    // A destroy task is open at full health, as long as the turret is up.
    EXPECT_TRUE(destroy->isAssignable());
    setHealth(turret, 0.9f);
    setHealth(projector, 0.9f);
    // A repair opens only after updateRepairableTasks has marked the object seen.
    EXPECT_FALSE(repair->isAssignable()) << "nobody has seen it";
    manager(0)->updateRepairableTasks();
    EXPECT_TRUE(repair->isAssignable());
    EXPECT_TRUE(field->isAssignable());
    // The turret at 0.91 is no longer open for repair, but at 0.9 it was.
    setHealth(turret, 0.91f);
    EXPECT_FALSE(repair->isAssignable());
    // A turret at zero health closes the destroy task.
    setHealth(turret, 0);
    EXPECT_FALSE(destroy->isAssignable());

    // The nearest candidate to the object.
    AIShip* const far = addBot(1, vec2(0, 0));
    // The bot at (700, 0) is nearer the turret than the one at the origin, so the sort puts it
    // first.
    AIShip* const near = addBot(1, vec2(700, 0));
    array<AIShip*> candidates;
    candidates.push_back(far);
    candidates.push_back(near);
    EXPECT_TRUE(destroy->findCandidate(candidates));
    EXPECT_EQ(candidates[0], near);
}

TEST_F(RepairTasks, AnAttackerFiresOnTheTurretFromItsAttackPointAndFinishesWhenItIsDown)
{
    build(modeLevel("RetrieveGameType 10 8", "Turret 0 930 0\n"));
    Turret* const turret = all<Turret>()[0];
    addTurretTasks(gameType(), turret);
    AIDestroyTurretTask* const task = taskOf<AIDestroyTurretTask>(1, turret);
    AIShip* const bot = botWith(task, 1, vec2(0, 0));
    // Medic gear is set first so the next check shows that process() switches the bot to assault,
    // even when it fails.
    bot->setMedicGear();
    EXPECT_FALSE(task->process(goal)) << "turrets keep no attack points of their own";
    EXPECT_TRUE(bot->isAssault());

    // The attack point at (700, 0) becomes the goal. From the origin the bot is out of range to
    // fire.
    turret->addBotAttackPoint(vec2(700, 0));
    EXPECT_TRUE(task->process(goal));
    EXPECT_TRUE(bot->isAssault());
    EXPECT_EQ(task->getGoalPosition(), vec2(700, 0));
    Move move;
    EXPECT_FALSE(bot->aiUpdateTargetAttack(move)) << "out of range of the attack point";

    // At (650, 0), 50 units from the point, the bot aims at the turret's own position.
    bot->setActualPos(vec2(650, 0), false);
    task->process(goal);
    EXPECT_EQ(bot->getAttackPoint(), turret->getActualPos());

    // With the turret down, process() returns false and the task loses its owner.
    setHealth(turret, 0);
    EXPECT_FALSE(task->process(goal));
    EXPECT_EQ(task->getOwner(), nullptr);
}

} // namespace
