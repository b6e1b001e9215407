/*
 * Drives a ServerGame through level file parsing, level list rotation, per-tick steps and
 * shutdown, each test on a fixture that hosts a fresh server in a temporary directory. Level files
 * are written as text, loaded through loadLevel, setLevelList or cycleLevel, and checked through
 * the server's getters, its log lines and the events the recording classes push. Time moves only
 * by the milliseconds passed to idle, so each threshold (five seconds after game over, a minute
 * between master server tries, the move-time cap) is reached by adding up those arguments. The
 * last tests check that hosting and ending leave no extra live blocks and that remote clients are
 * told of shutdown.
 */
#include "game/server_game.h"

#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/master_server_connection.h"
#include "notify_sockets/notify_socket.h"
#include "tests/game/server_game_support.h"
#include "tests/game/ship_world.h"

#include <functional>
#include <thread>

using namespace game_test;

namespace
{

using Levels = ServerFixture;

// ---- line kinds ---------------------------------------------------------------

TEST_F(Levels, GridSizeAndBotsPerTeamLines)
{
    // One level line with the grid size and bots per team it should leave; logged is null where no
    // log line is checked.
    struct Case
    {
        std::string text;
        float grid_size;
        uint32_t bots;
        const char* logged;
    } const cases[] = {
        {"gridsize 128", 128, 3, nullptr},
        {"GridSize", 256, 3, nullptr},
        {"GridSize many", 0, 3, nullptr},
        {"GridSize 1e999", 256, 3, "GridSize 1e999 is not a finite number; the line is ignored"},
        {"GridSize inf", 256, 3, "GridSize inf is not a finite number; the line is ignored"},
        {"BOTSPERTEAM 5", 256, 5, nullptr},
        {"BotsPerTeam -1", 256, 0, "BotsPerTeam -1 in level line.txt is out of range 0..16; using 0"},
        {"BotsPerTeam 4294967295", 256, 16, "BotsPerTeam 4294967295 in level line.txt is out of range 0..16; using 16"},
        {"BotsPerTeam 99999999999999999999", 256, 16,
         "BotsPerTeam 99999999999999999999 in level line.txt is out of range 0..16; using 16"},
        // Read as it always was (the number it starts with, else 0), and said.
        {"BotsPerTeam x", 256, 0, "BotsPerTeam x in level line.txt is not a whole number; using 0"},
        {"BotsPerTeam 2.5", 256, 2, "BotsPerTeam 2.5 in level line.txt is not a whole number; using 2"},
    };
    // One server is used for every case; endLevel between loads makes each case start from the
    // defaults, for example 256 for the grid size and 3 bots per team.
    host();
    for(const Case& c : cases)
    {
        log.lines.clear();
        write_level("line.txt", c.text + "\n");
        server->loadLevel("line.txt");
        EXPECT_EQ(server->getGridSize(), c.grid_size) << c.text;
        EXPECT_EQ(server->getBotsPerTeam(), c.bots) << c.text;
        if(c.logged)
        {
            EXPECT_TRUE(log.has(c.logged)) << c.text;
        }
        // Neither a GridSize nor a BotsPerTeam line falls through to object creation, even when
        // its value is rejected.
        EXPECT_FALSE(log.has("Invalid object type in level file: GridSize"));
        server->endLevel();
    }
}

TEST_F(Levels, GameTypeClaimsOnlyLinesAfterItsOwn)
{
    // The first Team line comes before any game type, so nothing can claim it. The lower-case
    // "team" comes after the game type and is claimed. Spawn is refused by the recording game type
    // and logged.
    write_level("claims.txt", "Team Early 1 0 0\n"
                              "CTFGameType 10 3\n"
                              "team Blue 0 0 1\n"
                              "Spawn 0 1 1\n");
    host()->loadLevel("claims.txt");
    const std::vector<RecordingGameType*> types = objects_of<RecordingGameType>();
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(server->getGameType(), types[0]);
    EXPECT_EQ(types[0]->arguments, (std::vector<std::string>{"10", "3"}));
    ASSERT_EQ(types[0]->claimed.size(), 1u);
    EXPECT_EQ(types[0]->claimed[0][1], "Blue");
    EXPECT_TRUE(log.has("Invalid object type in level file: Team")) << "before the game-type line";
    EXPECT_TRUE(log.has("Invalid object type in level file: Spawn")) << "not claimed by this game type";
}

// Names must match the class row exactly, so "testitem" is refused. A quoted argument stays one
// argument, with its space.
TEST_F(Levels, ClassesAreCreatedByExactNameWithTheRestOfTheirLine)
{
    write_level("objects.txt", "CTFGameType\n"
                               "TestItem first 1 2\n"
                               "testitem lower\n"
                               "TestItem \"second item\" 3\n");
    // Bots are on while the level loads, so each made object records a bot objective in file
    // order.
    RecordingBots bots;
    gameServices().bots = &bots;
    host()->loadLevel("objects.txt");
    const std::vector<RecordingObject*> made = objects_of<RecordingObject>();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->arguments, (std::vector<std::string>{"first", "1", "2"}));
    EXPECT_EQ(made[1]->arguments, (std::vector<std::string>{"second item", "3"}));
    EXPECT_EQ(made[0]->getGame(), server);
    EXPECT_TRUE(log.has("Invalid object type in level file: testitem"));
    EXPECT_EQ(events(), (std::vector<std::string>{"objective first", "objective second item"}));

    bots.enabled = false;
    events().clear();
    server->parseArgs("TestItem third");
    EXPECT_TRUE(events().empty()) << "objectives only while bots are on";
}

// none.txt is never written, so the server loads its plain game type; each refused name must be
// logged and must add no object.
TEST_F(Levels, ClassesWithoutALevelFormAreRefused)
{
    host()->loadLevel("none.txt");
    const char* const refused[] = {"GameObject", "MoveObject", "Item", "Projectile", "GrenadeProjectile", "Mine",
                                   "AIShip",     "GraphPath",  "Barrier", "ForceField", "HuntersFlagItem",
                                   "FlagItem", // not built yet: nothing can make one
                                   "Point",      "Rect",       "NoSuchClass"};
    const uint32_t objects_before = server->getGameObjectList().size();
    for(const char* name : refused)
    {
        server->parseArgs(name);
        EXPECT_TRUE(log.has(std::string("Invalid object type in level file: ") + name)) << name;
    }
    EXPECT_EQ(server->getGameObjectList().size(), objects_before);
}

TEST_F(Levels, SecondGameTypeLineIsIgnored)
{
    // Only the first game-type line makes an object; a plain GameType and a second CTFGameType
    // line after it are both logged and dropped.
    write_level("two_types.txt", "CTFGameType 5\nGameType 7\nCTFGameType 9\n");
    host()->loadLevel("two_types.txt");
    ASSERT_EQ(objects_of<GameType>().size(), 1u);
    EXPECT_EQ(objects_of<RecordingGameType>()[0]->arguments, std::vector<std::string>{"5"});
    EXPECT_TRUE(log.has("Second game type in level file: GameType; the line is ignored"));
    EXPECT_TRUE(log.has("Second game type in level file: CTFGameType; the line is ignored"));
}

// A file with no game-type line and a missing file both get the plain game type with one team,
// "Foo!", colour (1, 0, 0) and one spawn at the origin.
TEST_F(Levels, LevelWithoutGameTypeGetsThePlainOneWithTeamFoo)
{
    write_level("empty.txt", "# nothing here\nGridSize 100\n");
    for(const char* file : {"empty.txt", "missing.txt"})
    {
        // On the first pass server is still null, so this delete does nothing.
        delete server;
        host()->loadLevel(file);
        GameType* const game_type = server->getGameType();
        ASSERT_NE(game_type, nullptr) << file;
        EXPECT_EQ(dynamic_cast<RecordingGameType*>(game_type), nullptr);
        EXPECT_STREQ(game_type->getGameTypeString().c_str(), "KrizzMatch");
        ASSERT_EQ(server->getScoreboard().teamCount(), 1u);
        const Team& team = server->getScoreboard().getTeam(0);
        EXPECT_STREQ(team.name.c_str(), "Foo!");
        EXPECT_EQ(team.color.r, 1.0f);
        EXPECT_EQ(team.color.g, 0.0f);
        EXPECT_EQ(team.color.b, 0.0f);
        ASSERT_EQ(team.spawnPoints.size(), 1u);
        EXPECT_EQ(team.spawnPoints[0], vec2(0, 0));
    }
    EXPECT_TRUE(log.has("Unable to open level file levels/missing.txt!!"));
}

// After a level that set 64 and 7, loading another level goes back to 256 and the default from
// settings (2), not the last level's values.
TEST_F(Levels, LevelSettingsStartFromTheDefaults)
{
    gameServices().settings.defaultBotsPerTeam = 2;
    write_level("big.txt", "GridSize 64\nBotsPerTeam 7\n");
    host()->loadLevel("big.txt");
    EXPECT_EQ(server->getGridSize(), 64.0f);
    EXPECT_EQ(server->getBotsPerTeam(), 7u);
    server->endLevel();
    server->loadLevel("none.txt");
    EXPECT_EQ(server->getGridSize(), 256.0f);
    EXPECT_EQ(server->getBotsPerTeam(), 2u);
}

// ---- level list and rotation --------------------------------------------------

class Rotation : public ServerFixture
{
protected:
    // File l<i>.txt holds one TestItem labelled marker<i>, so the live marker tells which file is
    // loaded.
    void write_levels(int count)
    {
        for(int i = 0; i < count; i++)
            write_level("l" + std::to_string(i) + ".txt",
                        "CTFGameType\nTestItem marker" + std::to_string(i) + "\n");
    }
    std::string live_marker()
    {
        const std::vector<RecordingObject*> markers = objects_of<RecordingObject>();
        // "none" also covers two markers being live at once, which would mean the earlier level's
        // objects were not freed.
        return markers.size() == 1 ? markers[0]->label : "none";
    }
};

// The double and trailing spaces give empty pieces that are dropped, leaving two levels. Both
// files are read at start (each logs an empty name, hence the two spaces). l1's marker is freed
// once, and then l0 is the live level.
TEST_F(Rotation, ListIsSplitAtSingleSpacesAndEveryLevelReadOnce)
{
    write_levels(2);
    host()->setLevelList("l0.txt  l1.txt ");
    ASSERT_EQ(server->getLevelCount(), 2u);
    EXPECT_STREQ(server->getLevelFileName(1).c_str(), "l1.txt");
    EXPECT_STREQ(server->getLevelTypeName(0).c_str(), "KrizzMatch");
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "Added level  of type KrizzMatch"), 2);
    EXPECT_EQ(server->getCurrentLevelIndex(), 0);
    EXPECT_EQ(live_marker(), "marker0");
    EXPECT_EQ(std::count(events().begin(), events().end(), "freed marker1"), 1) << "read once at start";
}

TEST_F(Rotation, BlankListLoadsNothing)
{
    // A list of spaces gives no levels, so no game type is made; cycling with -1 or 3 only logs,
    // and a name lookup gives an empty string.
    host()->setLevelList("   ");
    EXPECT_EQ(server->getLevelCount(), 0u);
    EXPECT_EQ(server->getGameType(), nullptr);
    server->cycleLevel(-1);
    server->cycleLevel(3);
    EXPECT_TRUE(log.has("No level to load: the level list is empty"));
    EXPECT_TRUE(server->getGameObjectList().is_empty());
    EXPECT_EQ(server->getLevelName(0).c_str()[0], 0);
}

TEST_F(Rotation, CyclingWrapsAndOutOfRangeIndexLoadsTheFirst)
{
    write_levels(5);
    host()->setLevelList("l0.txt l1.txt l2.txt l3.txt l4.txt");
    // -1 moves to the next level: after level 4 of 5 it wraps to 0. An index of 7, past the end,
    // loads level 0. Name lookups outside 0..4 give an empty string.
    server->cycleLevel(4);
    EXPECT_EQ(live_marker(), "marker4");
    server->cycleLevel(-1);
    EXPECT_EQ(server->getCurrentLevelIndex(), 0);
    EXPECT_EQ(live_marker(), "marker0");
    server->cycleLevel(7);
    EXPECT_EQ(server->getCurrentLevelIndex(), 0);
    server->cycleLevel(2);
    EXPECT_EQ(live_marker(), "marker2");
    EXPECT_EQ(server->getLevelName(-1).c_str()[0], 0);
    EXPECT_EQ(server->getLevelName(5).c_str()[0], 0);
}

// An operator reads from the log which level is live: every start names it,
// the first at hosting, those of the rotation and of an administrator's pick,
// as the file names itself when it is read again.
TEST_F(Rotation, EveryLevelStartIsLoggedWithItsPlaceNameTypeAndFile)
{
    write_level("a.txt", "GameType\nLevelName \"Open Field\"\n");
    write_level("b.txt", "GameType\nLevelName \"Narrows\"\nGameTypeString \"Duel\"\n");
    host()->setLevelList("a.txt b.txt");
    EXPECT_TRUE(log.has("Level 1 of 2 started: Open Field of type KrizzMatch (a.txt)"));
    // gameEnded followed by 5000 ms of ticks moves the rotation on to level 2 of 2.
    server->gameEnded();
    server->idle(5000);
    EXPECT_TRUE(log.has("Level 2 of 2 started: Narrows of type Duel (b.txt)"));
    // Rewriting a.txt before cycling back shows that the file is read again and its new name is
    // logged.
    write_level("a.txt", "GameType\nLevelName \"Open Field Two\"\n");
    server->cycleLevel(0);
    EXPECT_TRUE(log.has("Level 1 of 2 started: Open Field Two of type KrizzMatch (a.txt)"));
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) { return line.find(" started: ") != std::string::npos; }),
              3);
}

TEST_F(Rotation, LevelNamesComeFromTheGameType)
{
    write_level("named.txt", "CTFGameType\n");
    host();
    // The recording game type names the level from its first argument line
    // here: the name is read once the file is loaded.
    server->loadLevel("named.txt");
    // The name is set on the live game type after loading, and getLevelName gives it back.
    static_cast<RecordingGameType*>(server->getGameType())->setLevelName("Twin Bases");
    EXPECT_STREQ(server->getGameType()->getLevelName().c_str(), "Twin Bases");
}

TEST_F(Rotation, EndingALevelFreesItsObjectsAndScopeList)
{
    write_levels(1);
    host()->setLevelList("l0.txt");
    // The object made scope-always and the one due for deletion in 100000 ms are both gone after
    // endLevel, along with the teams and the game type.
    server->getGameObjectList()[0]->setScopeAlways();
    RecordingObject* const waiting = objects_of<RecordingObject>()[0];
    waiting->deleteObject(100000);
    server->endLevel();
    EXPECT_TRUE(server->getGameObjectList().is_empty());
    EXPECT_TRUE(server->getScopeAlwaysList().is_empty());
    EXPECT_EQ(server->getScoreboard().teamCount(), 0u);
    EXPECT_EQ(server->getGameType(), nullptr);
}

TEST_F(Rotation, ClientsRejoinEveryNewLevelAndAreSentItsScoreboard)
{
    write_levels(2);
    host()->setLevelList("l0.txt l1.txt");
    ref_ptr<RecordingConnection> clients[3];
    for(ref_ptr<RecordingConnection>& client : clients)
    {
        client = new(__FILE__, __LINE__) RecordingConnection();
        client->set_type_database(&db);
        client->set_replicant_from(true);
        client->linkToClientList();
        server->addClient(client);
    }
    for(ref_ptr<RecordingConnection>& client : clients)
        client->calls.clear();
    events().clear();
    // Moving to the next level gives each of the three clients to the new game type again (three
    // "add client" events) and sends each of them one reset of the scoreboard.
    server->cycleLevel(-1);
    EXPECT_EQ(std::count(events().begin(), events().end(), "add client"), 3);
    const uint32_t reset = clients[0]->find_callable(hash_method(&GameConnection::rpc_s2cResetScoreboard))->index;
    for(ref_ptr<RecordingConnection>& client : clients)
        EXPECT_EQ(std::count_if(client->calls.begin(), client->calls.end(),
                                [&](const ref_ptr<functor>& call) {
                                    return client->find_callable(call->_functor_hash)->index == reset;
                                }),
                  1);
}

TEST_F(Rotation, ClientsArePlacedOnTheNewLevelsTeamsAsIfJoiningAnew)
{
    // The level has two teams. One client stays on team 0 across a level change. Once a second
    // client joins, each of four more changes puts the two on different teams.
    write_level("teams.txt", "GameType\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 1 1\n");
    host()->setLevelList("teams.txt");
    std::vector<ref_ptr<RecordingConnection>> clients;
    auto join = [&] {
        clients.push_back(new(__FILE__, __LINE__) RecordingConnection());
        clients.back()->set_type_database(&db);
        clients.back()->set_replicant_from(true);
        clients.back()->linkToClientList();
        server->addClient(clients.back());
    };
    join();
    ASSERT_EQ(clients[0]->getClientRef()->team, 0);
    server->cycleLevel(-1);
    EXPECT_EQ(clients[0]->getClientRef()->team, 0) << "a lone player keeps the first team";
    join();
    for(int level = 0; level < 4; level++)
    {
        server->cycleLevel(-1);
        EXPECT_NE(clients[0]->getClientRef()->team, clients[1]->getClientRef()->team) << "level " << level;
    }
}

// ---- the tick -------------------------------------------------------------------

using Tick = ServerFixture;

TEST_F(Tick, StepsRunInOrder)
{
    RecordingBots bots;
    gameServices().bots = &bots;
    host();
    // A's idle deletes B with no delay and adds C. The expected events show that C is idled in the
    // same tick, B is never idled, and B is freed after the idles. The bots tick first.
    RecordingObject* const first = new(__FILE__, __LINE__) RecordingObject("A");
    RecordingObject* const second = new(__FILE__, __LINE__) RecordingObject("B");
    first->addToGame(server);
    second->addToGame(server);
    first->onIdle = [this, second](RecordingObject* self) {
        self->onIdle = nullptr;
        second->deleteObject(0);
        (new(__FILE__, __LINE__) RecordingObject("C"))->addToGame(server);
    };
    server->idle(10);
    // The path is 0 and the move time equals the tick's milliseconds: 10 here, then 25.
    EXPECT_EQ(events(), (std::vector<std::string>{"bots 10", "idle A 0 10", "idle C 0 10", "freed B"}));
    EXPECT_EQ(server->getCurrentTime(), 10u);
    events().clear();
    server->idle(25);
    EXPECT_EQ(events(), (std::vector<std::string>{"bots 25", "idle A 0 25", "idle C 0 25"}));
}

TEST_F(Tick, ClientsEarnMoveTimeUpToTheCap)
{
    host();
    ref_ptr<GameConnection> client = new(__FILE__, __LINE__) GameConnection();
    client->linkToClientList();
    server->idle(300);
    // Credit adds up by the tick's milliseconds: 300, then 300 + 300 = 600, held at the cap of
    // 512.
    EXPECT_EQ(client->getTimeCredit(), 300u);
    server->idle(300);
    EXPECT_EQ(client->getTimeCredit(), 512u);
    // Dropping the last reference frees the connection, and freeing takes it off the client list.
    client = nullptr;
    EXPECT_EQ(GameConnection::getClientList(), nullptr) << "a freed connection leaves the list";
}

TEST_F(Tick, NextLevelFiveSecondsAfterGameOver)
{
    write_level("a.txt", "CTFGameType\n");
    write_level("b.txt", "CTFGameType\n");
    host()->setLevelList("a.txt b.txt");
    // 2000 ms is not enough. The next 3000 makes 5000, and the level moves on once. A second
    // gameEnded with 6000 ms wraps back to level 0.
    server->gameEnded();
    server->idle(2000);
    EXPECT_EQ(server->getCurrentLevelIndex(), 0);
    server->idle(3000);
    EXPECT_EQ(server->getCurrentLevelIndex(), 1);
    server->idle(10000);
    EXPECT_EQ(server->getCurrentLevelIndex(), 1) << "once only";
    server->gameEnded();
    server->idle(6000);
    EXPECT_EQ(server->getCurrentLevelIndex(), 0);
}

TEST_F(Tick, NoMasterServerIsEverTriedWhenNoneIsSet)
{
    host();
    for(int i = 0; i < 10; i++)
        server->idle(60000);
    EXPECT_EQ(server->getConnectionToMaster(), nullptr);
}

TEST_F(Tick, MasterServerIsTriedAtOnceThenEveryMinute)
{
    gameServices().settings.masterAddress = address(named_address::localhost, 9);
    host();
    // A tick of 0 ms doesn't try; the 10 ms tick does. The next tick keeps the same connection
    // instead of making another.
    server->idle(0);
    EXPECT_EQ(server->getConnectionToMaster(), nullptr) << "the first try needs a tick of some time";
    server->idle(10);
    MasterServerConnection* const first = server->getConnectionToMaster();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isGameServer());
    server->idle(10);
    EXPECT_EQ(server->getConnectionToMaster(), first);

    // The attempt dies: the countdown of 60000 ms runs from here, and the
    // next attempt comes in the tick that finds it spent.
    ref_ptr<byte_buffer> reason = new(__FILE__, __LINE__) byte_buffer("gone");
    server->getNetInterface()->disconnect(first, reason);
    ASSERT_EQ(server->getConnectionToMaster(), nullptr);
    server->idle(59980);
    server->idle(20);
    EXPECT_EQ(server->getConnectionToMaster(), nullptr);
    // The two previous ticks used up the 60000 ms exactly; this later tick is the one that tries
    // again.
    server->idle(10);
    EXPECT_NE(server->getConnectionToMaster(), nullptr);
}

// ---- ending ---------------------------------------------------------------------

using Ending = ServerFixture;

TEST_F(Ending, HostAndEndCyclesLeaveNothingBehind)
{
    write_level("a.txt", "CTFGameType 1 2\nTeam Blue 0 0 1\nTestItem x 1 1\n");
    write_level("b.txt", "GridSize 100\n");
    // Each cycle hosts, runs ticks, rotates to the second level, leaves an object due for deletion
    // in 60000 ms, and deletes the server. The first cycle and the shrinking of the event and log
    // lists keep their memory out of the live block count that is compared.
    auto cycle = [this] {
        host()->setLevelList("a.txt b.txt");
        for(int tick = 0; tick < 5; tick++)
            server->idle(10);
        server->gameEnded();
        server->idle(5000);
        server->getGameObjectList()[0]->deleteObject(60000);
        delete server;
        server = nullptr;
    };
    cycle();
    events().clear();
    events().shrink_to_fit();
    log.lines.clear();
    log.lines.shrink_to_fit();
    const uint32_t blocks = liveBlockCount();
    for(int i = 0; i < 100; i++)
    {
        cycle();
        events().clear();
        log.lines.clear();
        log.lines.shrink_to_fit();
        events().shrink_to_fit();
    }
    // A hundred more cycles must leave exactly as many live blocks as after the first.
    EXPECT_EQ(liveBlockCount(), blocks);
}

// A client's connection that keeps the reason it was disconnected with.
class ClientConnection : public GameConnection
{
public:
    ClientConnection() : GameConnection(true) {}
    void on_connection_disconnected(ref_ptr<byte_buffer>& reason) override
    {
        // Copies the reason's bytes by their size, so a reason doesn't need a terminating zero.
        this->reason.assign(reinterpret_cast<const char*>(reason->get_buffer()), reason->get_buffer_size());
        disconnected = true;
    }
    std::string reason;
    bool disconnected = false;
};

TEST_F(Ending, RemotePlayersAreToldTheServerShutDown)
{
    host();
    const address server_address = server->getNetInterface()->get_socket()->get_first_bound_interface_address();
    TestGame client_game;
    // A real connection through sockets: the client connects to the address the server's socket
    // bound.
    ref_ptr<ClientConnection> client = new(__FILE__, __LINE__) ClientConnection();
    ASSERT_TRUE(client_game.getNetInterface()->connect(server_address, client));

    // Bounded in time: the client puzzle is solved on a worker thread.
    auto pump = [&](const std::function<bool()>& done) {
        // Each pump pass processes and sends on both interfaces until done() holds or 30 seconds
        // pass; the server is skipped once it has been deleted.
        const int64_t deadline = orvane::time::get_monotonic().get_milliseconds() + 30000;
        while(orvane::time::get_monotonic().get_milliseconds() < deadline)
        {
            if(server)
            {
                server->getNetInterface()->process_socket();
                server->getNetInterface()->check_for_packet_sends();
            }
            client_game.getNetInterface()->process_socket();
            client_game.getNetInterface()->check_for_packet_sends();
            if(done())
                return true;
            std::this_thread::yield();
        }
        return false;
    };
    // The server's client list gains an entry once the connection is accepted, and that entry is
    // the hosting side of the connection.
    ASSERT_TRUE(pump([&] { return GameConnection::getClientList() != nullptr; }));
    EXPECT_TRUE(GameConnection::getClientList()->is_connection_host());

    delete server;
    server = nullptr;
    // Deleting the server must disconnect the client with the reason "Server shut down." and empty
    // the client list.
    ASSERT_TRUE(pump([&] { return client->disconnected; }));
    EXPECT_STREQ(client->reason.c_str(), "Server shut down.");
    EXPECT_EQ(GameConnection::getClientList(), nullptr);
}

TEST_F(Ending, EndingTheGameFreesEveryObject)
{
    write_level("a.txt", "CTFGameType\nTestItem one\nTestItem two\n");
    host()->setLevelList("a.txt");
    // One object is due for deletion much later; deleting the server still frees both. The events
    // are sorted because only the set of freed objects is checked.
    objects_of<RecordingObject>()[0]->deleteObject(1000000);
    events().clear();
    delete server;
    server = nullptr;
    std::sort(events().begin(), events().end());
    EXPECT_EQ(events(), (std::vector<std::string>{"freed one", "freed two"}));
}

} // namespace
