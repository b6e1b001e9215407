// The task framework and the team task managers, with real bots in retrieve
// matches: the priority order, the candidate search, flag pickups handing a
// flag's task to the bot that took it, captures finishing it, reports from
// bots that hold nothing, sightings, task ownership as managers come and go,
// and a task's route.
#include "ai/ai_sort.h"
#include "ai/ai_task.h"
#include "ai/ai_task_manager.h"
#include "modes/ctf_game_type.h"
#include "modes/retrieve_game_type.h"
#include "sim_objects/force_field_projector.h"
#include "sim_objects/turret.h"
#include "tests/modes/flag_mode_runner.h"
#include "tests/modes/map_object_support.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

namespace
{

using namespace match_test;

// A team task for the tests: a fixed priority, the object it is about, the
// mode whose flag pickups hand it over; it counts its inits and frees.
class TestTeamTask : public AITeamPlayTask
{
public:
    TestTeamTask(const char* name, uint32_t type, float priority, GameObject* objective = nullptr,
                 uint8_t pickupMode = 0)
        : AITeamPlayTask(type, priority), name(name), objective(objective), pickupMode(pickupMode)
    {
        made++;
    }
    ~TestTeamTask() override { freed++; }

    void init() override
    {
        inits++;
        AITeamPlayTask::init();
    }
    void calculatePriority() override { priorityCalls++; }
    const char* getTaskString() override { return name; }
    GameObject* getObjective() override { return objective; }
    uint8_t getFlagPickupMode() override { return pickupMode; }
    void spotted(bool isSpotted) override { seen = isSpotted; }

    const char* name;
    GameObject* objective;
    uint8_t pickupMode;
    int inits = 0;
    int priorityCalls = 0;
    bool seen = false;
    static int made;
    static int freed;
};
int TestTeamTask::made = 0;
int TestTeamTask::freed = 0;

// A personal task whose priority is set from outside.
class TestOwnTask : public AITask
{
public:
    explicit TestOwnTask(float priority) : AITask(0x800, 0), next(priority) {}
    void calculatePriority() override
    {
        mPriority = next;
        calls++;
    }
    const char* getTaskString() override { return "OwnTask"; }
    float next;
    int calls = 0;
};

// Blue's zones 0 and 1; three neutral flags.
const char* const yard = "RetrieveGameType 10 8\n"
                         "Team Blue 0 0 1\n"
                         "Team Red 1 0 0\n"
                         "Spawn 0 -10 0\n"
                         "Spawn 1 10 0\n"
                         "GoalZone 0 -11 -6 -9 -6 -9 -4 -11 -4\n"
                         "GoalZone 0 -11 4 -9 4 -9 6 -11 6\n"
                         "FlagItem -1 0 -4\n"
                         "FlagItem -1 0 0\n"
                         "FlagItem -1 0 4\n";

// The real bot system, but the level's flags make no tasks: each test adds
// its own.
class TasklessLevelBots : public RecordingBots
{
public:
    void addTeamTask(AITaskManager*, AITeamTask, GameObject*) override {}
};

class Tasks : public FlagModeRunner<RetrieveGameType>
{
protected:
    Tasks() : aiLog("orvane_ai")
    {
        ORVANE_LOG_ENABLE("orvane_ai");
        gameServices().settings.aiDebugLog = true;
    }
    // The bots' ships leave the bot system that made them while it lives.
    ~Tasks() override
    {
        delete server;
        server = nullptr;
    }

    // Three bots a team, each with a ship.
    void hostYard()
    {
        useBots(3);
        gameServices().bots = &levelBots;
        hostLevel(yard);
        runFor(100);
        manager = gameType()->getAITaskManager(0);
        ASSERT_NE(manager, nullptr);
        for(uint32_t i = 0; i < 3; i++)
        {
            team0[i] = dynamic_cast<AIShip*>(shipOf(bot(0, i)));
            ASSERT_NE(team0[i], nullptr);
        }
    }
    TestTeamTask* addTask(const char* name, uint32_t type, float priority, GameObject* objective = nullptr,
                          uint8_t pickupMode = 0)
    {
        TestTeamTask* const task = new TestTeamTask(name, type, priority, objective, pickupMode);
        manager->addTask(task);
        return task;
    }
    TestTeamTask* flagTask(const char* name, uint32_t flagIndex)
    {
        return addTask(name, AIFlagTaskBit, 100, flag(flagIndex), RetrieveGameTypeMask);
    }
    std::string name(AIShip* ship) const { return ship->getPlayerName().c_str(); }
    GoalZone* zone(uint32_t index) const { return mode()->getZones()[index]; }

    TasklessLevelBots levelBots;
    test_support::channel_messages aiLog;
    AITaskManager* manager = nullptr;
    AIShip* team0[3] = {};
};

TEST_F(Tasks, ThePriorityOrderRecomputesBothPrioritiesAtEveryComparison)
{
    TestOwnTask low(10), high(90), middle(50);
    AITask* a = &low;
    AITask* b = &high;
    EXPECT_EQ(cmpAITaskPrioritySort(&a, &b), 1) << "the lower priority goes after";
    EXPECT_EQ(cmpAITaskPrioritySort(&b, &a), -1);
    EXPECT_EQ(low.calls, 2);
    EXPECT_EQ(high.calls, 2);
    high.next = 10;
    EXPECT_EQ(cmpAITaskPrioritySort(&a, &b), 0) << "recomputed: now equal";

    array<AITask*> own;
    for(AITask* task : {static_cast<AITask*>(&low), static_cast<AITask*>(&middle), static_cast<AITask*>(&high)})
        own.push_back(task);
    high.next = 90;
    own.sort(cmpAITaskPrioritySort);
    EXPECT_EQ(own[0], &high);
    EXPECT_EQ(own[1], &middle);
    EXPECT_EQ(own[2], &low);
}

// A bot picking up a flag in retrieve gives up its own task and takes the
// flag's task, whose previous holder gives it up; a capture then finishes it.
TEST_F(Tasks, AFlagPickupHandsTheFlagsTaskToTheTakerAndACaptureFinishesIt)
{
    hostYard();
    AIShip* const taker = team0[0];
    AIShip* const holder = team0[1];
    TestTeamTask* const first = flagTask("FirstFlagTask", 0);
    TestTeamTask* const second = flagTask("SecondFlagTask", 1);
    TestTeamTask* const other = addTask("OtherTask", AIFlagTaskBit, 100, flag(2), RetrieveGameTypeMask);
    taker->receiveTeamAssignment(second);
    holder->receiveTeamAssignment(first);
    EXPECT_EQ(second->inits, 1);
    EXPECT_EQ(second->getOwner(), taker);
    EXPECT_EQ(manager->findWorkersTaskHeaderIdx(taker), 1);
    EXPECT_EQ(manager->findWorkersTaskHeaderIdx(holder), 0);
    EXPECT_EQ(manager->findWorkersTaskHeaderIdx(team0[2]), -1);
    other->setOwner(team0[2]);

    aiLog.lines.clear();
    touch(bot(0, 0), flag(0));
    ASSERT_EQ(flag(0)->getMount(), taker);
    EXPECT_EQ(aiLog.lines, (std::vector<std::string>{
                               "TaskManager(0): " + name(taker) + " failed assignment SecondFlagTask",
                               "TaskManager(0): " + name(holder) + " failed assignment FirstFlagTask",
                           }));
    EXPECT_EQ(taker->assignedTeamTask(), first);
    EXPECT_EQ(first->getOwner(), taker);
    EXPECT_EQ(first->inits, 2) << "handed over afresh";
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(taker->getLastTask(), second);
    EXPECT_EQ(holder->assignedTeamTask(), nullptr);
    EXPECT_EQ(holder->getLastTask(), first);
    EXPECT_EQ(other->getOwner(), team0[2]) << "another flag's task stays";

    aiLog.lines.clear();
    touch(bot(0, 0), zone(0));
    EXPECT_EQ(flag(0)->getZone(), zone(0));
    EXPECT_EQ(aiLog.lines, std::vector<std::string>{"TaskManager(0): " + name(taker) +
                                                    " completed assignment FirstFlagTask"});
    EXPECT_EQ(first->getOwner(), nullptr);
    EXPECT_FALSE(first->isAssigned());
    EXPECT_EQ(taker->assignedTeamTask(), nullptr);
    EXPECT_EQ(other->getOwner(), team0[2]) << "another bot's task stays";
}

// Pickups hand tasks over only in retrieve and bust-in, only to bots and
// only the task of the flag taken.
TEST_F(Tasks, APickupByAHumanOrOfAFlagWithoutATaskHandsNothingOver)
{
    hostYard();
    TestTeamTask* const first = flagTask("FirstFlagTask", 0);
    MatchClient* const human = join("Human", 0);
    runFor(100);
    touch(human, flag(0));
    EXPECT_EQ(first->getOwner(), nullptr);
    // The human took the first bot's place.
    flag(1)->collide(team0[1]);
    ASSERT_EQ(flag(1)->getMount(), team0[1]);
    EXPECT_EQ(first->getOwner(), nullptr);
    EXPECT_EQ(team0[1]->assignedTeamTask(), nullptr);
}

TEST_F(Tasks, ReportsFromABotHoldingNothingChangeNothing)
{
    hostYard();
    TestTeamTask* const first = flagTask("FirstFlagTask", 0);
    team0[1]->receiveTeamAssignment(first);
    aiLog.lines.clear();
    for(AIShip* idle : {team0[0], team0[2]})
    {
        manager->assignmentFailed(idle);
        manager->assignmentCompleted(idle);
        manager->removeAssignment(idle);
        idle->cantCompleteAssignment();
    }
    MatchClient* const human = join("Human", 0);
    runFor(100);
    manager->assignmentFailed(human->ship());
    manager->onClientKilled(human->ship());
    EXPECT_TRUE(aiLog.lines.empty());
    EXPECT_EQ(first->getOwner(), team0[1]);
    EXPECT_EQ(team0[1]->assignedTeamTask(), first);

    // A bot that dies in capture the flag gives its task up.
    manager->onClientKilled(team0[1]);
    EXPECT_EQ(first->getOwner(), nullptr);
}

// The candidate search: nearest first (flag carriers first for a flag
// task); a bot holding a task of no lower priority is passed over, one
// holding a lower one gives it up.
TEST_F(Tasks, TheCandidateSearch)
{
    hostYard();
    for(uint32_t i = 0; i < 3; i++)
    {
        place(bot(0, i), vec2(0, 1000 + 200 * float(i)));
        place(bot(1, i), vec2(0, -3000));
    }
    TestTeamTask* const task = addTask("RepairTask", 0x20, 50);
    TestTeamTask* const higher = addTask("HigherTask", 0x20, 60);
    TestTeamTask* const lower = addTask("LowerTask", 0x20, 40);
    const auto candidates = [&] {
        array<AIShip*> list;
        for(AIShip* ship : {team0[2], team0[0], team0[1]})
            list.push_back(ship);
        return list;
    };
    gSortPosition() = vec2(0, 0);

    array<AIShip*> list = candidates();
    EXPECT_TRUE(task->findCandidate(list));
    EXPECT_EQ(list[0], team0[0]) << "the nearest";

    team0[0]->receiveTeamAssignment(higher);
    list = candidates();
    EXPECT_TRUE(task->findCandidate(list));
    EXPECT_EQ(list[0], team0[1]) << "the nearest holds a task of higher priority";
    EXPECT_EQ(list.size(), 2u);

    team0[1]->receiveTeamAssignment(lower);
    team0[2]->receiveTeamAssignment(task);
    list = candidates();
    EXPECT_TRUE(task->findCandidate(list));
    EXPECT_EQ(list[0], team0[1]) << "its task has lower priority";
    EXPECT_EQ(team0[1]->assignedTeamTask(), nullptr) << "and it gave that task up";
    EXPECT_EQ(lower->getOwner(), nullptr);

    team0[1]->receiveTeamAssignment(lower);
    list = candidates();
    EXPECT_FALSE(lower->findCandidate(list)) << "every bot holds a task of no lower priority";
    EXPECT_TRUE(list.is_empty());

    // For a flag task the carrier comes first.
    touch(bot(0, 2), flag(1));
    ASSERT_TRUE(gameType()->shipHasFlag(team0[2]));
    TestTeamTask* const flagJob = addTask("FlagTask", AIFlagTaskBit, 200);
    list = candidates();
    EXPECT_TRUE(flagJob->findCandidate(list));
    EXPECT_EQ(list[0], team0[2]);
}

// Sightings: the repair tasks (bits 0x20 and 0x80) about a seen object.
TEST_F(Tasks, RepairTasksLearnOfTheObjectsTheirTeamSees)
{
    writeLevel("a.txt", map_test::arena("Turret 0 930 0\nForceFieldProjector 0 -930 0\n"));
    host("a.txt");
    Turret* const turret = map_test::onlyObjectOf<Turret>(server);
    ForceFieldProjector* const projector = map_test::onlyObjectOf<ForceFieldProjector>(server);
    AITaskManager team(0);
    TestTeamTask* const repairTurret = new TestTeamTask("RepairTurret", 0x60, 65, turret);
    TestTeamTask* const destroyTurret = new TestTeamTask("DestroyTurret", 0x18, 60, turret);
    TestTeamTask* const repairField = new TestTeamTask("RepairField", 0xC0, 75, projector);
    TestTeamTask* const repairOther = new TestTeamTask("RepairOther", 0x60, 65, projector);
    for(TestTeamTask* task : {repairTurret, destroyTurret, repairField, repairOther})
        team.addTask(task);
    EXPECT_EQ(repairField->getTeam(), 0);

    team.observedObject(turret);
    EXPECT_TRUE(repairTurret->seen);
    EXPECT_FALSE(destroyTurret->seen);
    EXPECT_FALSE(repairField->seen);
    team.updateRepairableTasks();
    EXPECT_TRUE(repairField->seen);
    EXPECT_TRUE(repairOther->seen) << "a repair task about a seen object, whatever its object's kind";
    EXPECT_FALSE(destroyTurret->seen);
}

// The game type's list of managers grows as "Team" lines are read; the
// tasks of each are freed exactly once, at the level's end. A flag read
// before any "Team" line makes none.
class TaskMakingBots : public RecordingBots
{
public:
    void addTeamTask(AITaskManager* manager, AITeamTask task, GameObject* target) override
    {
        manager->addTask(new TestTeamTask("LevelTask", uint32_t(task) == 1 ? 4 : 2, 100, target));
    }
};

TEST_F(Tasks, EveryTaskIsFreedOnceWhileManagersComeAfterIt)
{
    TaskMakingBots taskBots;
    gameServices().bots = &taskBots;
    gameServices().settings.botsEnabled = true;
    gameServices().settings.defaultBotsPerTeam = 0;
    TestTeamTask::made = TestTeamTask::freed = 0;
    std::string level = "CTFGameType 10 3\nFlagItem 0 -5 0\nTeam Blue 0 0 1\nSpawn 0 -10 0\nFlagItem 0 -9 0\n";
    for(int team = 1; team < 9; team++)
        level += "Team T" + std::to_string(team) + " 1 1 1\nSpawn " + std::to_string(team) + " 10 0\n";
    level += "FlagItem 1 9 0\n";
    writeLevel("many.txt", level);
    host("many.txt");
    CTFGameType* const ctf = dynamic_cast<CTFGameType*>(gameType());
    ASSERT_NE(ctf, nullptr);
    EXPECT_EQ(ctf->getAITaskManager(0)->getTaskCount(), 2u) << "the second and third flags";
    for(int32_t team = 1; team < 9; team++)
        EXPECT_EQ(ctf->getAITaskManager(team)->getTaskCount(), 1u) << team;
    EXPECT_EQ(TestTeamTask::made, 2 * 10) << "the level is read twice: for the list, then to play";
    EXPECT_EQ(TestTeamTask::freed, 10);
    server->cycleLevel(0);
    EXPECT_EQ(TestTeamTask::freed, 20);
    delete server;
    server = nullptr;
    EXPECT_EQ(TestTeamTask::freed, TestTeamTask::made);
}

// A task plans its route from its owner and steps it; a route that found no
// way starts afresh at the next step.
TEST_F(Tasks, ATaskFollowsItsRouteFromItsOwner)
{
    useBots(1);
    writeLevel("a.txt", map_test::arena(""));
    host("a.txt");
    runFor(100);
    AIShip* const owner = dynamic_cast<AIShip*>(shipOf(bot(0)));
    ASSERT_NE(owner, nullptr);
    ASSERT_GT(graph.getNodeCount(), 0u);
    owner->setActualPos(vec2(-500, 0), false);
    TestOwnTask task(10);
    task.setOwner(owner);
    task.setGoalPosition(vec2(500, 300), false);
    EXPECT_EQ(task.getGoalPosition(), vec2(500, 300));
    EXPECT_TRUE(task.getTaskPath().working());
    vec2 waypoint;
    EXPECT_TRUE(task.process(waypoint));
    EXPECT_EQ(waypoint, vec2(500, 300)) << "the open arena needs one straight flight";

    task.setGoalPosition(vec2(5000, 5000), false);
    EXPECT_FALSE(task.process(waypoint)) << "no way outside the walls";
    EXPECT_TRUE(task.getTaskPath().stuck());
    EXPECT_EQ(task.getTaskPath().getGoalPos(), vec2(5000, 5000));
    EXPECT_FALSE(task.process(waypoint));
    EXPECT_NE(task.getTaskPath().getGoalPos(), vec2(5000, 5000)) << "started afresh: the next goal plans anew";
    task.init();
    EXPECT_FALSE(task.isInRepairRange());
}

} // namespace
