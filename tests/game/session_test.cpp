// A client and a server in one process over 127.0.0.1: joining and the
// refusals of the connect request, flying a ship with prediction and
// correction, and a client leaving or timing out.
#include "tests/game/session_world.h"

#include "game/main.h"
#include "tests/support/log_lines.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace game_test;

namespace
{

using Sessions = LoopbackSession;

TEST_F(Sessions, AClientJoinsAndFliesWithNoCorrectionOnALosslessLink)
{
    host();
    join("Ace");
    ASSERT_TRUE(runUntil([&] { return clientShip() != nullptr; })) << "the server's first packets name the ship";
    EXPECT_EQ(screens.corrections, 1u) << "the first correction hands the client its ship";
    EXPECT_EQ(server->getPlayerCount(), 1u);
    EXPECT_STREQ(GameConnection::getClientList()->getClientName().c_str(), "Ace");

    // Thrust, turn and fire for a while; the prediction never needs fixing.
    screens.input.right = 1;
    screens.input.down = 0.5f;
    screens.input.angle = 0.7f;
    screens.input.fire = true;
    runFor(600);
    screens.input = Move();
    screens.input.up = 1;
    screens.input.module0 = true;
    runFor(400);
    const int32_t spent = 100000 - clientShip()->getEnergy();
    EXPECT_GT(spent, 0) << "shots and boost cost energy";

    // At rest with full energy again, both ends hold the same ship.
    screens.input = Move();
    ASSERT_TRUE(runUntil([&] { return serverShip()->getEnergy() == 100000 && clientShip()->getEnergy() == 100000; }));
    runFor(200);
    EXPECT_EQ(screens.corrections, 1u);
    EXPECT_EQ(clientShip()->getActualPos(), serverShip()->getActualPos());
    EXPECT_EQ(clientShip()->getActualVel(), serverShip()->getActualVel());
    EXPECT_GT(clientShip()->getActualPos().len(), 200) << "the ship flew";
}

} // namespace

namespace
{

TEST_F(Sessions, WithLossAndLagCorrectionsStayFewAndTheShipsAgreeOnceInputStops)
{
    host();
    join("Lossy", 0.15f, 40);
    ASSERT_TRUE(runUntil([&] { return clientShip() != nullptr; }, 30000));
    const uint32_t first = screens.corrections;
    for(int leg = 0; leg < 4; leg++)
    {
        screens.input = Move();
        screens.input.right = leg % 2 ? 1 : 0;
        screens.input.left = leg % 2 ? 0 : 1;
        screens.input.down = 0.5f;
        screens.input.angle = float(leg);
        screens.input.fire = true;
        runFor(400);
    }
    const uint32_t whileFlying = screens.corrections - first;
    RecordProperty("corrections_while_flying", int(whileFlying));
    screens.input = Move();
    ASSERT_TRUE(runUntil([&] {
        return serverShip()->getEnergy() == 100000 && clientShip()->getEnergy() == 100000 &&
               clientShip()->getActualPos() == serverShip()->getActualPos();
    }));
    runFor(300);
    EXPECT_EQ(clientShip()->getActualPos(), serverShip()->getActualPos());
    EXPECT_LE(whileFlying, 16u) << "moves ride in three packets: a correction needs three losses in a row";
}

TEST_F(Sessions, AWrongPasswordShowsThePasswordScreenAndTheRightOneInAnyCaseJoins)
{
    host();
    gameServices().settings.serverPassword = "Orbit";
    screens.password = "orbiter";
    join("Guest");
    ASSERT_TRUE(runUntil([&] { return !screens.screensShown.empty(); }));
    EXPECT_EQ(screens.screensShown, std::vector<std::string>{"password"});
    EXPECT_EQ(client(), nullptr) << "the refused connection is gone";
    EXPECT_EQ(screens.passwordServer, serverAddress) << "the screen asks again at that server";
    EXPECT_EQ(server->getPlayerCount(), 0u);

    screens.password = "ORBIT";
    join("Guest");
    ASSERT_TRUE(runUntil([&] { return server->getPlayerCount() == 1; }));
}

TEST_F(Sessions, AClientThatLeavesIsGoneFromTheServer)
{
    host();
    GameConnection* const connection = join("Brief");
    ASSERT_TRUE(runUntil([&] { return clientShip() != nullptr; }));
    safe_ptr<Ship> ship = serverShip();
    ref_ptr<byte_buffer> reason = new(__FILE__, __LINE__) byte_buffer("");
    connection->disconnect(reason);
    ASSERT_TRUE(runUntil([&] { return server->getPlayerCount() == 0; }));
    EXPECT_EQ(server->getScoreboard().getClientCount(), 0u);
    EXPECT_TRUE(ship->isDestroyed());
    EXPECT_EQ(GameConnection::getClientList(), nullptr);
}

// The program's main menu ends the game it leaves, as Screens does.
class MenuEndsTheGame : public RecordingScreens
{
public:
    void showMainMenu(const char* reason) override
    {
        RecordingScreens::showMainMenu(reason);
        endGame();
    }
};

// A client whose calls pile up past its connection's bound ends the
// connection at its next send, and the server is told why, once: the main
// menu that the ending shows ends the game, and finds the connection closed.
TEST_F(Sessions, AClientDroppedOverABudgetTellsTheServerWhyOnce)
{
    host();
    join("Chatty");
    ASSERT_TRUE(runUntil([&] { return clientShip() != nullptr; }));
    // The client's game ends only its own half: to it the server is another
    // program's.
    gameServices().serverGame = nullptr;
    MenuEndsTheGame menu;
    test_support::channel_messages net("orvane_net");
    test_support::channel_messages sockets("notify_socket");
    ORVANE_LOG_ENABLE("orvane_net");
    ORVANE_LOG_ENABLE("notify_socket");

    GameConnection* const connection = client();
    for(uint32_t i = 0; i <= rpc_connection::max_queued_calls; i++)
        connection->call(&GameConnection::rpc_c2sSendChat, true, string("again"));
    ASSERT_TRUE(runUntil([&] { return server->getPlayerCount() == 0; }));
    const auto lines_with = [](const test_support::channel_messages& log, const std::string& text) {
        return std::count_if(log.lines.begin(), log.lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_EQ(lines_with(net, " - client \"Chatty\" disconnected: more calls held unsent than a connection may hold"),
              1);
    EXPECT_EQ(lines_with(net, " - client \"Chatty\" disconnected"), 1);
    EXPECT_EQ(lines_with(sockets, "sending disconnect for "), 1);
    EXPECT_EQ(menu.screensShown, std::vector<std::string>{"main menu"});
    EXPECT_EQ(client(), nullptr);
}

} // namespace

namespace
{

// The server's endpoint reads this clock: the real one moved on by
// gClockAheadMs, so that a test can let keep-alive time pass at once.
int64_t gClockAheadMs = 0;
orvane::time clockAhead()
{
    return orvane::time(orvane::time::get_current().get_milliseconds() + gClockAheadMs);
}

TEST_F(Sessions, AClientThatFallsSilentTimesOutOverUdpAndLeavesTheGame)
{
    host();
    join("Quiet");
    ASSERT_TRUE(runUntil([&] { return clientShip() != nullptr; }));
    safe_ptr<Ship> ship = serverShip();
    ASSERT_EQ(server->getPlayerCount(), 1u);

    // The client stops; only the server ticks, a second of its endpoint's
    // clock each time, and its keep-alive pings go unanswered.
    gClockAheadMs = 0;
    server->getNetInterface()->get_socket()->set_clock_source(&clockAhead);
    for(int tick = 0; tick < 120 && server->getPlayerCount() > 0; tick++)
    {
        gClockAheadMs += 1000;
        server->idle(10);
    }
    EXPECT_EQ(server->getPlayerCount(), 0u) << "timed out within two minutes of silence";
    EXPECT_GE(gClockAheadMs, 25000) << "not before five pings went unanswered";
    EXPECT_EQ(server->getScoreboard().getClientCount(), 0u);
    EXPECT_TRUE(ship.is_null() || ship->isDestroyed());
    EXPECT_EQ(GameConnection::getClientList(), nullptr);
}

TEST_F(Sessions, AKickedPlayersHostIsRefusedUntilTheBanEnds)
{
    host();
    ref_ptr<GameConnection> victim = join("Victim");
    ASSERT_TRUE(runUntil([&] { return server->getPlayerCount() == 1; }));
    ref_ptr<GameConnection> boss = new(__FILE__, __LINE__) GameConnection(false);
    boss->set_interface(server->getNetInterface());
    boss->setClientName("Boss");
    boss->setIsAdmin(true);
    boss->rpc_c2sAdminPlayerAction(intern("Victim"), 0);
    ASSERT_TRUE(runUntil([&] { return victim->get_connection_state() == connection_disconnected; }));
    EXPECT_EQ(screens.screensShown, std::vector<std::string>{"main menu"});
    EXPECT_EQ(server->getPlayerCount(), 0u);

    // Within the ban the host's requests are dropped at the endpoint.
    const datagram_drops& drops = server->getNetInterface()->get_socket()->get_drops();
    const uint64_t banned = drops.get_count(drop_reason::banned);
    victim = nullptr; // gone with its end
    GameConnection* const again = join("Victim");
    ASSERT_TRUE(runUntil([&] { return drops.get_count(drop_reason::banned) > banned; }));
    runFor(300);
    EXPECT_EQ(server->getPlayerCount(), 0u);
    EXPECT_NE(again->get_connection_state(), connection_established);

    // Once the ban has run out the same host joins (the player gives up the
    // attempt still waiting for an answer first).
    server->getNetInterface()->checkBanlistTimeouts(GameConnection::kick_ban_ms);
    leave();
    join("Victim");
    ASSERT_TRUE(runUntil([&] { return server->getPlayerCount() == 1; }));
}

// A connection with only the replication layer's calls, as another program
// or another version would open one.
class StrangerConnection : public replicant_connection
{
public:
    StrangerConnection() : replicant_connection(true) {}
    type_record* get_type_record() const override { return get_global_type_record(this); }
};

// Connect requests that no game connection can take: another version's
// calls, or a connection type this server does not take. Each refusal says
// why, once, in the server's log.
TEST_F(Sessions, RequestsOfAnotherVersionOrTypeAreRefusedWithAReasonInTheLog)
{
    host();
    test_support::channel_messages net("orvane_net");
    ORVANE_LOG_ENABLE("orvane_net");
    struct Case
    {
        uint32_t type;
        const char* reason;
    } const cases[] = {
        {GameNetInterface::game_connection_type, "its call count is not this server's (another version of the game?)"},
        {0x12345678, "connection type 0x12345678 is not taken here"},
        {GameNetInterface::master_connection_type, "connection type 0xfeed4242 is not taken here"},
    };
    for(const Case& c : cases)
    {
        ref_ptr<net_interface> stranger = new(__FILE__, __LINE__) net_interface();
        ASSERT_EQ(stranger->bind(address(named_address::localhost, 0)), bind_success);
        stranger->add_connection_type<StrangerConnection>(c.type, incoming_connections::refused);
        ref_ptr<StrangerConnection> request = new(__FILE__, __LINE__) StrangerConnection();
        ASSERT_TRUE(stranger->connect(serverAddress, request));
        ASSERT_TRUE(runUntil([&] {
            stranger->process_socket();
            stranger->check_for_packet_sends();
            return request->get_connection_state() == connection_disconnected;
        })) << c.reason;
        const std::string line =
            std::string(stranger->get_socket()->get_first_bound_interface_address().to_string().c_str()) +
            " - connect request refused: " + c.reason;
        EXPECT_EQ(net.count(line), 1u) << line;
    }
    EXPECT_EQ(server->getPlayerCount(), 0u);
}

} // namespace
