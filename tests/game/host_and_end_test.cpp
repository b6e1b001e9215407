// Hosting a game and ending it: the session entry points over the server
// game, with the settings the application publishes.

#include "game/main.h"
#include "tests/game/server_game_support.h"
#include "tests/support/taken_port.h"

using namespace game_test;

namespace
{

class HostAndEnd : public ServerFixture
{
protected:
    HostAndEnd()
    {
        write_level("one.txt", "GridSize 100\n");
        write_level("two.txt", "GridSize 200\n");
        GameSettings& settings = gameServices().settings;
        settings.hostName = "LAN night";
        settings.maxPlayers = 12;
        settings.levelList = "one.txt two.txt";
    }
    ~HostAndEnd() override { endGame(); }

    ServerGame* hosted() { return static_cast<ServerGame*>(gameServices().serverGame); }
};

} // namespace

TEST_F(HostAndEnd, HostingMakesTheServerGameWithTheSettingsAndLoadsTheFirstLevel)
{
    ASSERT_TRUE(hostGame(true, address(named_address::localhost, 0)));
    ASSERT_NE(hosted(), nullptr);
    EXPECT_STREQ(hosted()->getHostName(), "LAN night");
    EXPECT_EQ(hosted()->getMaxPlayers(), 12u);
    EXPECT_EQ(hosted()->getLevelCount(), 2u);
    EXPECT_EQ(hosted()->getCurrentLevelIndex(), 0);
    EXPECT_EQ(hosted()->getGridSize(), 100.0f);
    EXPECT_TRUE(hosted()->isBound());

    endGame();
    EXPECT_EQ(gameServices().serverGame, nullptr);
    endGame(); // nothing hosted: nothing happens
}

TEST_F(HostAndEnd, AnAddressThatCannotBeBoundLeavesNoGame)
{
    const test_support::taken_port taken;
    ASSERT_TRUE(taken.bound());

    // A first game makes what every later one shares (call creators).
    ASSERT_TRUE(hostGame(true, address(named_address::localhost, 0)));
    endGame();
    log.lines.clear();
    log.lines.reserve(64); // the log's own lines stay out of the count
    const uint32_t blocks = liveBlockCount();
    EXPECT_FALSE(hostGame(true, address(named_address::localhost, taken.port())));
    EXPECT_EQ(gameServices().serverGame, nullptr);
    EXPECT_TRUE(log.has("Cannot host a game on localhost:" + std::to_string(taken.port()) +
                        ": the address cannot be bound"));
    log.lines.clear();
    EXPECT_EQ(liveBlockCount(), blocks);

    EXPECT_TRUE(hostGame(true, address(named_address::localhost, 0)));
}
