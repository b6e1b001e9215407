// What each connection sees and is sent: the game type first, then the
// walls and the clock, then the world around the client's ship; the scope
// rectangle with and without the sensor; the commander map; items of
// interest; voice orders; loadout zones.
#include "game/pickup_item.h"
#include "game/projectile.h"
#include "tests/modes/match_runner.h"

using namespace match_test;

namespace
{

// Each level coordinate reaches the client multiplied by 256, so Void 5 5 arrives as 1280 and
// BarrierMaker's -10 as -2560, while BarrierMaker's first number is passed through unchanged as
// the last argument of rpc_s2cAddBarriers.
const char* const walled = "GameType 10 8\n"
                           "Team Blue 0 0 1\n"
                           "Team Red 1 0 0\n"
                           "Spawn 0 0 0\n"
                           "Spawn 1 0 0\n"
                           "Void 0 0 1 0 1 1 0\n"
                           "Void 5 5 6 5 6 6 5 5\n"
                           "BarrierMaker 40 -10 -10 10 -10\n"
                           "BarrierMaker 20 -10 10 10 10\n";

// With no Void or BarrierMaker lines, a client on this level is sent only the clock and the
// game-over state among the level's first messages.
const char* const open_teams = "GameType 10 8\n"
                               "Team Blue 0 0 1\n"
                               "Team Red 1 0 0\n"
                               "Spawn 0 0 0\n"
                               "Spawn 1 0 0\n";

class Scope : public MatchRunner
{
public:
    void hostLevel(const char* text)
    {
        // The level is written to disk before host reads it back by name.
        writeLevel("level.txt", text);
        host("level.txt");
    }
    RepairItem* itemAt(const vec2& position)
    {
        // The item is added to the server's game and the pointer is kept so the tests can ask
        // inScope about it afterwards.
        RepairItem* const item = new(__FILE__, __LINE__) RepairItem(position);
        item->addToGame(server);
        return item;
    }
    // A joined client whose ship stands at position, with replication
    // running and the level's first messages done.
    MatchClient* playerAt(const char* name, int32_t team, const vec2& position)
    {
        MatchClient* const client = join(name, team);
        // The 100 ms let the join settle and give the client a ship before it is moved.
        runFor(100);
        client->ship()->setActualPos(position, false);
        // One main-loop idle lets the new position take effect before startReplication and any
        // later scope pass.
        client->ship()->idle(ServerIdleMainLoop);
        startReplication(client);
        return client;
    }
    static void switchSensorOn(Ship* ship)
    {
        // Module slot 0 holds the sensor, so pressing module0 in a 10 ms move and idling as client
        // control switches it on; the ASSERT only leaves this helper, not the calling test.
        ship->setLoadout(ModuleSensor, ModuleShield, 0, 1, 2);
        Move move;
        move.module0 = true;
        move.time = 10;
        ship->setCurrentMove(move);
        ship->idle(ServerIdleControlFromClient);
        ASSERT_TRUE(ship->isSensorActive());
    }
};

// The clock comes before the walls: a client shows it while they arrive.
TEST_F(Scope, TheGameTypeComesFirstThenItsMessagesThenTheWorldOnceTheClientIsReady)
{
    hostLevel(walled);
    MatchClient* const ace = join("Ace");
    runFor(100);
    RepairItem* const nearby = itemAt(ace->ship()->getActualPos() + vec2(100, 0));
    // The client reports itself ready for the replicating sequence it currently holds; before
    // this, nothing is scoped to it.
    ace->rpc_ready_for_normal_replicants(ace->get_replicating_sequence());
    scope(ace);
    EXPECT_TRUE(inScope(ace, gameType()));
    // At this stage the game type is the only object in scope, even with the item 100 units from
    // the ship.
    EXPECT_FALSE(inScope(ace, ace->ship())) << "nothing else before the client holds the game type";

    // forget drops what was received so far, so the comparison covers this one packet only.
    ace->forget();
    deliverPacket(ace);
    // 599900 fits the 10 on the GameType line read as minutes, 600000 ms, less the 100 ms of
    // runFor. The trailing sequence number 1 is the one the client has to echo back.
    EXPECT_EQ(ace->received(), (std::vector<std::string>{
                                   "rpc_s2cAddVoid([])",
                                   "rpc_s2cSetTimeRemaining(599900)",
                                   "rpc_s2cAddVoid([0, 0, 256, 0, 256, 256, 0])",
                                   "rpc_s2cAddVoid([1280, 1280, 1536, 1280, 1536, 1536, 1280, 1280])",
                                   "rpc_s2cAddBarriers([-2560, -2560, 2560, -2560], 40)",
                                   "rpc_s2cAddBarriers([-2560, 2560, 2560, 2560], 20)",
                                   "rpc_s2cSetTimeRemaining(599900)",
                                   "rpc_s2cSetGameOver(false)",
                                   "rpc_s2cSyncMessagesComplete(1)",
                               }));
    scope(ace);
    EXPECT_FALSE(inScope(ace, ace->ship())) << "the client has not finished the level's first messages";

    // Sequence 0 does not match the 1 that was sent, so the ship stays out of scope.
    ace->rpc_c2sSyncMessagesComplete(0);
    scope(ace);
    EXPECT_FALSE(inScope(ace, ace->ship())) << "an answer for another sequence counts for nothing";
    ace->rpc_c2sSyncMessagesComplete(1);
    scope(ace);
    // Only after the matching answer does the world around the ship come into scope, the item
    // included.
    EXPECT_TRUE(inScope(ace, ace->ship()));
    EXPECT_TRUE(inScope(ace, nearby));
}

TEST_F(Scope, AClientJoiningDuringGameOverIsToldAtOnce)
{
    hostLevel(open_teams);
    // The game ends before anyone joins, so the late client's first messages have to carry the
    // true state.
    gameType()->gameOverManGameOver();
    MatchClient* const late = join("Late");
    late->rpc_ready_for_normal_replicants(late->get_replicating_sequence());
    late->forget();
    deliverPacket(late);
    // Only the game-over calls are compared, so the walls and the clock in the same packet do not
    // matter here.
    EXPECT_EQ(late->received("rpc_s2cSetGameOver"), std::vector<std::string>{"rpc_s2cSetGameOver(true)"});
}

TEST_F(Scope, TheScopeRectangleAroundTheShipGrowsWithTheSensor)
{
    hostLevel(open_teams);
    MatchClient* const ace = playerAt("Ace", 0, vec2(0, 0));
    // A repair item reaches 20 units around its place.
    RepairItem* const near_x = itemAt(vec2(760, 0));
    RepairItem* const far_x = itemAt(vec2(780, 0));
    RepairItem* const near_y = itemAt(vec2(0, -610));
    RepairItem* const far_y = itemAt(vec2(0, -630));
    // With the sensor, sensor_x (reaching to 1200) is in and sensor_far_x (from 1220) is out.
    // sensor_y shows the half-height is at least 940.
    RepairItem* const sensor_x = itemAt(vec2(1220, 0));
    RepairItem* const sensor_far_x = itemAt(vec2(1240, 0));
    RepairItem* const sensor_y = itemAt(vec2(0, 960));
    scope(ace);
    EXPECT_TRUE(inScope(ace, near_x));
    EXPECT_FALSE(inScope(ace, far_x));
    EXPECT_TRUE(inScope(ace, near_y));
    EXPECT_FALSE(inScope(ace, far_y));
    EXPECT_FALSE(inScope(ace, sensor_x));
    switchSensorOn(ace->ship());
    // switchSensorOn idles the ship with a 10 ms move, which can shift it, so it is put back at
    // the origin before the rectangle is checked.
    ace->ship()->setActualPos(vec2(0, 0), false);
    scope(ace);
    EXPECT_TRUE(inScope(ace, sensor_x));
    EXPECT_FALSE(inScope(ace, sensor_far_x));
    EXPECT_TRUE(inScope(ace, sensor_y));
    EXPECT_TRUE(inScope(ace, far_y));
}

TEST_F(Scope, TheCommanderMapShowsTeammatesSurroundingsAsTheMapDoes)
{
    hostLevel(open_teams);
    MatchClient* const ace = playerAt("Ace", 0, vec2(0, 0));
    // Mate sits 5000 units away, far outside Ace's rectangle, and the enemy sits 300 units beyond
    // Mate.
    MatchClient* const mate = playerAt("Mate", 0, vec2(5000, 0));
    MatchClient* const enemy = playerAt("Enemy", 1, vec2(5300, 0));
    // A shot is not drawn on the map.
    Projectile* const nearMate = new(__FILE__, __LINE__) Projectile(ProjectilePhaser, vec2(5100, 0));
    nearMate->addToGame(server);
    RepairItem* const nearAce = itemAt(vec2(100, 0));
    scope(ace);
    EXPECT_FALSE(inScope(ace, mate->ship()));
    // While the commander map is requested, ships anywhere come into scope, but other objects only
    // inside Ace's own rectangle.
    ace->rpc_c2sRequestCommanderMap();
    scope(ace);
    EXPECT_TRUE(inScope(ace, mate->ship()));
    EXPECT_TRUE(inScope(ace, enemy->ship())) << "ships are on the map";
    EXPECT_FALSE(inScope(ace, nearMate)) << "a shot is not";
    EXPECT_TRUE(inScope(ace, nearAce)) << "everything around the client's own ship";
    ace->rpc_c2sReleaseCommanderMap();
    scope(ace);
    // Releasing the map takes the distant ships out of scope again.
    EXPECT_FALSE(inScope(ace, enemy->ship()));
}

TEST_F(Scope, ItemsOfInterestAreSpottedByTeamAndSeenByTheWholeTeam)
{
    hostLevel(open_teams);
    MatchClient* const spotter = playerAt("Spotter", 0, vec2(0, 0));
    // Mate and Enemy are 20000 units away, so anything they see here comes from their team, not
    // from their own ships.
    MatchClient* const mate = playerAt("Mate", 0, vec2(20000, 0));
    MatchClient* const enemy = playerAt("Enemy", 1, vec2(-20000, 0));
    struct Case
    {
        vec2 item;
        bool sensor;
        uint32_t mask;
    };
    // Without the sensor, (599, 449) is spotted but (600, 0) and (0, 450) are not, so the spotting
    // area is strictly inside 600 by 450 around the ship. With the sensor the bounds become 1060
    // by 795. A mask of 1 is the bit for team 0.
    const Case cases[] = {
        {vec2(599, 449), false, 1},   {vec2(600, 0), false, 0},    {vec2(0, 450), false, 0},
        {vec2(1059, 794), true, 1},   {vec2(1060, 0), true, 0},    {vec2(-599, -449), false, 1},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.item.x << ", " << c.item.y << (c.sensor ? " sensor" : ""));
        RepairItem* const item = itemAt(c.item);
        gameType()->addItemOfInterest(item);
        if(c.sensor)
            switchSensorOn(spotter->ship());
        // The ship is reset after a possible sensor switch, then idled and ticked so the game type
        // recomputes each item's team mask.
        spotter->ship()->setActualPos(vec2(0, 0), false);
        spotter->ship()->idle(ServerIdleMainLoop);
        tick();
        EXPECT_EQ(gameType()->getItemsOfInterest().last().teamMask, c.mask);
        scope(mate);
        scope(enemy);
        EXPECT_EQ(inScope(mate, item), c.mask != 0) << "the whole team sees what one ship spots";
        EXPECT_FALSE(inScope(enemy, item));
        // Each case's item is deleted so it does not add to the next case; its entry stays in the
        // list.
        item->deleteObject();
    }
    tick();
    // Entry 0 is the first case's item, which has been deleted by now.
    EXPECT_EQ(gameType()->getItemsOfInterest()[0].teamMask, 0u) << "a freed item counts for no team";

    RepairItem* const carried = itemAt(vec2(20, 0));
    gameType()->addItemOfInterest(carried);
    // The item is mounted on the enemy, which then flies to 100 units from the spotter, inside the
    // spotting area.
    carried->mountToShip(enemy->ship());
    enemy->ship()->setActualPos(vec2(100, 0), false);
    enemy->ship()->idle(ServerIdleMainLoop);
    tick();
    scope(mate);
    EXPECT_TRUE(inScope(mate, carried));
    // Mate, 20000 units off, sees the enemy ship only because it carries a spotted item.
    EXPECT_TRUE(inScope(mate, enemy->ship())) << "a spotted item's carrier is seen with it";
}

// ---- Voice orders ------------------------------------------------------------------------------

// An objective mode as far as voice orders go.
class ObjectiveGameType : public GameType
{
public:
    // The CTF mask makes the base game type handle voice orders as it does in an objective mode.
    ObjectiveGameType() { mGameTypeMask = CTFGameTypeMask; }
    // The task managers its level's Team lines would have made.
    void addTaskManagers(int32_t teams)
    {
        // Each team index from 0 to teams - 1 gets its own task manager from the bot services, in
        // team order.
        for(int32_t team = 0; team < teams; team++)
            mBotTaskManagers.push_back(gameServices().bots->makeTaskManager(team));
    }
};

TEST_F(Scope, VoiceOrders)
{
    struct Case
    {
        uint32_t command;
        bool teamMarker;
        bool seenByAll;
        std::vector<std::string> botsAsked;
    };
    // Per command: whether teammates get a waypoint at the caller's spot, whether the caller
    // enters the server's scope-always list, and which bot requests are made. Commands 1 and 55 do
    // none of these.
    const Case cases[] = {
        {10, true, false, {}},
        {14, true, false, {}},
        {22, true, false, {"repairables 0"}},
        {32, true, false, {}},
        {49, true, false, {"repairables 0"}},
        {30, false, true, {"escort Caller"}},
        {50, false, true, {}},
        {1, false, false, {}},
        {55, false, false, {}},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        // Each case hosts a fresh server, so bots are switched on again before hosting.
        useBots();
        hostLevel(open_teams);
        ObjectiveGameType* const mode = new(__FILE__, __LINE__) ObjectiveGameType();
        mode->addToGame(server);
        mode->addTaskManagers(2);
        MatchClient* const caller = join("Caller", 0);
        MatchClient* const mate = join("Mate", 0);
        MatchClient* const enemy = join("Enemy", 1);
        runFor(100);
        // The caller is moved after runFor so the waypoint carries exactly (300, 200).
        caller->ship()->setActualPos(vec2(300, 200), false);
        mate->forget();
        enemy->forget();
        bots.asked.clear();
        mode->processVOCommand(caller, c.command);
        EXPECT_EQ(mate->received("rpc_s2cAddVOStaticWaypoint"),
                  c.teamMarker ? std::vector<std::string>{"rpc_s2cAddVOStaticWaypoint(300, 200, " +
                                                          std::to_string(c.command) + ")"}
                               : std::vector<std::string>{});
        // Waypoints go to the caller's team only.
        EXPECT_TRUE(enemy->received("rpc_s2cAddVOStaticWaypoint").empty());
        EXPECT_EQ(server->getScopeAlwaysList().size(), c.seenByAll ? 1u : 0u);
        EXPECT_EQ(bots.asked, c.botsAsked);
        // Clients are cleared before the server is deleted so none is left holding a destroyed
        // game.
        clients.clear();
        delete server;
        server = nullptr;
    }
}

TEST_F(Scope, VoiceOrdersAreIgnoredInThePlainMatchAndInHunters)
{
    hostLevel(open_teams);
    MatchClient* const caller = join("Caller", 0);
    MatchClient* const mate = join("Mate", 0);
    runFor(100);
    mate->forget();
    // In the ObjectiveGameType cases, 32 sends a waypoint and 30 adds to the scope-always list; in
    // the plain match neither happens.
    gameType()->processVOCommand(caller, 32);
    gameType()->processVOCommand(caller, 30);
    EXPECT_TRUE(mate->received().empty());
    EXPECT_TRUE(server->getScopeAlwaysList().is_empty());
}

TEST_F(Scope, RepeatedCallsForHelpListTheShipOnceAndADamagedShipCallsARepairer)
{
    useBots();
    hostLevel(open_teams);
    ObjectiveGameType* const mode = new(__FILE__, __LINE__) ObjectiveGameType();
    mode->addToGame(server);
    MatchClient* const caller = join("Caller", 0);
    runFor(100);
    // Fifty calls still leave a single entry, so a ship already listed is not added again.
    for(int i = 0; i < 50; i++)
        mode->processVOCommand(caller, 30);
    EXPECT_EQ(server->getScopeAlwaysList().size(), 1u);
    bots.asked.clear();
    // Flying for 2000 ms takes the ship past spawn protection, so the hit below takes effect.
    fly(caller, 2000);
    DamageInfo hit{};
    hit.damageAmount = 0.25f;
    caller->ship()->damageObject(&hit);
    ASSERT_LT(caller->ship()->getHealth(), 1.0f);
    // In the VoiceOrders table, 50 asks no bot on an undamaged ship; here, with the ship damaged,
    // it asks for a repairer.
    mode->processVOCommand(caller, 50);
    EXPECT_EQ(bots.asked, std::vector<std::string>{"repairer Caller"});
}

// ---- Loadout zones -----------------------------------------------------------------------------

TEST_F(Scope, ALoadoutIsAppliedOnlyToAClientALoadoutZoneTracks)
{
    hostLevel(open_teams);
    MatchClient* const tracked = join("Tracked", 0);
    MatchClient* const untracked = join("Untracked", 0);
    runFor(100);
    // The game type receives only the zone's address, which is enough to track the ship against
    // it.
    GameObject zone;
    array<uint32_t> loadout;
    // Five values: two modules followed by three weapons.
    for(uint32_t value : {uint32_t(ModuleSensor), uint32_t(ModuleCloak), 1u, 2u, 3u})
        loadout.push_back(value);
    untracked->rpc_c2sRequestLoadout(loadout);
    // The request is refused because no loadout zone tracks this client, so module 0 keeps
    // ModuleBoost.
    EXPECT_EQ(untracked->ship()->getModule(0), uint32_t(ModuleBoost)) << "not in a loadout zone";

    tracked->forget();
    gameType()->shipTouchLoadoutZone(tracked->ship(), &zone);
    // The second touch by the same ship with the same zone sends no second menu.
    gameType()->shipTouchLoadoutZone(tracked->ship(), &zone);
    EXPECT_EQ(tracked->received(), std::vector<std::string>{"rpc_s2cEnterLoadoutMenu()"}) << "the menu opens once";
    tracked->rpc_c2sRequestLoadout(loadout);
    EXPECT_EQ(tracked->ship()->getModule(0), uint32_t(ModuleSensor));
    EXPECT_EQ(tracked->ship()->getWeapon(2), 3u);

    array<uint32_t> shortLoadout;
    shortLoadout.push_back(ModuleShield);
    tracked->rpc_c2sRequestLoadout(shortLoadout);
    // A one-value request changes nothing, even for a tracked client.
    EXPECT_EQ(tracked->ship()->getModule(0), uint32_t(ModuleSensor)) << "five values or nothing";
}

TEST_F(Scope, ALoadoutZoneRepairsTheShipInside)
{
    hostLevel(open_teams);
    MatchClient* const pilot = join("Pilot", 0);
    runFor(100);
    fly(pilot, 2000); // past spawn protection
    DamageInfo hit{};
    hit.damageAmount = 0.5f;
    pilot->ship()->damageObject(&hit);
    const float before = pilot->ship()->getHealth();
    Move move;
    // The repair runs over the current move's time, 1000 ms, so 0.08 per second adds 0.08; the
    // tolerance is 1/63.
    move.time = 1000;
    pilot->ship()->setCurrentMove(move);
    GameObject zone;
    gameType()->shipTouchLoadoutZone(pilot->ship(), &zone);
    EXPECT_NEAR(pilot->ship()->getHealth(), before + 0.08f, 1.0f / 63) << "0.08 per second";
}

} // namespace
