// Every road from a game (hosted, played or still being joined) back to the
// main menu ends that game first, so the main menu's HOST GAME and JOIN
// start from nothing: one game at a time, and the program runs on. The real
// screens over a client game, server games in this process, and real UDP on
// 127.0.0.1.

#include "core/bit_stream.h"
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

    e2e::TestClient client{"Bob"};
    // A dedicated server the player can JOIN.
    ServerGame* other = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 8, "other");
    // Holds a port on 127.0.0.1 that never answers.
    test_support::taken_port silent;
};

// A road from a running game to the main menu.
struct Road
{
    const char* name;
    std::function<void(MenuRoads&)> take;
};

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
    ASSERT_NE(GameConnection::getClientList(), nullptr);
    GameConnection::getClientList()->disconnectFromServer(GameConnection::kick_reason);
    ASSERT_TRUE(t.runUntil([&] { return t.current() == &t.screens.mainMenu; }));
}

void ownServerTimesOut(MenuRoads& t)
{
    t.host();
    ASSERT_TRUE(t.joinedOwnGame());
    t.client.connection()->on_connection_timed_out();
}

void ownServerRejects(MenuRoads& t)
{
    t.host();
    ASSERT_NE(t.client.connection(), nullptr);
    uint8_t none[4] = {};
    bit_stream reason(none, sizeof none);
    t.client.connection()->on_connection_rejected(reason);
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
                         testing::Values(Road{"InstructionsWhileConnecting", instructionsWhileConnecting},
                                         Road{"OwnPasswordEscaped", ownPasswordEscaped},
                                         Road{"OwnServerDisconnects", ownServerDisconnects},
                                         Road{"OwnServerTimesOut", ownServerTimesOut},
                                         Road{"OwnServerRejects", ownServerRejects},
                                         Road{"LevelMenuWithoutConnection", levelMenuWithoutConnection}),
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
