// Bot balancing: while the bot switch is on, the server fills each team with
// bots up to the level's bots per team (or the largest human team) and takes
// bots out as humans join; bots never count towards a full server, and the
// server frees the bots it made.
#include "tests/game/connection_pair.h"
#include "tests/game/server_game_support.h"
#include "tests/support/log_lines.h"

using namespace game_test;

namespace
{

// Humans and bots on one team. The defaulted == lets EXPECT_EQ compare whole lists of teams, and
// operator<< below prints a mismatch readably.
struct Headcount
{
    int humans = 0;
    int bots = 0;
    bool operator==(const Headcount&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Headcount& count)
{
    return out << count.humans << " humans, " << count.bots << " bots";
}

// Installs the recording bot maker as the bots service, turns filling to the largest team off and
// sets 3 bots per team. By default each team is therefore topped up to 3 players with bots.
class BotBalance : public ServerWorld
{
protected:
    BotBalance()
    {
        gameServices().bots = &bots;
        gameServices().settings.botsFillToLargestTeam = false;
        server->parseArgs("BotsPerTeam 3");
    }

    // Added teams follow Blue and Red, so the first team added here has index 2.
    void addTeam(const char* name)
    {
        Team team;
        team.name = intern(name);
        server->getScoreboard().addTeam(team);
    }

    // Humans and bots per team, from the scoreboard's records.
    std::vector<Headcount> headcounts()
    {
        Scoreboard& board = server->getScoreboard();
        // One count per team, in scoreboard order. Records with no connection, or with a team
        // outside the list, are skipped.
        std::vector<Headcount> counts(board.teamCount());
        for(uint32_t i = 0; i < board.getClientCount(); i++)
        {
            const ClientRef* const record = board.getClient(i);
            GameConnection* const connection = record->clientConnection;
            if(connection && record->team >= 0 && uint32_t(record->team) < counts.size())
                (connection->isBotAI() ? counts[record->team].bots : counts[record->team].humans)++;
        }
        return counts;
    }

    // The bot connections in the client list.
    std::vector<safe_ptr<GameConnection>> liveBots()
    {
        // Each bot is held as a safe_ptr, so a test can later see it freed when the pointer turns
        // null.
        std::vector<safe_ptr<GameConnection>> found;
        for(GameConnection* connection = GameConnection::getClientList(); connection;
            connection = connection->getNextClient())
            if(connection->isBotAI())
                found.emplace_back(connection);
        return found;
    }

    RecordingBots bots;
};

} // namespace

TEST_F(BotBalance, WithTheSwitchOffNoBotIsEverMade)
{
    // With bots disabled balanceAIs makes none, and the one human lands on Blue.
    bots.enabled = false;
    addRecordingClient("Human");
    server->balanceAIs();
    EXPECT_EQ(bots.made, 0);
    EXPECT_EQ(headcounts(), (std::vector<Headcount>{{1, 0}, {0, 0}}));
}

TEST_F(BotBalance, TeamsAreFilledAroundTheHumansAndAJoiningHumanTakesABotsPlace)
{
    test_support::channel_messages net("orvane_net");
    ORVANE_LOG_ENABLE("orvane_net");
    addRecordingClient("Human");
    // Blue's one human plus 2 bots makes 3 and Red gets 3 bots, which gives 5 bots, yet the player
    // count is 1.
    EXPECT_EQ(headcounts(), (std::vector<Headcount>{{1, 2}, {0, 3}}));
    EXPECT_EQ(server->getBotCount(), 5);
    EXPECT_EQ(server->getPlayerCount(), 1u) << "bots are no players";

    safe_ptr<GameConnection> firstBot = GameConnection::findClient(intern("Bot 1"));
    ASSERT_TRUE(firstBot.is_valid());
    // A second human on team 0 brings Blue to 2 humans, so one bot leaves to keep 2 + 1 = 3.
    RecordingConnection* const second = addRecordingClient("Second", false, 0);
    EXPECT_EQ(headcounts(), (std::vector<Headcount>{{2, 1}, {0, 3}}));
    EXPECT_TRUE(firstBot.is_null()) << "the team's first bot left and was freed";
    EXPECT_EQ(net.count("any:0 - client \"Bot 1\" removed."), 1u) << "the operator's log names the bot";
    EXPECT_EQ(server->getBotCount(), 4);

    ref_ptr<byte_buffer> none;
    // Disconnects with a null reason. Blue refills to 1 human and 2 bots, and bots.made reaches 6:
    // the first 5 plus one replacement.
    second->on_connection_disconnected(none);
    EXPECT_EQ(headcounts(), (std::vector<Headcount>{{1, 2}, {0, 3}}));
    EXPECT_EQ(bots.made, 6);
}

TEST_F(BotBalance, BotsFillEveryTeamToTheLargestHumanTeam)
{
    // Red's 5 humans are more than 2 per team, so Blue is filled to 5 with bots and Red, already
    // at 5, gets none.
    gameServices().settings.botsFillToLargestTeam = true;
    server->parseArgs("BotsPerTeam 2");
    for(int i = 0; i < 5; i++)
        addRecordingClient(("Red " + std::to_string(i)).c_str(), false, 1);
    EXPECT_EQ(headcounts(), (std::vector<Headcount>{{0, 5}, {5, 0}}));
}

TEST_F(BotBalance, FourTeamsAreAllFilledButOnlyTheFirstThreeSetTheLargestTeam)
{
    gameServices().settings.botsFillToLargestTeam = true;
    server->parseArgs("BotsPerTeam 1");
    addTeam("Green");
    addTeam("Yellow");
    // With 3 humans on Yellow, index 3, every other team still gets only 1 bot, so Yellow's 3 does
    // not raise the target.
    for(int i = 0; i < 3; i++)
        addRecordingClient(("Yellow " + std::to_string(i)).c_str(), false, 3);
    EXPECT_EQ(headcounts(), (std::vector<Headcount>{{0, 1}, {0, 1}, {0, 1}, {3, 0}}));
    // 2 humans on Green, index 2, raise the target to 2. Blue and Red get 2 bots each, Green gets
    // none and Yellow keeps its 3 humans.
    for(int i = 0; i < 2; i++)
        addRecordingClient(("Green " + std::to_string(i)).c_str(), false, 2);
    EXPECT_EQ(headcounts(), (std::vector<Headcount>{{0, 2}, {0, 2}, {2, 0}, {3, 0}}));
}

// Humans and bots together stay within what one scoreboard update carries,
// however many teams the level has: bots stop coming at the limit, and leave
// for humans who join past it.
TEST_F(BotBalance, HumansAndBotsTogetherStayWithinTheScoreboardsRecords)
{
    // Blue, Red and the 14 teams added below make 16. With 88 bots beside 40 humans, these checks
    // hold the limit at 128.
    gameServices().settings.botsFillToLargestTeam = true;
    for(int team = 2; team < 16; team++)
        addTeam(("Team " + std::to_string(team)).c_str());
    const auto total = [&] {
        int sum = 0;
        for(const Headcount& count : headcounts())
            sum += count.humans + count.bots;
        return sum;
    };
    for(int i = 0; i < 40; i++)
        addRecordingClient(("Blue " + std::to_string(i)).c_str(), false, 0);
    EXPECT_EQ(total(), int(ServerGame::max_humans_and_bots)) << "not 15 teams of 40 bots";
    EXPECT_EQ(server->getBotCount(), 88);
    // The 88 bots spread over the 15 other teams give 5 each with 13 left over, so every team
    // holds 5 or 6.
    for(size_t team = 1; team < headcounts().size(); team++)
        EXPECT_TRUE(headcounts()[team].bots == 5 || headcounts()[team].bots == 6)
            << "bots leave from the fullest teams: " << headcounts()[team];
    EXPECT_EQ(server->getScoreboard().getClientCount(), ServerGame::max_humans_and_bots);

    // Each of the 20 humans on Red displaces one bot: 88 - 20 = 68 bots, and the total is
    // unchanged.
    for(int i = 0; i < 20; i++)
        addRecordingClient(("Red " + std::to_string(i)).c_str(), false, 1);
    EXPECT_EQ(total(), int(ServerGame::max_humans_and_bots)) << "each human took a bot's place";
    EXPECT_EQ(server->getBotCount(), 68);
    EXPECT_EQ(headcounts()[0], (Headcount{40, 0}));
    EXPECT_EQ(headcounts()[1].humans, 20);
}

TEST_F(BotBalance, TheServerFreesItsBotsAtALevelsEndAndAKickedBotAtOnce)
{
    // The admin is the only human, so Blue gets 2 bots and Red 3: the 5 bots found.
    RecordingConnection* const admin = addRecordingClient("Admin");
    admin->setIsAdmin(true);
    std::vector<safe_ptr<GameConnection>> made = liveBots();
    ASSERT_EQ(made.size(), 5u);

    // The admin's player action with 0 on Bot 2 removes its record and frees that one bot, leaving
    // 4.
    admin->rpc_c2sAdminPlayerAction(intern("Bot 2"), 0);
    EXPECT_EQ(server->getScoreboard().findClientRef(intern("Bot 2")), nullptr);
    const auto freed = [](const safe_ptr<GameConnection>& bot) { return bot.is_null(); };
    EXPECT_EQ(std::count_if(made.begin(), made.end(), freed), 1);
    EXPECT_EQ(server->getBotCount(), 4);

    // removeAllBots frees every remaining bot and leaves only the admin, on Blue.
    server->removeAllBots();
    EXPECT_TRUE(liveBots().empty());
    for(const safe_ptr<GameConnection>& bot : made)
        EXPECT_TRUE(bot.is_null());
    EXPECT_EQ(server->getBotCount(), 0);
    EXPECT_EQ(headcounts(), (std::vector<Headcount>{{1, 0}, {0, 0}}));
}

// Runs without the fixture, on its own engine and server.
TEST(FullServer, OnlyHumansFillIt)
{
    context engine;
    engine.set_current_on_thread();
    ServerGame server(address(named_address::localhost, 0), 128, "full");
    std::vector<ref_ptr<GameConnection>> clients;
    // Each connection is kept alive by clients, linked into the client list and then added to the
    // server.
    auto join = [&](GameConnection* connection) {
        clients.emplace_back(connection);
        connection->linkToClientList();
        server.addClient(connection);
    };
    for(int i = 0; i < 127; i++)
        join(new(__FILE__, __LINE__) GameConnection());
    // 127 humans and 20 bots do not make the server full, because bots are not counted. One more
    // human makes it full.
    for(int i = 0; i < 20; i++)
        join(new(__FILE__, __LINE__) TestBotConnection("Bot " + std::to_string(i)));
    EXPECT_FALSE(server.isFull());
    join(new(__FILE__, __LINE__) GameConnection());
    EXPECT_TRUE(server.isFull());
    // Releases the connections while the server still exists.
    clients.clear();
}
