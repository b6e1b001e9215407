// The bots' own tasks on real levels: each task's priority law with its
// boundaries (distances, health, flag counts, the mode), the side effects of
// a priority staying the same however often it is computed, the order they
// give a zone-control bot, the patrol's destinations by mode (including
// levels that lack the mode's flags), and the tasks each game type gives a
// new bot.
#include "ai/ai_ship_tasks.h"
#include "ai/ai_sort.h"
#include "ai/ai_task_manager.h"
#include "game/pickup_item.h"
#include "modes/flag_item.h"
#include "modes/goal_zone.h"
#include "modes/hunters_flag_item.h"
#include "modes/zone_control_game_type.h"
#include "tests/ai/pilot_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace pilot_test;
using map_test::addShip;

// Two teams on an open strip ±1600 by ±400 (held open by two markers that
// nothing collides with); mode is the game type's line, extra follows.
std::string strip(const std::string& mode, const std::string& extra = "")
{
    return "GridSize 1\n" + mode +
           "\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 -1200 0\nSpawn 1 1200 0\n"
           "AttackPoint -1600 -400\nAttackPoint 1600 400\n" +
           extra;
}

const std::string plain = strip("GameType 10 8");
const std::string hunters = strip("HuntersGameType 10 8");
// Each team's flag near its end of the strip.
const std::string ctf = strip("CTFGameType 10 3", "FlagItem 0 -1400 0\nFlagItem 1 1400 0\n");
// Blue's flag only: the red team has none.
const std::string ctf_one_flag = strip("CTFGameType 10 3", "FlagItem 0 -1400 0\n");
// A neutral zone at each end and the flag in the middle.
const std::string zones = strip("ZoneControlGameType 10 8", "GoalZone -1 -1500 -50 -1400 -50 -1400 50 -1500 50\n"
                                                            "GoalZone -1 1400 -50 1500 -50 1500 50 1400 50\n"
                                                            "FlagItem -1 0 0\n");
const std::string zones_without_flag =
    strip("ZoneControlGameType 10 8", "GoalZone -1 -1500 -50 -1400 -50 -1400 50 -1500 50\n");

// A flag task of the team for the bot to carry out.
class FlagTask : public AITeamPlayTask
{
public:
    FlagTask() : AITeamPlayTask(AIFlagTaskBit, 100) {}
    void calculatePriority() override {}
    const char* getTaskString() override { return "FlagTask"; }
};

class ShipTasks : public PilotRunner
{
public:
    // A bot of team 0 at the origin on the level, past its pause, with no
    // tasks of its own.
    AIShip* start(const std::string& level, const Tuning& tuning = Tuning())
    {
        build(level);
        bot = addBot(0, vec2(0, 0), tuning);
        passPause(bot);
        return bot;
    }
    // The ship's health becomes health, as damage or repair would set it.
    static void setHealth(Ship* ship, float health)
    {
        DamageInfo damage{};
        damage.damageAmount = ship->getHealth() - health;
        ship->damageObject(&damage);
    }
    // The task, owned by the test, run for the bot.
    template <class T> T& task()
    {
        T* const made = new T();
        made->setOwner(bot);
        owned.emplace_back(made);
        return *made;
    }
    // The bot's own tasks ordered as its think orders them.
    std::vector<std::string> ranked()
    {
        array<AITask*> tasks;
        for(AITask* task : bot->getTasks())
            tasks.push_back(task);
        tasks.sort(cmpAITaskPrioritySort);
        std::vector<std::string> names;
        for(AITask* task : tasks)
            names.push_back(task->getTaskString());
        return names;
    }
    template <class T> T* modeAs() const { return dynamic_cast<T*>(gameType()); }

    AIShip* bot = nullptr;
    std::vector<std::unique_ptr<AITask>> owned;
};

// ---- Attack ship --------------------------------------------------------------------------

// The distance law: beyond 500 units 20, beyond 250 units 40, else 60;
// nothing without a target. In a plain game the boost request is left as it
// is.
TEST_F(ShipTasks, AttackPriorityFallsWithTheTargetsDistance)
{
    start(plain);
    AIAttackShipTask& attack = task<AIAttackShipTask>();
    attack.calculatePriority();
    EXPECT_EQ(attack.getPriority(), 0) << "no target";

    Ship* const target = addShip(server, 1, vec2(0, 0));
    struct Case
    {
        float distance;
        float priority;
    };
    for(const Case c : {Case{700, 20}, Case{501, 20}, Case{500, 40}, Case{251, 40}, Case{250, 60}, Case{60, 60}})
    {
        target->setActualPos(vec2(c.distance, 0), true);
        bot->collectFrameData();
        ASSERT_EQ(bot->getTargetedShip(), target);
        bot->boost(true);
        attack.calculatePriority();
        EXPECT_EQ(attack.getPriority(), c.priority) << c.distance << " units";
        EXPECT_TRUE(bot->boostRequested()) << "untouched outside the flag modes";
    }
}

// In hunters: 30 plus the flag count of the last flag item the target
// carries, and the boost request on.
TEST_F(ShipTasks, AttackPriorityInHuntersCountsTheTargetsFlags)
{
    start(hunters);
    AIAttackShipTask& attack = task<AIAttackShipTask>();
    Ship* const target = addShip(server, 1, vec2(600, 0));
    bot->collectFrameData();
    ASSERT_EQ(bot->getTargetedShip(), target);
    attack.calculatePriority();
    EXPECT_EQ(attack.getPriority(), 30) << "a target without flags";
    EXPECT_TRUE(bot->boostRequested());

    HuntersFlagItem* const counter = new HuntersFlagItem(target->getActualPos());
    counter->addToGame(server);
    counter->mountToShip(target);
    counter->changeFlagCount(12);
    bot->boost(false);
    attack.calculatePriority();
    attack.calculatePriority();
    EXPECT_EQ(attack.getPriority(), 42);
    EXPECT_TRUE(bot->boostRequested());
}

// In the flag modes a flag carrier is worth 200 and a chase with boost;
// any other target the distance law, with the boost request off.
TEST_F(ShipTasks, AttackPriorityInTheFlagModesChasesTheCarrier)
{
    start(ctf);
    AIAttackShipTask& attack = task<AIAttackShipTask>();
    Ship* const target = addShip(server, 1, vec2(250, 0));
    bot->collectFrameData();
    ASSERT_EQ(bot->getTargetedShip(), target);
    bot->boost(true);
    attack.calculatePriority();
    EXPECT_EQ(attack.getPriority(), 60);
    EXPECT_FALSE(bot->boostRequested());

    modeAs<GameType>()->getTeamFlag(0)->mountToShip(target);
    bot->collectFrameData();
    ASSERT_EQ(bot->getTargetedShip(), target);
    attack.calculatePriority();
    attack.calculatePriority();
    EXPECT_EQ(attack.getPriority(), 200);
    EXPECT_TRUE(bot->boostRequested());
}

// Within 120 units of its target the bot holds its place; further off it
// plans towards the target.
TEST_F(ShipTasks, AttackClosesOnTheTargetAndHoldsNearIt)
{
    start(plain);
    AIAttackShipTask& attack = task<AIAttackShipTask>();
    vec2 goal;
    EXPECT_FALSE(attack.process(goal)) << "no target";
    Ship* const target = addShip(server, 1, vec2(400, 0));
    bot->collectFrameData();
    EXPECT_TRUE(attack.process(goal));
    EXPECT_EQ(attack.getGoalPosition(), vec2(400, 0));
    target->setActualPos(vec2(119, 0), true);
    attack.process(goal);
    EXPECT_EQ(attack.getGoalPosition(), bot->getActualPos());
}

// ---- Repair item --------------------------------------------------------------------------

// 89 when damaged within 800 units, 99 when badly damaged within 1000 (the
// later test wins); a medic waits for worse damage; an item not in sight,
// a sound ship, or a flag task in hand give 0.
TEST_F(ShipTasks, RepairItemPriorityByHealthDistanceAndGear)
{
    start(plain);
    AIRepairItemTask& fetch = task<AIRepairItemTask>();
    RepairItem* const item = new RepairItem(vec2(0, 0));
    item->addToGame(server);
    struct Case
    {
        float health;
        float distance;
        bool medic;
        float priority;
    };
    const Case cases[] = {
        {0.5f, 10, false, 89},   {0.5f, 800, false, 89},  {0.5f, 801, false, 0},  {0.3f, 1000, false, 99},
        {0.3f, 1001, false, 0},  {0.3f, 700, false, 99},  {0.8f, 10, false, 0},   {0.95f, 10, false, 0},
        {0.3f, 10, true, 89},    {0.1f, 1000, true, 99},  {0.5f, 10, true, 0},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "health " << c.health << ", " << c.distance << " units, medic "
                                        << c.medic);
        if(c.medic)
            bot->setMedicGear();
        else
            bot->setAssaultGear();
        setHealth(bot, c.health);
        item->setActualPos(bot->getActualPos() + vec2(c.distance, 0));
        frame().empty();
        frame().mRepairItems.push_back(item);
        fetch.calculatePriority();
        EXPECT_EQ(fetch.getPriority(), c.priority);
    }
    frame().empty();
    fetch.calculatePriority();
    EXPECT_EQ(fetch.getPriority(), 0) << "no item in view";

    // A bot carrying out a flag task never goes for repair items.
    bot->setAssaultGear();
    setHealth(bot, 0.3f);
    item->setActualPos(bot->getActualPos() + vec2(10, 0));
    frame().mRepairItems.push_back(item);
    FlagTask* const flagTask = new FlagTask();
    gameType()->getAITaskManager(0)->addTask(flagTask);
    bot->receiveTeamAssignment(flagTask);
    fetch.calculatePriority();
    EXPECT_EQ(fetch.getPriority(), 0);
    bot->cantCompleteAssignment();
    fetch.calculatePriority();
    EXPECT_EQ(fetch.getPriority(), 99);
}

// The route goes to the nearest item and stays planned while it works.
TEST_F(ShipTasks, RepairItemFliesToTheNearestItem)
{
    start(plain);
    AIRepairItemTask& fetch = task<AIRepairItemTask>();
    vec2 goal;
    frame().empty();
    EXPECT_FALSE(fetch.process(goal));
    RepairItem* const item = new RepairItem(vec2(400, 0));
    item->addToGame(server);
    frame().mRepairItems.push_back(item);
    EXPECT_TRUE(fetch.process(goal));
    EXPECT_EQ(fetch.getGoalPosition(), vec2(400, 0));
    item->setActualPos(vec2(-400, 0));
    EXPECT_TRUE(fetch.process(goal));
    EXPECT_EQ(fetch.getGoalPosition(), vec2(400, 0)) << "a working route keeps its goal";
}

// ---- Escort and repair ship -----------------------------------------------------------

// 190 while the escorted ship lives; a dead one is let go (once, and for
// good). A repair request ends also when the ship is whole again.
TEST_F(ShipTasks, EscortAndRepairRequestsLastWhileTheShipNeedsThem)
{
    start(ctf);
    AIEscortShipTask& escort = task<AIEscortShipTask>();
    AIRepairShipTask& repair = task<AIRepairShipTask>();
    escort.calculatePriority();
    repair.calculatePriority();
    EXPECT_EQ(escort.getPriority(), 0);
    EXPECT_EQ(repair.getPriority(), 0);

    Ship* const mate = addShip(server, 0, vec2(500, 0));
    bot->setShipEscort(mate);
    bot->setRepairShip(mate);
    repair.calculatePriority();
    EXPECT_EQ(repair.getPriority(), 0) << "a whole ship needs no repair";
    EXPECT_EQ(bot->getRepairShip(), nullptr);

    setHealth(mate, 0.99f);
    ASSERT_LT(mate->getHealth(), 1.0f);
    bot->setRepairShip(mate);
    for(int i = 0; i < 2; i++)
    {
        escort.calculatePriority();
        repair.calculatePriority();
        EXPECT_EQ(escort.getPriority(), 190);
        EXPECT_EQ(repair.getPriority(), 190);
        EXPECT_EQ(bot->getRepairShip(), mate);
    }

    setHealth(mate, 0);
    for(int i = 0; i < 2; i++)
    {
        escort.calculatePriority();
        repair.calculatePriority();
        EXPECT_EQ(escort.getPriority(), 0);
        EXPECT_EQ(repair.getPriority(), 0);
        EXPECT_EQ(bot->getShipEscort(), nullptr);
        EXPECT_EQ(bot->getRepairShip(), nullptr);
    }
}

// The escort holds its place within 120 units; the repairer changes into
// medic gear on its way, turns its repair on within 130 and holds its place
// only within 70, where its beam (89) reaches.
TEST_F(ShipTasks, EscortAndRepairCloseOnTheirShip)
{
    start(ctf);
    AIEscortShipTask& escort = task<AIEscortShipTask>();
    AIRepairShipTask& repair = task<AIRepairShipTask>();
    vec2 goal;
    EXPECT_FALSE(escort.process(goal));
    EXPECT_FALSE(repair.process(goal));
    Ship* const mate = addShip(server, 0, vec2(400, 0));
    setHealth(mate, 0.5f);
    bot->setShipEscort(mate);
    bot->setRepairShip(mate);

    EXPECT_TRUE(escort.process(goal));
    EXPECT_EQ(escort.getGoalPosition(), vec2(400, 0));
    EXPECT_TRUE(repair.process(goal));
    EXPECT_EQ(repair.getGoalPosition(), vec2(400, 0));
    EXPECT_TRUE(bot->isMedic());
    EXPECT_FALSE(bot->repairRequested()) << "too far to repair";

    mate->setActualPos(vec2(125, 0), true);
    escort.process(goal);
    EXPECT_EQ(escort.getGoalPosition(), vec2(125, 0)) << "past 120 the escort still follows";
    repair.process(goal);
    EXPECT_EQ(repair.getGoalPosition(), vec2(125, 0)) << "out of the beam's reach the repairer closes in";
    EXPECT_TRUE(bot->repairRequested());
    mate->setActualPos(vec2(119, 0), true);
    escort.process(goal);
    EXPECT_EQ(escort.getGoalPosition(), bot->getActualPos());

    mate->setActualPos(vec2(69, 0), true);
    repair.process(goal);
    EXPECT_EQ(repair.getGoalPosition(), bot->getActualPos()) << "within reach the repairer holds";
}

// ---- Hunters -------------------------------------------------------------------------------

TEST_F(ShipTasks, GatherPriorityGrowsWithTheLooseFlagsInView)
{
    start(hunters);
    AIGatherHunterFlagsTask& gather = task<AIGatherHunterFlagsTask>();
    HuntersFlagItem* const flag = new HuntersFlagItem(vec2(300, 0));
    flag->addToGame(server);
    const std::pair<uint32_t, float> cases[] = {{0, 0},  {1, 35},  {5, 35},  {6, 50},
                                                {20, 50}, {21, 80}, {50, 80}, {51, 100}};
    for(const auto& [count, priority] : cases)
    {
        frame().empty();
        for(uint32_t i = 0; i < count; i++)
            frame().mHunterFlags.push_back(flag);
        gather.calculatePriority();
        EXPECT_EQ(gather.getPriority(), priority) << count << " flags";
    }
}

// The nearest loose flag, and the nearest goal point.
TEST_F(ShipTasks, HuntersTasksHeadForTheNearestFlagAndGoalPoint)
{
    start(hunters);
    AIGatherHunterFlagsTask& gather = task<AIGatherHunterFlagsTask>();
    AIOffensiveGamePointTask& offensive = task<AIOffensiveGamePointTask>();
    vec2 goal;
    frame().empty();
    EXPECT_FALSE(gather.process(goal));
    EXPECT_FALSE(offensive.process(goal));
    offensive.calculatePriority();
    EXPECT_EQ(offensive.getPriority(), 0);

    HuntersFlagItem* const far = new HuntersFlagItem(vec2(600, 0));
    HuntersFlagItem* const near = new HuntersFlagItem(vec2(-300, 0));
    far->addToGame(server);
    near->addToGame(server);
    frame().mHunterFlags.push_back(far);
    frame().mHunterFlags.push_back(near);
    EXPECT_TRUE(gather.process(goal));
    EXPECT_EQ(gather.getGoalPosition(), vec2(-300, 0));

    frame().mGoalPoints.push_back(vec2(-500, 0));
    frame().mGoalPoints.push_back(vec2(900, 0));
    offensive.calculatePriority();
    EXPECT_EQ(offensive.getPriority(), 200);
    EXPECT_TRUE(offensive.process(goal));
    EXPECT_EQ(offensive.getGoalPosition(), vec2(-500, 0));
}

// ---- Patrol ----------------------------------------------------------------------------------

// Destinations of fresh plans: each run starts the route afresh.
std::vector<vec2> destinations(AIPatrolTask& patrol, uint32_t count)
{
    std::vector<vec2> found;
    vec2 goal;
    for(uint32_t i = 0; i < count; i++)
    {
        patrol.init();
        patrol.process(goal);
        found.push_back(patrol.getGoalPosition());
    }
    return found;
}

bool allWithin(const std::vector<vec2>& points, const vec2& centre, float half)
{
    for(const vec2& point : points)
        if(std::fabs(point.x - centre.x) > half || std::fabs(point.y - centre.y) > half)
            return false;
    return true;
}

// A plain game roams the whole level at priority 10, and plans anew only
// once the route has stopped.
TEST_F(ShipTasks, APlainPatrolRoamsTheLevelAndKeepsAWorkingRoute)
{
    start(plain);
    AIPatrolTask& patrol = task<AIPatrolTask>();
    patrol.calculatePriority();
    EXPECT_EQ(patrol.getPriority(), 10);
    vec2 goal;
    EXPECT_TRUE(patrol.process(goal));
    // A destination drawn within reach of the bot ends its route at once and
    // the next run draws another: the check starts from one that needs flying.
    for(int draw = 0; draw < 10 && (patrol.getGoalPosition() - bot->getActualPos()).len() < 2 * AIPath::reach_distance;
        draw++)
        patrol.process(goal);
    const vec2 first = patrol.getGoalPosition();
    EXPECT_NE(nodeAt(first), nullptr) << "a node of the graph";
    for(int i = 0; i < 5; i++)
    {
        patrol.process(goal);
        EXPECT_EQ(patrol.getGoalPosition(), first);
    }
    EXPECT_FALSE(allWithin(destinations(patrol, 40), vec2(-1400, 0), AIPatrolTask::ctf_box));
}

// A defender (defense at least offense) roams within 1000 units of its own
// flag's home, an attacker within 1000 of the enemy's.
TEST_F(ShipTasks, ACaptureTheFlagPatrolRoamsRoundOneFlagByTheProfile)
{
    start(ctf);
    AIPatrolTask& patrol = task<AIPatrolTask>();
    AIProfile* const profile = bot->getProfile();
    profile->mOffense = profile->mDefense = 0.5f;
    EXPECT_TRUE(allWithin(destinations(patrol, 30), vec2(-1400, 0), AIPatrolTask::ctf_box)) << "defender";
    profile->mOffense = 0.6f;
    EXPECT_TRUE(allWithin(destinations(patrol, 30), vec2(1400, 0), AIPatrolTask::ctf_box)) << "attacker";
}

// A level lacking either team's flag gives the patrol no home to roam
// round: it roams the whole level.
TEST_F(ShipTasks, ACaptureTheFlagPatrolWithoutBothFlagsRoamsTheLevel)
{
    start(ctf_one_flag);
    AIPatrolTask& patrol = task<AIPatrolTask>();
    bot->getProfile()->mDefense = 1;
    const std::vector<vec2> found = destinations(patrol, 40);
    for(const vec2& point : found)
        EXPECT_NE(nodeAt(point), nullptr);
    EXPECT_FALSE(allWithin(found, vec2(-1400, 0), AIPatrolTask::ctf_box));
}

// Zone control: priority 80; within 500 units of the flag's home, of the
// nearest zone the team does not own while a team mate carries the flag,
// of the enemy carrier; a box without nodes leaves the route stopped; a
// level without the flag roams the whole level.
TEST_F(ShipTasks, AZoneControlPatrolRoamsRoundTheFlag)
{
    start(zones);
    AIPatrolTask& patrol = task<AIPatrolTask>();
    patrol.calculatePriority();
    EXPECT_EQ(patrol.getPriority(), 80);
    EXPECT_TRUE(allWithin(destinations(patrol, 30), vec2(0, 0), AIPatrolTask::zone_box)) << "the flag home";

    ZoneControlGameType* const mode = modeAs<ZoneControlGameType>();
    Ship* const mate = addShip(server, 0, vec2(0, 0));
    mode->getFlag()->mountToShip(mate);
    bot->setActualPos(vec2(600, 0), true);
    EXPECT_TRUE(allWithin(destinations(patrol, 30), vec2(1450, 0), AIPatrolTask::zone_box)) << "the nearer zone";
    mode->getZones()[1]->setTeam(0);
    EXPECT_TRUE(allWithin(destinations(patrol, 30), vec2(-1450, 0), AIPatrolTask::zone_box))
        << "the nearest zone not yet owned";
    mode->getZones()[0]->setTeam(0);
    EXPECT_TRUE(allWithin(destinations(patrol, 30), vec2(0, 0), AIPatrolTask::zone_box))
        << "every zone owned: the flag home";

    Ship* const enemy = addShip(server, 1, vec2(-1000, 200));
    mode->getFlag()->dismount();
    mode->getFlag()->mountToShip(enemy);
    EXPECT_TRUE(allWithin(destinations(patrol, 30), vec2(-1000, 200), AIPatrolTask::zone_box)) << "the carrier";

    enemy->setActualPos(vec2(9000, 9000), true);
    const vec2 last = patrol.getGoalPosition();
    patrol.init();
    vec2 goal;
    EXPECT_FALSE(patrol.process(goal)) << "no node near the carrier";
    EXPECT_FALSE(patrol.getTaskPath().working());
    EXPECT_EQ(patrol.getGoalPosition(), last) << "nothing planned";
}

TEST_F(ShipTasks, AZoneControlPatrolWithoutTheFlagRoamsTheLevel)
{
    start(zones_without_flag);
    AIPatrolTask& patrol = task<AIPatrolTask>();
    const std::vector<vec2> found = destinations(patrol, 40);
    for(const vec2& point : found)
        EXPECT_NE(nodeAt(point), nullptr);
    EXPECT_FALSE(allWithin(found, vec2(0, 0), AIPatrolTask::zone_box));
}

// ---- The tasks together -------------------------------------------------------------------

// A zone-control bot roams (80) rather than fight (at most 60), chases only
// a flag carrier (200), and still fetches a repair item when it needs one
// (89, 99); a voice request (190) beats all but the carrier.
TEST_F(ShipTasks, AZoneControlBotsTasksInOrder)
{
    start(zones);
    gameType()->registerGameTasks(bot);
    const auto best = [&] {
        bot->collectFrameData();
        return ranked()[0];
    };
    EXPECT_EQ(best(), "Patrol");
    Ship* const enemy = addShip(server, 1, vec2(100, 0));
    EXPECT_EQ(best(), "Patrol") << "a close fight scores 60";

    RepairItem* const item = new RepairItem(vec2(-300, 0));
    item->addToGame(server);
    setHealth(bot, 0.5f);
    EXPECT_EQ(best(), "RepairItem") << "89";
    setHealth(bot, 0.3f);
    EXPECT_EQ(best(), "RepairItem") << "99";

    Ship* const mate = addShip(server, 0, vec2(-200, 0));
    bot->setShipEscort(mate);
    EXPECT_EQ(best(), "EscortShip");

    modeAs<ZoneControlGameType>()->getFlag()->mountToShip(enemy);
    EXPECT_EQ(best(), "AttackShip!");
    EXPECT_TRUE(bot->boostRequested());
}

// Every bot gets patrol, attack and repair item, in that order; the flag
// modes add escort and repair ship, hunters the flag gathering and the
// offensive point.
TEST_F(ShipTasks, EachGameTypeGivesItsTasks)
{
    struct Case
    {
        const std::string* level;
        std::vector<std::string> names;
    };
    const std::vector<std::string> base = {"Patrol", "AttackShip!", "RepairItem"};
    const Case cases[] = {
        {&plain, base},
        {&ctf, {"Patrol", "AttackShip!", "RepairItem", "EscortShip", "RepairShip"}},
        {&zones, {"Patrol", "AttackShip!", "RepairItem", "EscortShip", "RepairShip"}},
        {&hunters, {"Patrol", "AttackShip!", "RepairItem", "GatherHunterFlags", "Game - Offensive"}},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.level->substr(0, 40));
        delete server;
        server = nullptr;
        build(*c.level);
        AIShip* const fresh = addBot(0, vec2(0, 0));
        gameType()->registerGameTasks(fresh);
        std::vector<std::string> names;
        for(AITask* task : fresh->getTasks())
        {
            names.push_back(task->getTaskString());
            EXPECT_EQ(task->getOwner(), fresh);
        }
        EXPECT_EQ(names, c.names);
    }
}

} // namespace
