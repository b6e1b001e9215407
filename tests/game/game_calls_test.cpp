// What the game calls do on arrival: administrator rights, kicks, team and
// level changes, chat and its flood check, voice relay, and the client's
// handling of scoreboard, message and wall calls.
#include "core/log_budget.h"
#include "tests/game/connection_pair.h"
#include "tests/game/lan_test_support.h"

using namespace game_test;

namespace
{

using Calls = ServerWorld;

// Looks up the recorded call's functor hash in the connection's callable table and returns its
// index; the lookup must succeed, because its result is used without a check.
uint32_t callIndex(GameConnection* connection, const ref_ptr<functor>& call)
{
    return connection->find_callable(call->_functor_hash)->index;
}

// Finds the same index from the hash of a method pointer, so a recorded call can be matched to a
// method.
template <class M> uint32_t indexOf(GameConnection* connection, M method)
{
    return connection->find_callable(hash_method(method))->index;
}

// How many calls of method were kept for connection.
template <class M> int countCalls(RecordingConnection* connection, M method)
{
    // Each matching call adds 1, because the comparison's bool converts to 0 or 1.
    int count = 0;
    for(const ref_ptr<functor>& call : connection->calls)
        count += callIndex(connection, call) == indexOf(connection, method);
    return count;
}

TEST_F(Calls, TheAdministratorPasswordIsExactAndAWrongOneGetsNoAnswer)
{
    gameServices().settings.adminPassword = "Boss";
    RecordingConnection* const client = addRecordingClient("Ace");
    client->calls.clear();
    // Differing only in case, "boss" is refused, and the client gets no call at all, not even a
    // refusal.
    client->rpc_c2sAdminPassword("boss");
    EXPECT_FALSE(client->isAdmin());
    EXPECT_TRUE(client->calls.empty());
    // The exact password grants the rights, with one message and one call that tells the client it
    // is an administrator.
    client->rpc_c2sAdminPassword("Boss");
    EXPECT_TRUE(client->isAdmin());
    EXPECT_EQ(messagesOf(client), std::vector<std::string>{"Administrator access granted."});
    EXPECT_EQ(countCalls(client, &GameConnection::rpc_s2cSetIsAdmin), 1);

    // With the password empty, even an empty attempt is refused.
    gameServices().settings.adminPassword = "";
    RecordingConnection* const other = addRecordingClient("Other");
    other->rpc_c2sAdminPassword("");
    EXPECT_FALSE(other->isAdmin()) << "no administrator password: no administrators";
}

TEST_F(Calls, KickingRemovesTheClientBansItsHostAndTellsEveryone)
{
    RecordingConnection* const admin = addRecordingClient("Admin");
    admin->setIsAdmin(true);
    RecordingConnection* const victim = addRecordingClient("Victim");
    // A safe_ptr lets the test still check the ship after the kick destroys it.
    safe_ptr<Ship> ship = dynamic_cast<Ship*>(victim->getControlObject());
    admin->calls.clear();
    // Action 0 kicks the named player.
    admin->rpc_c2sAdminPlayerAction(intern("Victim"), 0);
    EXPECT_EQ(hostInterface->reasons, std::vector<std::string>{"You were kicked from the game."});
    // One player is left, the administrator.
    EXPECT_EQ(server->getPlayerCount(), 1u) << "removed from the game at once";
    EXPECT_EQ(server->getScoreboard().getClientCount(), 1u);
    EXPECT_TRUE(ship->isDestroyed());
    EXPECT_TRUE(server->getNetInterface()->isHostBanned(victim->get_remote_address()));
    const std::vector<std::string> told = messagesOf(admin);
    EXPECT_NE(std::find(told.begin(), told.end(), "Victim was kicked from the game by Admin."), told.end());
    EXPECT_NE(std::find(told.begin(), told.end(), "Victim left the game."), told.end());
}

TEST_F(Calls, AdministratorsAndBotsAreNotKickedLikePlayers)
{
    RecordingConnection* const admin = addRecordingClient("Admin");
    admin->setIsAdmin(true);
    RecordingConnection* const other = addRecordingClient("OtherAdmin");
    other->setIsAdmin(true);
    admin->calls.clear();
    // An administrator who tries to kick another administrator gets only the refusal, and no
    // connection ends.
    admin->rpc_c2sAdminPlayerAction(intern("OtherAdmin"), 0);
    EXPECT_EQ(messagesOf(admin), std::vector<std::string>{"Administrators cannot be kicked."});
    EXPECT_TRUE(hostInterface->reasons.empty());

    // The second argument makes a bot, which joins the scoreboard but not the player count.
    RecordingConnection* const bot = addRecordingClient("Robo", true);
    EXPECT_EQ(server->getPlayerCount(), 2u) << "bots do not count";
    admin->calls.clear();
    // Kicking a bot removes it from the scoreboard and announces it, but ends no connection and
    // bans no host.
    admin->rpc_c2sAdminPlayerAction(intern("Robo"), 0);
    EXPECT_TRUE(hostInterface->reasons.empty()) << "a bot has no connection to end";
    EXPECT_FALSE(server->getNetInterface()->isHostBanned(bot->get_remote_address()));
    EXPECT_EQ(server->getScoreboard().findClientRef(intern("Robo")), nullptr);
    const std::vector<std::string> told = messagesOf(admin);
    EXPECT_NE(std::find(told.begin(), told.end(), "Robo was kicked from the game by Admin."), told.end());

    admin->calls.clear();
    // A plain player's kick and level change both do nothing.
    RecordingConnection* const plain = addRecordingClient("Plain");
    plain->rpc_c2sAdminPlayerAction(intern("Admin"), 0);
    plain->rpc_c2sRequestLevelChange(0);
    EXPECT_TRUE(hostInterface->reasons.empty()) << "only administrators act";
}

TEST_F(Calls, AnAdministratorMovesAPlayerToTheNextTeam)
{
    RecordingConnection* const admin = addRecordingClient("Admin");
    admin->setIsAdmin(true);
    RecordingConnection* const player = addRecordingClient("Player");
    ASSERT_EQ(player->getClientRef()->team, 0);
    admin->calls.clear();
    // Action 1 moves the player to the next team, from 0 to 1.
    admin->rpc_c2sAdminPlayerAction(intern("Player"), 1);
    EXPECT_EQ(player->getClientRef()->team, 1);
    const std::vector<std::string> told = messagesOf(admin);
    EXPECT_NE(std::find(told.begin(), told.end(), "Player was team changed by Admin."), told.end());
    EXPECT_EQ(countCalls(admin, &GameConnection::rpc_s2cClientJoinedTeam), 1);
    // The player's own request moves on again; from team 1 it wraps back to 0.
    player->rpc_c2sChangeTeams();
    EXPECT_EQ(player->getClientRef()->team, 0) << "wraps to the first team";
}

// The operator's log says who holds the rights and what each administrator
// did to whom; the password itself never reaches it.
TEST_F(Calls, AdministratorActionsReachTheOperatorsLog)
{
    // Captures the lines of the orvane_game channel, which is enabled on the next line so that
    // they get written.
    test_support::channel_messages game("orvane_game");
    ORVANE_LOG_ENABLE("orvane_game");
    gameServices().settings.adminPassword = "Boss";
    RecordingConnection* const admin = addRecordingClient("Admin");
    addRecordingClient("Player");
    addRecordingClient("Victim");
    // Lines about a client start with its address and its quoted name.
    const std::string at = std::string(admin->get_remote_address().to_string().c_str()) + " - client \"Admin\" ";
    admin->rpc_c2sAdminPassword("guess");
    admin->rpc_c2sAdminPassword("Boss");
    admin->rpc_c2sAdminPlayerAction(intern("Player"), 1);
    admin->rpc_c2sAdminPlayerAction(intern("Victim"), 0);
    // The list is exact: the wrong password shows up only as the fact that it was wrong, and each
    // action names the administrator and the target.
    EXPECT_EQ(game.lines, (std::vector<std::string>{at + "gave a wrong administrator password",
                                                    at + "is an administrator", "Admin changed the team of Player",
                                                    "Admin kicked Victim from the game"}));
}

TEST_F(Calls, ChatFloodProtection)
{
    // Each line is a chat sent some milliseconds after the timeline's start, with whether it
    // reaches the talker's own screen and the wait its warning names.
    struct Line
    {
        uint32_t at;
        bool passes;
        int waitSeconds; // -1: no warning
    };
    const std::vector<std::vector<Line>> timelines = {
        {{0, true, -1}, {1000, true, -1}, {2000, true, -1}, {3000, true, -1}, {5000, false, 8}, {13000, true, -1}},
        {{0, true, -1}, {1000, true, -1}, {2000, true, -1}, {3000, true, -1}, {12500, false, 0}},
        {{0, true, -1}, {1000, true, -1}, {2000, true, -1}, {12000, true, -1}, {12001, true, -1}, {12002, true, -1},
         {12003, true, -1}},
    };
    for(const std::vector<Line>& timeline : timelines)
    {
        // Each timeline adds a fresh talker with the same name.
        RecordingConnection* const talker = addRecordingClient("Talker");
        uint32_t now = server->getCurrentTime();
        const uint32_t start = now;
        for(const Line& line : timeline)
        {
            // Idles the server by the gap since the last line, so its clock reads start + at when
            // the chat is sent.
            server->idle(start + line.at - now);
            now = start + line.at;
            talker->calls.clear();
            talker->rpc_c2sSendChat(true, "hello");
            // The talker receives its own line, so a line that passes gives it one display call.
            EXPECT_EQ(countCalls(talker, &GameConnection::rpc_s2cDisplayChatMessage), line.passes ? 1 : 0)
                << line.at;
            if(line.waitSeconds >= 0)
            {
                const std::string warning =
                    "FLOOD PROTECTION: You must wait " + std::to_string(line.waitSeconds) + " seconds...";
                EXPECT_EQ(messagesOf(talker), std::vector<std::string>{warning}) << line.at;
            }
        }
        // Ends the talker's connection before the next timeline adds another talker of the same
        // name.
        talker->on_connection_timed_out();
    }
}

TEST_F(Calls, TeamChatReachesOnlyTheTeamAndQuickChatFiftyFiveIsSilent)
{
    RecordingSounds sounds;
    RecordingConnection* const blue = addRecordingClient("Blue1");
    RecordingConnection* const red = addRecordingClient("Red1");
    // Red moves to team 1 while Blue stays on team 0.
    red->getClientRef()->team = 1;
    blue->calls.clear();
    red->calls.clear();
    // false sends to the team only, so Blue sees its own line and Red gets none.
    blue->rpc_c2sSendChat(false, "to my team");
    EXPECT_EQ(countCalls(blue, &GameConnection::rpc_s2cDisplayChatMessage), 1);
    EXPECT_EQ(countCalls(red, &GameConnection::rpc_s2cDisplayChatMessage), 0);
    EXPECT_EQ(messagesOf(blue), std::vector<std::string>{"Blue1: to my team"});

    red->calls.clear();
    // Quick chat 55 plays no voice, while 30 does, so only the pair (2, 30) is recorded.
    red->rpc_c2sSendChatSTE(true, 2, 55, intern("no voice"));
    red->rpc_c2sSendChatSTE(true, 2, 30, intern("Help!"));
    messagesOf(red);
    EXPECT_EQ(sounds.voices, (std::vector<std::pair<uint32_t, uint32_t>>{{2, 30}}));
}

// A chat line's control bytes and DEL reach no screen: the server relays
// the line with spaces in their place, plain chat and quick chat alike, and
// a client shows any server's line the same way.
TEST_F(Calls, ChatLinesHoldNoControlBytes)
{
    // Tab, DEL, bell and newline each become one space; byte 0xE9, above 127, passes unchanged.
    struct Row
    {
        std::string sent;
        std::string shown;
    } const rows[] = {
        {"tab\there", "tab here"},
        {"del\x7F!", "del !"},
        {"bell\a, line\nend", "bell , line end"},
        {"caf\xE9", "caf\xE9"},
    };
    int player = 0;
    for(const Row& row : rows)
    {
        SCOPED_TRACE(row.sent);
        const std::string name = "Ace" + std::to_string(player++);
        RecordingConnection* const talker = addRecordingClient(name.c_str());
        talker->calls.clear();
        talker->rpc_c2sSendChat(true, row.sent.c_str());
        // Quick chat 55 carries the line as its text, and the server cleans it the same way.
        talker->rpc_c2sSendChatSTE(true, 2, 55, intern(row.sent.c_str()));
        EXPECT_EQ(messagesOf(talker), (std::vector<std::string>{name + ": " + row.shown, name + ": " + row.shown}));
    }

    RecordingScreens seen;
    // A client connection shows server lines through the screens, and DEL and tab become spaces in
    // the name and the text alike, so "a", DEL, tab, "b" shows as "a  b" with two spaces.
    ref_ptr<GameConnection> client = new(__FILE__, __LINE__) GameConnection(true);
    client->rpc_s2cDisplayChatMessage(true, intern("Ev\x7Fil"), "a\x7F\tb");
    client->rpc_s2cDisplayChatMessageSTE(false, 2, 55, intern("Ev\x7Fil"), intern("c\x7F"));
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"Ev il: a  b", "Ev il: c "}));
}

TEST_F(Calls, VoiceGoesToEveryoneButTheSpeakerUnlessEchoed)
{
    RecordingConnection* const speaker = addRecordingClient("Speaker");
    RecordingConnection* const listener = addRecordingClient("Listener");
    speaker->calls.clear();
    listener->calls.clear();
    // Seven bytes of voice data; their content plays no part in the test.
    ref_ptr<byte_buffer> voice = new(__FILE__, __LINE__) byte_buffer(7);
    // With echo off, the speaker gets nothing back and the listener gets one relay.
    speaker->rpc_c2sVoiceChat(false, voice);
    EXPECT_EQ(countCalls(speaker, &GameConnection::rpc_s2cVoiceChat), 0);
    EXPECT_EQ(countCalls(listener, &GameConnection::rpc_s2cVoiceChat), 1);
    // With echo on, the speaker gets its own voice back as well.
    speaker->rpc_c2sVoiceChat(true, voice);
    EXPECT_EQ(countCalls(speaker, &GameConnection::rpc_s2cVoiceChat), 1);
}

TEST_F(Calls, ALevelChangeWithAnEmptyLevelListAnnouncesNothing)
{
    RecordingConnection* const admin = addRecordingClient("Admin");
    admin->setIsAdmin(true);
    admin->calls.clear();
    // A negative, a first and a past-the-end index all announce nothing when no level can load.
    for(int32_t index : {-1, 0, 3})
        admin->rpc_c2sRequestLevelChange(index);
    EXPECT_TRUE(messagesOf(admin).empty()) << "nothing loads, so nothing is announced";
}

TEST_F(Calls, TheReadyAnswerCountsOnlyForTheCurrentSequence)
{
    RecordingConnection* const client = addRecordingClient("Ace");
    const uint32_t sequence = client->get_replicating_sequence();
    // An answer for a later sequence leaves the client not ready; only an answer for the current
    // sequence counts.
    client->rpc_c2sSyncMessagesComplete(sequence + 1);
    EXPECT_FALSE(client->getClientRef()->readyForRegularGhosts);
    client->rpc_c2sSyncMessagesComplete(sequence);
    EXPECT_TRUE(client->getClientRef()->readyForRegularGhosts);
}

// ---- The client's side ------------------------------------------------------------

// The engine context, current before anything that needs it is made.
struct CurrentEngine
{
    // Declared first in ClientCalls, it makes the context current before the client game and the
    // connection are built.
    CurrentEngine() { engine.set_current_on_thread(); }
    context engine;
};

class ClientCalls : public testing::Test
{
protected:
    ClientCalls()
    {
        // The client game is set in the services before the connection is made, and the destructor
        // resets the services.
        gameServices().clientGame = &clientGame;
        connection = new(__FILE__, __LINE__) GameConnection(true);
        // Builds a scoreboard with Blue at team index 0 and Red at index 1, and clients One, Two
        // and Three at positions 0..2.
        connection->rpc_s2cResetScoreboard(intern("Arena"), intern(""), intern("KrizzMatch"), intern(""), 1, 8);
        connection->rpc_s2cAddTeam(intern("Blue"), 0, 0, 1);
        connection->rpc_s2cAddTeam(intern("Red"), 1, 0, 0);
        for(const char* name : {"One", "Two", "Three"})
            connection->rpc_s2cAddClient(intern(name), false, false, false);
    }
    ~ClientCalls() override { gameServices() = GameServices(); }

    Scoreboard& scoreboard() { return clientGame.getScoreboard(); }

    CurrentEngine engine;
    TestGame clientGame;
    RecordingScreens screens;
    ref_ptr<GameConnection> connection;
};

TEST_F(ClientCalls, JoinedTeamStoresAnyIndexButNamesOnlyRealTeams)
{
    // Index 1 names Red, so only Two's line is shown; -1 and 7 are stored without a line, and
    // Nobody, who is not on the scoreboard, is ignored.
    connection->rpc_s2cClientJoinedTeam(intern("Two"), 1, true);
    connection->rpc_s2cClientJoinedTeam(intern("Three"), uint32_t(-1), true);
    connection->rpc_s2cClientJoinedTeam(intern("Nobody"), 0, true);
    connection->rpc_s2cClientJoinedTeam(intern("One"), 7, true);
    EXPECT_EQ(scoreboard().findClientRef(intern("Two"))->team, 1);
    EXPECT_EQ(scoreboard().findClientRef(intern("Three"))->team, -1);
    EXPECT_EQ(scoreboard().findClientRef(intern("One"))->team, 7);
    EXPECT_EQ(screens.lines, std::vector<std::string>{"Two joined team Red."});
    // After the recount, only Two counts, in team 1.
    scoreboard().countTeamPlayers(false);
    EXPECT_EQ(scoreboard().getTeam(0).numPlayers, 0);
    EXPECT_EQ(scoreboard().getTeam(1).numPlayers, 1) << "teams -1 and 7 count nowhere";
}

TEST_F(ClientCalls, ScoreboardUpdatesFillOnlyWhatEveryListCovers)
{
    array<GameConnection::PingValue> pings;
    array<GameConnection::ScoreValue> scores;
    array<GameConnection::CountValue> flags, kills, deaths;
    // There are five pings but only two of each other list, so positions 0 and 1 are filled and
    // position 2 keeps its ping of 0.
    for(int i = 0; i < 5; i++)
        pings.push_back(GameConnection::PingValue(10 * (i + 1)));
    for(int i = 0; i < 2; i++)
    {
        scores.push_back(GameConnection::ScoreValue(100 + i));
        flags.push_back(GameConnection::CountValue(i));
        kills.push_back(GameConnection::CountValue(5 + i));
        deaths.push_back(GameConnection::CountValue(7 + i));
    }
    connection->rpc_s2cScoreboardUpdate(pings, scores, flags, kills, deaths);
    EXPECT_EQ(scoreboard().getClient(0)->ping, 10u);
    EXPECT_EQ(scoreboard().getClient(1)->score, 101);
    EXPECT_EQ(scoreboard().getClient(1)->kills, 6);
    EXPECT_EQ(scoreboard().getClient(2)->ping, 0u) << "position 2 is past the shortest list";
}

TEST_F(ClientCalls, ATeamScoreForATeamThatIsNotThereIsDropped)
{
    // Only teams 0 and 1 exist, so team 2 and -1 taken as unsigned are dropped.
    connection->rpc_s2cSetTeamScore(1, 3);
    connection->rpc_s2cSetTeamScore(2, 9);
    connection->rpc_s2cSetTeamScore(uint32_t(-1), 9);
    EXPECT_EQ(scoreboard().getTeam(1).score, 3);
    EXPECT_EQ(scoreboard().getTeam(0).score, 0);
}

TEST_F(ClientCalls, AFloodOfRefusedValuesLogsOnlyABurstOfLines)
{
    lan_test::NetLog log;
    // There are fifty refusals of the same team score, but the log keeps only default_burst of
    // their lines.
    for(int i = 0; i < 50; i++)
        connection->rpc_s2cSetTeamScore(9, 1);
    const long refusals = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
        return line.find("score for team 9, which this level does not have; dropped") != std::string::npos;
    });
    EXPECT_EQ(refusals, long(log_budget::default_burst));
}

TEST_F(ClientCalls, MessagesWithoutAColourOrSoundRowAreDropped)
{
    // Colour 6 and sound 36 have rows, while colour 7 and sound 37 do not; a message that lacks
    // either row is dropped whole.
    connection->rpc_s2cDisplayMessage(6, 36, intern("shown"));
    connection->rpc_s2cDisplayMessage(7, 3, intern("no such colour"));
    connection->rpc_s2cDisplayMessage(2, 37, intern("no such sound"));
    ASSERT_EQ(screens.shown.size(), 1u);
    EXPECT_EQ(screens.shown[0].text, "shown");
    // The kill line is formatted with the killer first.
    connection->rpc_s2cKillMessage(intern("Victim"), intern("Killer"));
    EXPECT_EQ(screens.lines.back(), "Killer krizzed Victim");
}

TEST_F(ClientCalls, AnEmptyVoidListClearsEveryWall)
{
    // Two boxes and a ball: the empty void list marks the boxes for deletion, and
    // processDeleteList removes them, leaving the ball.
    makeBox(&clientGame, vec2(0, 0), vec2(10, 10));
    makeBox(&clientGame, vec2(50, 0), vec2(60, 10));
    makeBall(&clientGame, vec2(200, 200));
    connection->rpc_s2cAddVoid(array<float>());
    clientGame.processDeleteList(1);
    EXPECT_EQ(clientGame.getGameObjectList().size(), 1u);
}

TEST_F(ClientCalls, FormatOutputString)
{
    array<indexed_string> names;
    names.push_back(intern("Ann"));
    names.push_back(intern("Bob"));
    array<indexed_string> one;
    one.push_back(intern("Ann"));
    array<string> texts;
    texts.push_back("txt");
    array<int32_t> numbers;
    numbers.push_back(-42);
    // %eN, %sN and %iN insert entry N of the names, texts or numbers; an index past a list's end
    // inserts nothing, an unknown letter after % and a trailing % stay as written, and %e with no
    // name list stays as %e.
    struct Case
    {
        const char* format;
        const array<indexed_string>* e;
        std::string expected;
    } const cases[] = {
        {"%e0 was kicked from the game by %e1.", &names, "Ann was kicked from the game by Bob."},
        {"%e0 was kicked from the game by %e1.", &one, "Ann was kicked from the game by ."},
        {"100%x and %s0 %i0 %e9 end %", &names, "100%x and txt -42  end %"},
        {"%e", nullptr, "%e"},
    };
    for(const Case& c : cases)
    {
        char out[256];
        GameConnection::formatOutputString(out, sizeof out, c.format, c.e, &texts, &numbers);
        EXPECT_EQ(std::string(out), c.expected) << c.format;
    }
    // A 300-byte format is cut to 255 characters, one less than the buffer, so the terminator
    // fits.
    std::string longFormat(300, 'x');
    char out[256];
    GameConnection::formatOutputString(out, sizeof out, longFormat.c_str(), nullptr, nullptr, nullptr);
    EXPECT_EQ(std::string(out), std::string(255, 'x'));
}

} // namespace
