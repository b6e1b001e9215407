// The session entry points with a client game, over 127.0.0.1: a host that
// is not dedicated joins its own game, joining a server by its address, and
// ending a played game.
#include "game/main.h"
#include "tests/game/session_world.h"

using namespace game_test;

namespace
{

class SessionEntry : public LoopbackSession
{
protected:
    SessionEntry()
    {
        makeClientGame();
        GameSettings& settings = gameServices().settings;
        settings.hostName = "entry";
        settings.maxPlayers = 8;
        settings.levelList = "";
    }
    ~SessionEntry() override
    {
        // A game hosted here is the door's; the fixture deletes its own.
        if(server && gameServices().serverGame == server)
            server = nullptr;
        endGame();
    }

    bool established()
    {
        GameConnection* const connection = client();
        return connection && connection->get_connection_state() == connection_established;
    }
};

} // namespace

TEST_F(SessionEntry, AHostThatIsNotDedicatedJoinsItsOwnGameAndIsListedLikeAnyClient)
{
    screens.playerName = "Host";
    ASSERT_TRUE(hostGame(false, address(named_address::localhost, 0)));
    server = static_cast<ServerGame*>(gameServices().serverGame);
    EXPECT_EQ(screens.screensShown, std::vector<std::string>{"game"});
    ASSERT_TRUE(runUntil([&] { return established() && server->getScoreboard().getClientCount() == 1; }));
    EXPECT_STREQ(server->getScoreboard().getClient(0)->name.c_str(), "Host");
    EXPECT_EQ(server->getPlayerCount(), 1u);
    EXPECT_EQ(client()->get_remote_address(),
              server->getNetInterface()->get_socket()->get_first_bound_interface_address());

    ref_ptr<GameConnection> played = client();
    endGame();
    server = nullptr;
    EXPECT_EQ(gameServices().serverGame, nullptr);
    EXPECT_EQ(played->get_connection_state(), connection_disconnected);
    played = nullptr;
    EXPECT_EQ(client(), nullptr) << "the client game holds no connection once it has ended";
}

TEST_F(SessionEntry, JoiningByAddressNamesThePlayerAndSimulatesTheNetworkOfTheSettings)
{
    host();
    gameServices().settings.simulatedLoss = 0.05f;
    gameServices().settings.simulatedLag = 20;
    joinGame(serverAddress, 7, true); // no master link: by its address
    ASSERT_NE(client(), nullptr);
    float loss = 0;
    uint32_t lag = 0;
    client()->get_simulated_net_params(loss, lag);
    EXPECT_EQ(loss, 0.05f);
    EXPECT_EQ(lag, 20u);
    EXPECT_EQ(screens.screensShown, std::vector<std::string>{"game"});
    ASSERT_TRUE(runUntil([&] { return server->getPlayerCount() == 1; }));
    EXPECT_STREQ(GameConnection::getClientList()->getClientName().c_str(), "Playa") << "no name was given";
}

TEST_F(SessionEntry, EndingAPlayedGameLeavesTheServerWhichLetsThePlayerGo)
{
    host();
    screens.playerName = "Leaver";
    joinGame(serverAddress, 0, false);
    ASSERT_TRUE(runUntil([&] { return established() && server->getPlayerCount() == 1; }));
    // The server is another program's: ending this one's game leaves it be.
    gameServices().serverGame = nullptr;
    ref_ptr<GameConnection> played = client();
    endGame();
    EXPECT_EQ(played->get_connection_state(), connection_disconnected);
    played = nullptr;
    EXPECT_EQ(client(), nullptr);
    ASSERT_TRUE(runUntil([&] { return server->getPlayerCount() == 0; }));
    EXPECT_EQ(server->getScoreboard().getClientCount(), 0u);
}
