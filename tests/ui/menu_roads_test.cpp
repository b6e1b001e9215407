// Every road from a game (hosted, played or still being joined) back to the
// main menu ends that game first, so the main menu's HOST GAME and JOIN
// start from nothing: one game at a time, and the program runs on. A road
// the player did not choose (a refusal, a server that ends the game, goes
// away or stops answering) is said on the main menu. The real screens over
// a client game, server games in this process, and real UDP on 127.0.0.1.

#include "core/bit_stream.h"
#include "replicator/connection_rate.h"
#include "game/game_connection.h"
#include "game/main.h"
#include "game/server_game.h"
#include "notify_sockets/notify_socket.h"
#include "tests/e2e/test_client.h"
#include "tests/support/real_time_ticks.h"
#include "tests/support/taken_port.h"
#include "tests/ui/screens_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orvane;
using namespace ui_test;

namespace
{

// Public: the roads below are free functions.
class MenuRoads : public ScreensTest
{
public:
    using ScreensTest::current;
    using ScreensTest::screens;

    MenuRoads() { gameServices().screens = &screens; }
    ~MenuRoads() override
    {
        endGame();
        delete other;
        gameServices().settings.serverPassword = "";
        gameServices().settings.maxPlayers = maxPlayers;
    }

    static ServerGame* hosted() { return static_cast<ServerGame*>(gameServices().serverGame); }
    static address where(ServerGame* server)
    {
        return server->getNetInterface()->get_socket()->get_first_bound_interface_address();
    }
    // HOST GAME, on 127.0.0.1 and a port the system picks.
    static void host() { ASSERT_TRUE(hostGame(false, address(named_address::localhost, 0))); }

    // Ticks the hosted game, the other server and the client by the real
    // time that passes until done() or 20 s.
    bool runUntil(const std::function<bool()>& done)
    {
        return orvane::test::tick_real_time_until(
            done,
            [&](uint32_t ms) {
                if(ServerGame* const server = hosted())
                    server->idle(ms);
                other->idle(ms);
                client.game->idle(ms);
            },
            20000);
    }
    bool joinedOwnGame()
    {
        return runUntil([&] { return client.established() && hosted() && hosted()->getPlayerCount() == 1; });
    }
    // Where the player joined a server (kept: the menu says it once the
    // game has ended).
    void noteServer(const address& server) { joined = server.to_string().c_str(); }
    std::string ownServerSays(const char* sentence) const
    {
        char text[256];
        snprintf(text, sizeof text, sentence, joined.c_str());
        return text;
    }
    std::string joined;

    const uint32_t maxPlayers = gameServices().settings.maxPlayers;
    e2e::TestClient client{"Bob"};
    // A dedicated server the player can JOIN.
    ServerGame* other = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 8, "other");
    // Holds a port on 127.0.0.1 that never answers.
    test_support::taken_port silent;
};

// A road from a running game to the main menu, and what the menu then says
// (empty: nothing, for a road the player chose).
struct Road
{
    const char* name;
    std::function<void(MenuRoads&)> take;
    std::function<std::string(MenuRoads&)> said;
};

std::string nothing(MenuRoads&)
{
    return "";
}

// The sentence with the player's own server's address for its "%s".
std::function<std::string(MenuRoads&)> aboutOwnServer(const char* sentence)
{
    return [sentence](MenuRoads& t) { return t.ownServerSays(sentence); };
}

class MenuRoadsTable : public MenuRoads, public testing::WithParamInterface<Road>
{
};

// The in-game screen's F1 while "Connecting to server...", then Escape.
void instructionsWhileConnecting(MenuRoads& t)
{
    joinGame(address(named_address::localhost, t.silent.port()), 0, false);
    ASSERT_NE(t.client.connection(), nullptr) << "the attempt runs";
    t.screens.gameScreen.onSpecialKeyDown(key_f1);
    ASSERT_EQ(t.current(), &t.screens.instructions);
    t.screens.instructions.onKeyDown(key_escape);
}

// The player's own server asks for its password; Escape.
void ownPasswordEscaped(MenuRoads& t)
{
    gameServices().settings.serverPassword = "pw";
    t.host();
    ASSERT_TRUE(t.runUntil([&] { return t.current() == &t.screens.passwordEntry; }));
    gameServices().settings.serverPassword = "";
    t.screens.passwordEntry.onKeyDown(key_escape);
}

// The player's own server ends their connection (an administrator's kick).
void ownServerDisconnects(MenuRoads& t)
{
    t.host();
    ASSERT_TRUE(t.joinedOwnGame());
    t.noteServer(t.where(t.hosted()));
    ASSERT_NE(GameConnection::getClientList(), nullptr);
    GameConnection::getClientList()->disconnectFromServer(GameConnection::kick_reason);
    ASSERT_TRUE(t.runUntil([&] { return t.current() == &t.screens.mainMenu; }));
}

void ownServerTimesOut(MenuRoads& t)
{
    t.host();
    ASSERT_TRUE(t.joinedOwnGame());
    t.noteServer(t.where(t.hosted()));
    t.client.connection()->on_connection_timed_out();
}

void ownServerRejects(MenuRoads& t)
{
    t.host();
    ASSERT_NE(t.client.connection(), nullptr);
    t.noteServer(t.where(t.hosted()));
    uint8_t none[4] = {};
    bit_stream reason(none, sizeof none);
    t.client.connection()->on_connection_rejected(reason);
}

// The player's own server is full (no room at all).
void ownServerFull(MenuRoads& t)
{
    gameServices().settings.maxPlayers = 0;
    t.host();
    t.noteServer(t.where(t.hosted()));
    ASSERT_TRUE(t.runUntil([&] { return t.current() == &t.screens.mainMenu; }));
}

// The server the player joined shuts down in the middle of the game.
void serverShutsDown(MenuRoads& t)
{
    t.noteServer(t.where(t.other));
    joinGame(t.where(t.other), 0, false);
    ASSERT_TRUE(t.runUntil([&] { return t.client.established() && t.other->getPlayerCount() == 1; }));
    delete t.other;
    t.other = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 8, "other");
    ASSERT_TRUE(t.runUntil([&] { return t.current() == &t.screens.mainMenu; }));
}

// The server never answered the attempt to join it.
void silentServer(MenuRoads& t)
{
    const address silent(named_address::localhost, t.silent.port());
    t.noteServer(silent);
    joinGame(silent, 0, false);
    ASSERT_NE(t.client.connection(), nullptr);
    t.client.connection()->on_connection_timed_out();
}

// The connection overran a budget this side keeps for it.
void endedHere(MenuRoads& t)
{
    t.host();
    ASSERT_TRUE(t.joinedOwnGame());
    t.noteServer(t.where(t.hosted()));
    t.client.connection()->end_at_next_send("a budget was overrun");
    ASSERT_TRUE(t.runUntil([&] { return t.current() == &t.screens.mainMenu; }));
}

// The server sends a packet whose calls this game cannot read (its first
// ordered call claims to follow one before it): the client ends the
// connection.
void serverSendsGarbage(MenuRoads& t)
{
    t.host();
    ASSERT_TRUE(t.joinedOwnGame());
    t.noteServer(t.where(t.hosted()));
    uint8_t bytes[16] = {};
    bit_stream packet(bytes, sizeof bytes);
    packet.write_bool(false); // no rate block
    packet.write_integer(0, receive_delay::bit_count);
    packet.write_bool(false); // the control data: no correction
    packet.write_bool(false);
    packet.write_bool(false); // no unordered call
    packet.write_bool(true);  // an ordered call, as the next in sequence
    packet.write_bool(true);
    bit_stream reading(bytes, sizeof bytes);
    t.client.connection()->on_packet(1, reading);
}

// The level menu chosen from while the game is not (or no longer) joined.
void levelMenuWithoutConnection(MenuRoads& t)
{
    t.host();
    t.screens.levelMenu.activate();
    t.screens.levelMenu.processSelection(5);
}

TEST_P(MenuRoadsTable, TheMainMenuComesWithNoGameLeftAndHostGameRunsOn)
{
    GetParam().take(*this);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(current(), &screens.mainMenu);
    EXPECT_EQ(std::string(screens.mainMenu.getMessage()), GetParam().said(*this));
    gameServices().settings.maxPlayers = maxPlayers;
    EXPECT_EQ(gameServices().serverGame, nullptr) << "the hosted game ended";
    EXPECT_EQ(client.connection(), nullptr) << "the connection or attempt ended";

    host();
    EXPECT_EQ(current(), &screens.gameScreen);
    EXPECT_TRUE(joinedOwnGame()) << "the new game is played";
    EXPECT_EQ(other->getPlayerCount(), 0u);
}

TEST_P(MenuRoadsTable, TheMainMenuComesWithNoGameLeftAndJoinRunsOn)
{
    GetParam().take(*this);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(current(), &screens.mainMenu);
    EXPECT_EQ(gameServices().serverGame, nullptr);

    joinGame(where(other), 0, false);
    EXPECT_EQ(current(), &screens.gameScreen);
    EXPECT_TRUE(runUntil([&] { return client.established() && other->getPlayerCount() == 1; }));
    EXPECT_EQ(gameServices().serverGame, nullptr) << "one game at a time";
}

INSTANTIATE_TEST_SUITE_P(Roads, MenuRoadsTable,
                         testing::Values(
                             Road{"InstructionsWhileConnecting", instructionsWhileConnecting, nothing},
                             Road{"OwnPasswordEscaped", ownPasswordEscaped, nothing},
                             Road{"OwnServerDisconnects", ownServerDisconnects,
                                  aboutOwnServer("The server at %s ended the connection: You were kicked from the "
                                                 "game.")},
                             Road{"OwnServerTimesOut", ownServerTimesOut,
                                  aboutOwnServer("The connection to the server at %s timed out.")},
                             Road{"OwnServerRejects", ownServerRejects,
                                  aboutOwnServer("The server at %s refused the connection.")},
                             Road{"OwnServerFull", ownServerFull,
                                  aboutOwnServer("The server at %s refused the connection: Server Full.")},
                             Road{"ServerShutsDown", serverShutsDown,
                                  aboutOwnServer("The server at %s ended the connection: Server shut down.")},
                             Road{"SilentServer", silentServer, aboutOwnServer("The server at %s did not answer.")},
                             Road{"EndedHere", endedHere,
                                  aboutOwnServer("The connection to the server at %s ended: a budget was "
                                                 "overrun.")},
                             Road{"ServerSendsGarbage", serverSendsGarbage,
                                  aboutOwnServer("The connection to the server at %s ended: the server sent what "
                                                 "this game cannot read.")},
                             Road{"LevelMenuWithoutConnection", levelMenuWithoutConnection, nothing}),
                         [](const testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// Started from outside (the command line's -connect, a master's arranged
// connection, a second HOST GAME), a new game ends the one before instead of
// stopping the program.
TEST_F(MenuRoads, HostingOrJoiningWhileAGameRunsEndsItFirst)
{
    host();
    ASSERT_TRUE(joinedOwnGame());
    GameConnection* const firstConnection = client.connection();

    host();
    EXPECT_NE(hosted(), nullptr);
    EXPECT_NE(client.connection(), firstConnection);
    EXPECT_TRUE(joinedOwnGame()) << "the second hosted game is played";

    // Joining another server while hosting: the player leaves their game,
    // which stays hosted for its other players.
    joinGame(address(named_address::localhost, silent.port()), 0, false);
    ASSERT_NE(client.connection(), nullptr);
    joinGame(where(other), 0, false);
    EXPECT_TRUE(runUntil([&] { return client.established() && other->getPlayerCount() == 1; }));
    EXPECT_TRUE(runUntil([&] { return hosted()->getPlayerCount() == 0; }));
}

} // namespace
