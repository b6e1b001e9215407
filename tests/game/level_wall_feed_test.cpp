// The walls a joining client is sent, over a server end and a client end
// joined in memory: a level of more wall lines than a connection may hold
// calls unsent reaches the client whole and in order, with the level's start
// closed after the last wall, while the server's end never holds more than
// the feed's window; a feed that starts over or loses its game type; and a
// connection that overruns the call budget anyway, which ends with a reason
// and leaves the game.

#include "game/level_wall_feed.h"
#include "tests/game/connection_pair.h"

#include <algorithm>

using namespace game_test;

namespace
{

// What the client end was asked to do with its walls, in order: "clear"
// for the empty void list, width@x for a wall list (its width and first
// x), "complete" when told that the level's start is complete.
std::vector<std::string>& built()
{
    static std::vector<std::string> lines;
    return lines;
}

bool recordWalls(Game*, const array<float>& points, float width)
{
    built().push_back(std::to_string(int(width)) + "@" + std::to_string(int(points[0])));
    return true;
}

class RecordingClientGame : public TestGame
{
public:
    void clearWallMeshes() override { built().push_back("clear"); }
    void constructWallMeshes() override { built().push_back("complete"); }
};

class WallFeed : public ServerWorld
{
protected:
    WallFeed()
    {
        built().clear();
        gameServices().clientGame = &clientGame;
        host = new(__FILE__, __LINE__) GameConnection(false);
        client = new(__FILE__, __LINE__) GameConnection(true);
        host->set_interface(hostInterface);
        client->set_interface(&clientOwner);
        host->setClientName("Mason");
        client->setClientName("Mason");
        EXPECT_EQ(offerConnectRequest(*client, *host), "");
        for(GameConnection* end : {host.get_pointer(), client.get_pointer()})
        {
            end->set_connection_state(connection_established);
            end->on_connection_established();
        }
    }
    ~WallFeed() override
    {
        built().clear();
        host = nullptr;
        client = nullptr;
    }

    // count wall lines of width 9 at x = 0, 1, 2, ... and one void at x = -5.
    void addWalls(uint32_t count)
    {
        const char* voidLine[] = {"Void", "-5", "0", "-4", "0"};
        gameType->processLevelItem(5, voidLine);
        for(uint32_t i = 0; i < count; i++)
        {
            const std::string x = std::to_string(i) + ".0";
            const char* line[] = {"BarrierMaker", "9", x.c_str(), "0", x.c_str(), "1"};
            gameType->processLevelItem(6, line);
        }
        // From here on, only the client end builds walls.
        gameServices().constructBarriers = recordWalls;
        for(uint32_t i = 0; i < count; i++)
            expected.push_back("9@" + std::to_string(i * 256));
        expected.push_back("complete");
    }

    // The server end writes a packet, the client end reads it, and the
    // server hears that it arrived. Returns the calls the server end then
    // holds unsent.
    uint32_t deliverPacket()
    {
        hostInterface->collapse_dirty_list();
        host->check_packet_send(true, orvane::time(1000 + packets++));
        if(host->get_connection_state() != connection_established)
            return 0;
        test_connections::receive(*client, hostInterface->sent.back());
        host->on_packet_notify(0, true);
        return host->get_queued_call_count();
    }

    // Packets until the server end has nothing left to send for the walls;
    // the most calls it held unsent meanwhile.
    uint32_t deliverAll()
    {
        uint32_t most = host->get_queued_call_count();
        for(uint32_t i = 0; i < 5000 && (host->isSendingLevelWalls() || host->get_queued_call_count() > 0); i++)
            most = std::max(most, deliverPacket());
        return most;
    }

    RecordingClientGame clientGame;
    RecordingScreens screens;
    test_connections::fake_owner clientOwner;
    ref_ptr<GameConnection> host;
    ref_ptr<GameConnection> client;
    uint32_t packets = 0;
    std::vector<std::string> expected = {"clear", "-1@-1280"};
};

TEST_F(WallFeed, MoreWallsThanTheCallBudgetReachTheClientInOrderAndCloseTheLevelStart)
{
    // Every wall line the reader takes can be sent: far beyond the budget.
    addWalls(rpc_connection::max_queued_calls + 100);
    gameType->on_replicant_available(host);
    EXPECT_TRUE(host->isSendingLevelWalls());
    const uint32_t most = deliverAll();

    EXPECT_EQ(built(), expected);
    EXPECT_FALSE(host->isSendingLevelWalls());
    EXPECT_LE(most, LevelWallFeed::window + 3) << "the closing calls come on top of the window";
    EXPECT_TRUE(hostInterface->reasons.empty()) << "the client was not dropped";
    // The client answered the end of the level's start: the server counts it
    // ready.
    clientOwner.sent.clear();
    client->check_packet_send(true, orvane::time(5000));
    ASSERT_FALSE(clientOwner.sent.empty());
    test_connections::receive(*host, clientOwner.sent.back());
    EXPECT_TRUE(host->getClientRef()->readyForRegularGhosts);
}

TEST_F(WallFeed, AFeedThatStartsOverSendsEveryWallAfterTheClearingList)
{
    addWalls(400);
    gameType->on_replicant_available(host);
    for(int i = 0; i < 10; i++)
        deliverPacket();
    const size_t partly = built().size();
    ASSERT_LT(partly, expected.size()) << "the first feed is still under way";

    // The game type reaches the client again (as at a level change): what
    // the first feed had queued arrives, then the clearing list and every
    // wall anew, and the level's start is closed once, at the end.
    gameType->on_replicant_available(host);
    deliverAll();
    EXPECT_EQ(std::count(built().begin(), built().end(), "complete"), 1);
    const auto clear = std::find(built().rbegin(), built().rend(), "clear");
    ASSERT_NE(clear, built().rend());
    EXPECT_EQ(std::vector<std::string>(clear.base() - 1, built().end()), expected);
    EXPECT_GT(built().size(), partly + expected.size());
}

TEST_F(WallFeed, AFeedWhoseGameTypeIsGoneStopsWithoutClosingTheLevelStart)
{
    addWalls(400);
    gameType->on_replicant_available(host);
    deliverPacket();
    ASSERT_TRUE(host->isSendingLevelWalls());
    gameType->deleteObject();
    server->processDeleteList(1000);
    deliverAll();
    EXPECT_FALSE(host->isSendingLevelWalls());
    EXPECT_LT(built().size(), expected.size());
    EXPECT_EQ(std::count(built().begin(), built().end(), "complete"), 0);
    gameType = nullptr;
}

TEST_F(WallFeed, ACallBudgetOverrunEndsTheConnectionWithItsReasonAndTheClientLeaves)
{
    ASSERT_EQ(server->getScoreboard().getClientCount(), 1u);
    for(uint32_t i = 0; i <= rpc_connection::max_queued_calls; i++)
        host->call(&GameConnection::rpc_s2cSetTimeRemaining, i);
    deliverPacket();
    ASSERT_EQ(hostInterface->reasons.size(), 1u);
    EXPECT_EQ(hostInterface->reasons[0], "more calls held unsent than a connection may hold");
    EXPECT_EQ(server->getScoreboard().getClientCount(), 0u) << "the client left the game";
}

} // namespace
