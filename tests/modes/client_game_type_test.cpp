// The client's copy of the game type: it is made by replication, becomes the
// client game's game type, and keeps the clock, game over, the information
// display and the waypoints the server's calls give it, aging them tick by
// tick.
#include "core/type_database.h"
#include "game/game_connection.h"
#include "game/game_type.h"
#include "game/net_class_registry.h"
#include "tests/game/replicated_copy.h"
#include "tests/game/game_test_support.h"
#include "tests/modes/mode_copies.h"

using namespace game_test;

namespace
{

using match_test::ClientGame;

// Builds a server game holding one game type and a client game that gets its replicated copy; each
// test works on that copy through the connection's s2c calls and through tick, never through the
// original.
class ClientGameType : public testing::Test
{
protected:
    ClientGameType()
    {
        // The context is made current before anything else, so the registration and the objects
        // made below run against it on this thread.
        engine.set_current_on_thread();
        register_orvane_net_classes(db);
        gameServices().typeDatabase = &db;
        serverGame = new(__FILE__, __LINE__) TestGame();
        clientGame = new(__FILE__, __LINE__) ClientGame();
        original = new(__FILE__, __LINE__) GameType();
        original->addToGame(serverGame);
        // The copies are made only after the original has joined the server game, and copy_of then
        // gives the client-side object the tests check.
        copies = new ReplicatedCopies(db, clientGame);
        copy = copies->copy_of(original);
        // The tests make their s2c calls on this connection and read the effect on copy.
        connection = new(__FILE__, __LINE__) GameConnection(true);
    }
    // Teardown runs in order: the connection is released, then the copies, then both games, and
    // the global services are reset to a default so the next test starts fresh.
    ~ClientGameType() override
    {
        connection = nullptr;
        delete copies;
        delete clientGame;
        delete serverGame;
        gameServices() = GameServices();
    }

    // Each tick gives the copy a move whose time is ms and runs its remote client idle, so its
    // timers age by exactly ms.
    void tick(uint32_t ms)
    {
        Move move;
        move.time = ms;
        copy->setCurrentMove(move);
        copy->idle(ClientIdleMainRemote);
    }

    context engine;
    type_database db{&engine};
    TestGame* serverGame;
    ClientGame* clientGame;
    GameType* original;
    ReplicatedCopies* copies;
    GameType* copy;
    ref_ptr<GameConnection> connection;
};

TEST_F(ClientGameType, TheCopyBecomesTheClientGamesGameType)
{
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->is_replicant());
    EXPECT_EQ(clientGame->getGameType(), copy);
    EXPECT_EQ(serverGame->getGameType(), original);
}

TEST_F(ClientGameType, TheClockRunsOnTheClientAndTheServerResetsIt)
{
    tick(1000);
    // 1000 ms have passed since the copy was made: 600000 - 1000 = 599000, counted on the client
    // alone.
    EXPECT_EQ(copy->getRemainingGameTime(), 599000u);
    connection->rpc_s2cSetTimeRemaining(570010);
    EXPECT_EQ(copy->getRemainingGameTime(), 570010u);
    // The server's value replaces the client's count, and the count then goes on from it: 570010 -
    // 10 = 570000.
    tick(10);
    EXPECT_EQ(copy->getRemainingGameTime(), 570000u);
    connection->rpc_s2cSetGameOver(true);
    EXPECT_TRUE(copy->isGameOver());
    connection->rpc_s2cResetScoreboard(indexed_string(), indexed_string(), indexed_string(), indexed_string(), 1, 8);
    EXPECT_EQ(copy->getInfoDisplayTimer().getCurrent(), 6000u);
    tick(5999);
    // After 6000 - 5999 = 1 ms left, the information display has not yet ended.
    EXPECT_EQ(copy->getInfoDisplayTimer().getCurrent(), 1u);
}

TEST_F(ClientGameType, EachLevelsCopyShowsTheLevelInformationThoughTheResetCameBeforeIt)
{
    // A fresh copy starts with the information display already running at 6000.
    EXPECT_EQ(copy->getInfoDisplayTimer().getCurrent(), 6000u) << "a joining client's copy";
    tick(6000);
    // A level change: the reset reaches the last level's copy, then the new
    // level's game type arrives.
    connection->rpc_s2cResetScoreboard(indexed_string(), indexed_string(), indexed_string(), indexed_string(), 1, 8);
    // A second game type joins the same server game, and its copy takes the client game's place
    // even though the reset came earlier.
    GameType* const next = new(__FILE__, __LINE__) GameType();
    next->addToGame(serverGame);
    GameType* const nextCopy = copies->copy_of(next);
    ASSERT_NE(nextCopy, nullptr);
    EXPECT_EQ(clientGame->getGameType(), nextCopy);
    EXPECT_EQ(nextCopy->getInfoDisplayTimer().getCurrent(), 6000u) << "the next level's copy";
}

TEST_F(ClientGameType, WaypointsAndVoiceOrderMarkersAgeOut)
{
    connection->rpc_s2cAddWaypoint(1, 2, "first", 100);
    connection->rpc_s2cAddWaypoint(3, 4, "second", 300);
    connection->rpc_s2cAddWaypoint(5, 6, "third", 50);
    connection->rpc_s2cAddVOStaticWaypoint(7, 8, 32);
    ASSERT_EQ(copy->getWaypoints().size(), 3u);
    EXPECT_EQ(copy->getWaypoints()[0].position, vec2(1, 2));
    EXPECT_STREQ(copy->getWaypoints()[0].text.c_str(), "first");
    EXPECT_EQ(copy->getWaypoints()[0].duration, 100u);
    // Durations 100, 300 and 50 against 100 ms gone: "second" keeps 200 ms.
    tick(100);
    // "first" and "third" expire in one tick: the last is moved into the
    // first's place and aged in the same pass.
    ASSERT_EQ(copy->getWaypoints().size(), 1u);
    EXPECT_STREQ(copy->getWaypoints()[0].text.c_str(), "second");
    ASSERT_EQ(copy->getVOStaticWaypoints().size(), 1u);
    EXPECT_EQ(copy->getVOStaticWaypoints()[0].voiceCommand, 32u);
    // This brings the total to 7499 ms. "second" ended at 300, and the marker is 1 ms short of its
    // end.
    tick(7399);
    EXPECT_EQ(copy->getVOStaticWaypoints().size(), 1u);
    EXPECT_TRUE(copy->getWaypoints().is_empty());
    tick(1);
    EXPECT_TRUE(copy->getVOStaticWaypoints().is_empty()) << "a voice order's marker lasts 7500 ms";
}

} // namespace
