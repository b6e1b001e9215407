// The bot ship's shell: construction with and without a profile, its row of
// the class table, its tick on the server, the teleport pause, the gears and
// the team task it may hold.
#include "ai/ai_task.h"
#include "tests/ai/nav_runner.h"

#include <gtest/gtest.h>

namespace
{

using namespace nav_test;

class TestTask : public AITeamPlayTask
{
public:
    TestTask() : AITeamPlayTask(0x20, 65) {}
    // Whether the task was still held when it was freed.
    ~TestTask() override { freedWhileHeld = getOwner() != nullptr; }
    void calculatePriority() override {}
    const char* getTaskString() override { return "TestTask"; }
    static inline bool freedWhileHeld = false;
};

class BotShips : public NavRunner
{
protected:
    // One bot on a one-team level, with its ship.
    AIShip* hostBot()
    {
        useBots(1);
        writeLevel("solo.txt", "GameType 10 8\nTeam Solo 1 1 0\nSpawn 0 0 0\n");
        host("solo.txt");
        runFor(100);
        AIShip* const ship = dynamic_cast<AIShip*>(shipOf(bot(0)));
        EXPECT_NE(ship, nullptr);
        return ship;
    }
};

TEST_F(BotShips, AreBuiltFromTheirProfile)
{
    AIProfile profile;
    profile.loadData(AIProfileManager::getProfileData(33));
    AIShip ship(&profile, 1, 2, vec2(30, 40));
    EXPECT_EQ(ship.getPlayerName(), profile.mName);
    EXPECT_EQ(ship.getProfile(), &profile);
    EXPECT_EQ(ship.getTeam(), 1);
    EXPECT_EQ(ship.getDefaultShipColorIndex(), 2u);
    EXPECT_EQ(ship.getActualPos(), vec2(30, 40));
    EXPECT_EQ(ship.getTeleportPauseTimer().getCurrent(), 128u + 500u);
    EXPECT_EQ(ship.getReactionTimer().getCurrent(), 128u);
    EXPECT_TRUE(ship.isTeleportPaused());
    EXPECT_TRUE(ship.isAssault());
    EXPECT_EQ(ship.getModule(0), uint32_t(ModuleBoost));
    EXPECT_EQ(ship.getModule(1), uint32_t(ModuleShield));
    EXPECT_EQ(ship.getLastTaskKind(), 1) << "an own task, so the first own task starts once";
    EXPECT_TRUE(ship.getTasks().is_empty());
    EXPECT_EQ(ship.assignedTeamTask(), nullptr);
    EXPECT_TRUE(ship.attackShips());
    EXPECT_TRUE(ship.canEscort() && ship.canRepair());

    AIShip copy;
    EXPECT_EQ(copy.getPlayerName(), indexed_string()) << "a client's copy has no profile";
    EXPECT_EQ(copy.getProfile(), nullptr);
    EXPECT_EQ(copy.getTeleportPauseTimer().getCurrent(), 0u);
}

// Clients build bot ships by the class name "AIShip", a replicated class
// below Ship that level files cannot make.
TEST_F(BotShips, TakeTheirRowOfTheClassTable)
{
    type_database::type_rep* const rep = db.find_type("AIShip");
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->type, get_global_type_record<AIShip>());
    EXPECT_EQ(rep->super, db.find_type("Ship"));
    EXPECT_EQ(rep->class_index, db.find_type("GraphPath")->class_index - 1);
    ASSERT_NE(rep->type->construct, nullptr);
    EXPECT_FALSE(netClassHasLevelFileForm("AIShip"));
    writeLevel("made.txt", "GameType 10 8\nTeam Solo 1 1 0\nSpawn 0 0 0\nAIShip 0 0\n");
    host("made.txt");
    EXPECT_TRUE(log.has("Invalid object type in level file: AIShip"));
}

// On the server tick the bot thinks and then runs its move as a client's
// move runs; during its spawn pause that is the move it already has.
TEST_F(BotShips, ThinkThenRunAsAClientsMoveOnTheServerTick)
{
    AIShip* const ship = hostBot();
    ASSERT_NE(ship, nullptr);
    Move thrust;
    thrust.right = 1.0f;
    ship->setCurrentMove(thrust);
    const vec2 before = ship->getActualPos();
    tick();
    EXPECT_TRUE(ship->isTeleportPaused());
    EXPECT_EQ(float(ship->getCurrentMove().right), 1.0f) << "kept through the pause";
    EXPECT_EQ(ship->getCurrentMove().time, tick_ms);
    EXPECT_GT(ship->getActualPos().x, before.x) << "the actual state moved on";
}

// A teleport pauses thinking for the reaction time and 200 ms.
TEST_F(BotShips, ATeleportPausesTheBot)
{
    AIShip* const ship = hostBot();
    ASSERT_NE(ship, nullptr);
    const uint32_t reaction = uint32_t(ship->getProfile()->mReactionTime);
    ship->setActualPos(vec2(10, 10), false);
    EXPECT_LT(ship->getTeleportPauseTimer().getCurrent(), reaction + 500u) << "running down since the spawn";
    EXPECT_GT(ship->getTeleportPauseTimer().getCurrent(), reaction + 200u);
    ship->setActualPos(vec2(20, 10), true);
    EXPECT_TRUE(ship->isTeleportPaused());
    EXPECT_EQ(ship->getTeleportPauseTimer().getCurrent(), reaction + 200u);
}

TEST_F(BotShips, GearsFitTheirModules)
{
    struct Case
    {
        const char* name;
        void (AIShip::*fit)();
        ShipModule slot0;
        uint8_t gear;
    };
    const Case cases[] = {
        {"medic", &AIShip::setMedicGear, ModuleRepair, MedicGear},
        {"capper", &AIShip::setFlagRunGear, ModuleCloak, CapperGear},
        {"assault", &AIShip::setAssaultGear, ModuleBoost, AssaultGear},
    };
    AIShip* const ship = hostBot();
    ASSERT_NE(ship, nullptr);
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        (ship->*c.fit)();
        EXPECT_EQ(ship->getGear(), c.gear);
        EXPECT_EQ(ship->isMedic(), c.gear == MedicGear);
        EXPECT_EQ(ship->isCapper(), c.gear == CapperGear);
        EXPECT_EQ(ship->isAssault(), c.gear == AssaultGear);
        EXPECT_EQ(ship->getModule(0), uint32_t(c.slot0));
        EXPECT_EQ(ship->getModule(1), uint32_t(ModuleShield)) << "the shield in every gear";
    }
}

// A held team task is dropped with the attack and repair requests, and
// remembered as the last task; the ship's end gives it up and leaves the
// bot system's list.
TEST_F(BotShips, HoldAndDropTheirTeamTask)
{
    AIShip* const ship = hostBot();
    ASSERT_NE(ship, nullptr);
    AITaskManager* const manager = gameType()->getAITaskManager(0);
    ASSERT_NE(manager, nullptr);
    TestTask* const task = new TestTask();
    manager->addTask(task);
    ship->receiveTeamAssignment(task);
    EXPECT_EQ(ship->assignedTeamTask(), task);
    EXPECT_EQ(task->getOwner(), ship);
    ship->attack(true);
    ship->repair(true);
    ship->removeTeamAssignment();
    EXPECT_EQ(ship->assignedTeamTask(), nullptr);
    EXPECT_EQ(ship->getLastTask(), task);
    EXPECT_EQ(task->getOwner(), ship) << "the manager clears the task's side";
    task->setOwner(nullptr);

    ship->receiveTeamAssignment(task);
    ASSERT_EQ(bots.getShips().size(), 1u);
    killBy(bot(0), nullptr);
    runFor(1600);
    EXPECT_EQ(task->getOwner(), nullptr) << "the freed ship gave its task up";
    ASSERT_EQ(bots.getShips().size(), 1u);
    EXPECT_NE(bots.getShips()[0], ship);

    // Without a game type the bot only drops what it holds.
    AIShip loose;
    TestTask held;
    loose.receiveTeamAssignment(&held);
    loose.cantCompleteAssignment();
    EXPECT_EQ(loose.assignedTeamTask(), nullptr);
    EXPECT_EQ(held.getOwner(), &loose);
    held.setOwner(nullptr);

    AIShip owner;
    TestTask* const own = new TestTask();
    owner.addTask(own);
    EXPECT_EQ(own->getOwner(), &owner);
    EXPECT_EQ(owner.getTasks().size(), 1u);
}

// At a level's end, and when the server goes, the bot ships are freed before
// the game type: each gives its task back to a manager that still exists.
TEST_F(BotShips, TheirTaskManagersOutliveThemAtTheLevelsEnd)
{
    for(const bool shutDown : {false, true})
    {
        SCOPED_TRACE(shutDown ? "server freed" : "next level");
        AIShip* const ship = hostBot();
        ASSERT_NE(ship, nullptr);
        TestTask* const task = new TestTask();
        gameType()->getAITaskManager(0)->addTask(task);
        ship->receiveTeamAssignment(task);
        TestTask::freedWhileHeld = true;
        if(shutDown)
        {
            delete server;
            server = nullptr;
        }
        else
            server->cycleLevel(0);
        EXPECT_FALSE(TestTask::freedWhileHeld);
        delete server;
        server = nullptr;
    }
}

} // namespace
