// A match of the plain game type from join to game over: team choice,
// spawning and respawning, kill scoring, the clock and its sync, the end of
// the match and its announcement, team changes, leaving and places.
#include "game/grenade_projectile.h"
#include "tests/modes/match_runner.h"

#include <cmath>

using namespace match_test;

namespace
{

// GameType 10 8 gives a ten-minute match with a score limit of 8. Each team has one spawn point on
// the x axis.
const char* const two_teams = "GameType 10 8\n"
                              "Team Blue 0 0 1\n"
                              "Team Red 1 0 0\n"
                              "Spawn 0 -10 0\n"
                              "Spawn 1 10 0\n";

// With a single team, killing another player scores as an enemy kill, and the winner is the best
// player.
const char* const one_team = "GameType 10 8\n"
                             "Team Solo 1 1 0\n"
                             "Spawn 0 0 0\n";

class Match : public MatchRunner
{
protected:
    // These levels have no GridSize line, so spawn coordinates use the default grid size.
    void hostLevel(const char* text)
    {
        writeLevel("level.txt", text);
        host("level.txt");
    }
    // A level ended and a fresh server for the next case of a table.
    void closeServer()
    {
        // The table tests call this after each case so that the next hostLevel starts with no
        // server and no client records from the case before.
        clients.clear();
        delete server;
        server = nullptr;
    }
};

// ---- Joining ----------------------------------------------------------------------------

TEST_F(Match, AJoiningClientGoesToTheTeamWithFewestHumansThenLowestScoreThenLowestIndex)
{
    struct Case
    {
        const char* name;
        std::vector<int> humans; // per team
        uint32_t botsPerTeam;    // 0: no bots
        std::vector<int> scores; // per team
        int32_t expected;
    };
    // Preference goes to fewest humans, then lowest team score, then lowest index. In the last
    // row, teams 1 and 2 have no humans, and team 2's score of 4 beats team 1's 5.
    const Case cases[] = {
        {"empty teams", {0, 0}, 0, {0, 0}, 0},
        {"fewer humans", {2, 1}, 0, {0, 0}, 1},
        {"equal humans, lower score", {1, 1}, 0, {3, 1}, 1},
        {"equal humans and scores", {1, 1}, 0, {2, 2}, 0},
        // Four players a team: 2 humans and 2 bots, 1 human and 3 bots.
        {"bots do not count", {2, 1}, 4, {0, 0}, 1},
        {"three teams", {1, 1, 0}, 0, {0, 0, 0}, 2},
        {"three teams, the score breaks a tie", {1, 0, 0}, 0, {0, 5, 4}, 2},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Bots are reset on every pass so that a case without bots is not affected by the previous
        // case.
        gameServices().bots = nullptr;
        gameServices().settings.botsEnabled = false;
        if(c.botsPerTeam)
        {
            useBots(c.botsPerTeam);
            // Each team is filled to exactly botsPerTeam players, so the bot count checked below
            // is botsPerTeam minus that team's humans: 4 - 2 = 2 and 4 - 1 = 3.
            gameServices().settings.botsFillToLargestTeam = false;
        }
        // A bare GameType line, then n teams, each with one spawn point at the origin.
        std::string level = "GameType\n";
        for(size_t t = 0; t < c.humans.size(); t++)
            level += "Team T" + std::to_string(t) + " 1 1 1\nSpawn " + std::to_string(t) + " 0 0\n";
        hostLevel(level.c_str());
        for(size_t t = 0; t < c.humans.size(); t++)
        {
            for(int i = 0; i < c.humans[t]; i++)
                join(("human" + std::to_string(t) + std::to_string(i)).c_str(), int32_t(t));
            // Team scores are set on the scoreboard after that team's humans join and before the
            // newcomer arrives.
            scoreboard().getTeam(uint32_t(t)).score = c.scores[t];
        }
        for(size_t t = 0; t < c.humans.size(); t++)
            EXPECT_EQ(botsOf(int32_t(t)).size(), c.botsPerTeam ? c.botsPerTeam - c.humans[t] : 0) << t;
        // Joining without a team leaves the choice to the game type.
        EXPECT_EQ(join("newcomer")->record()->team, c.expected);
        closeServer();
    }
}

TEST_F(Match, AnAskedTeamIsTakenWhenTheLevelHasIt)
{
    hostLevel(two_teams);
    join("first", 0);
    // "first" and "loyal" fill team 0. So "stray", asking for team 7 which the level lacks, lands
    // on the empty team 1, and "negative" then goes to team 1 too, which has 1 human against 2.
    EXPECT_EQ(join("loyal", 0)->record()->team, 0) << "a team the level has is taken as asked";
    EXPECT_EQ(join("stray", 7)->record()->team, 1) << "a team the level lacks: the game type chooses";
    EXPECT_EQ(join("negative", -5)->record()->team, 1);
}

// ---- Spawning -----------------------------------------------------------------------------

TEST_F(Match, TheFirstShipComesOnTheTickThatEndsTheHundredMillisecondWait)
{
    // Team 0 has three spawn points, at x 1, 2 and 3 in grid units. With the default grid the
    // third lies at 3 × 256 = 768.
    hostLevel("GameType\nTeam Blue 0 0 1\nSpawn 0 1 0\nSpawn 0 2 0\nSpawn 0 3 0\n");
    MatchClient* const ace = join("Ace");
    // The spawn point first (2 of 0..2), then the drift's x and y.
    random.scriptIntegers({2, 0xFFFFFFFF, 0});
    // Nine 10 ms ticks make 90 ms, short of the 100 ms wait; the tenth tick brings the ship.
    tick(9);
    EXPECT_EQ(ace->ship(), nullptr) << "90 ms after joining";
    tick();
    Ship* const ship = ace->ship();
    ASSERT_NE(ship, nullptr) << "100 ms after joining";
    // All three scripted integers are used up, so spawning draws nothing else.
    EXPECT_TRUE(random.bytes.empty()) << "three draws";
    // The expected numbers put the drift at 10/√2 ≈ 7.07 on each axis: x is positive from the top
    // value and y negative from 0. The velocity matches the position offset.
    const float drift = 10 / std::sqrt(2.0f);
    EXPECT_NEAR(ship->getActualPos().x, 3 * 256 + drift, 1e-3);
    EXPECT_NEAR(ship->getActualPos().y, -drift, 1e-3);
    EXPECT_NEAR(ship->getActualVel().x, drift, 1e-3);
    EXPECT_NEAR(ship->getActualVel().y, -drift, 1e-3);
    EXPECT_TRUE(ship->isInvul()) << "spawn protection";
    EXPECT_STREQ(ship->getName(), "player");
    EXPECT_EQ(ship->getOwner(), ace);
    EXPECT_EQ(ship->getTeam(), 0);
    EXPECT_EQ(ship->getPlayerName(), ace->getClientName());
    EXPECT_FALSE(ship->isAIShip());
}

TEST_F(Match, ANewShipComesFifteenHundredMillisecondsAfterTheDeathWhileTheWreckStillLies)
{
    // Two bots at the start; the human takes the place of one.
    useBots(2);
    // One team and two bots; after the human joins, only one bot stays.
    hostLevel(one_team);
    MatchClient* const human = join("Human");
    ASSERT_EQ(botsOf().size(), 1u);
    AIConnection* const robo = bot(0);
    runFor(100);
    ASSERT_NE(human->ship(), nullptr);
    ASSERT_NE(shipOf(robo), nullptr);
    for(GameConnection* client : {static_cast<GameConnection*>(human), static_cast<GameConnection*>(robo)})
    {
        SCOPED_TRACE(client->getClientName().c_str());
        // Held as a safe_ptr so that the wreck can still be checked after the client gets a new
        // ship.
        const safe_ptr<Ship> wreck = shipOf(client);
        killBy(client, nullptr);
        // At 1490 ms the client's ship is still the wreck; the next 10 ms tick replaces it.
        runFor(1490);
        EXPECT_EQ(shipOf(client), wreck.get_pointer()) << "1490 ms after the death";
        tick();
        EXPECT_NE(shipOf(client), wreck.get_pointer()) << "1500 ms after the death";
        EXPECT_TRUE(wreck.is_valid()) << "the wreck is freed only after 1500 ms of its own";
        EXPECT_FALSE(shipOf(client)->isDestroyed());
    }
    Ship* const live = human->ship();
    // Bringing the respawn timer close to expiry while the ship is alive still leaves the ship in
    // place.
    human->record()->respawnTimer.reset(10);
    tick();
    EXPECT_EQ(human->ship(), live) << "a live ship is never replaced";
}

TEST_F(Match, ABotShipComesFromTheBotSystemWithItsTasksAndNoSpawnProtection)
{
    useBots(1);
    hostLevel(one_team);
    EXPECT_EQ(bots.asked, (std::vector<std::string>{"task manager 0", "task manager 0"}))
        << "one per team, each time the level is read (for the list, then to play)";
    // Cleared so that only the requests made at spawn are compared.
    bots.asked.clear();
    AIConnection* const robo = bot(0);
    ASSERT_NE(robo, nullptr);
    runFor(100);
    Ship* const ship = shipOf(robo);
    ASSERT_NE(ship, nullptr);
    const std::string name = nameOf(robo);
    // The bot system is asked for the bot's ship and then for its tasks, each by the bot's name.
    EXPECT_EQ(bots.asked, (std::vector<std::string>{"ship " + name, "tasks " + name}));
    EXPECT_EQ(name, ship->getName());
    EXPECT_TRUE(ship->isAIShip());
    EXPECT_NE(dynamic_cast<AIShip*>(ship), nullptr);
    EXPECT_FALSE(ship->isInvul());
    EXPECT_EQ(ship->getOwner(), robo);
}

TEST_F(Match, AClientOfATeamWithoutSpawnPointsWaitsWithoutAShip)
{
    // Team 1, "Empty", has no Spawn line; the level still loads and logs this.
    hostLevel("GameType\nTeam Blue 0 0 1\nTeam Empty 1 0 0\nSpawn 0 0 0\n");
    EXPECT_TRUE(log.has("Level level.txt: team Empty has no spawn point; its players get no ship"));
    MatchClient* const stranded = join("Stranded", 1);
    // One scripted integer is four bytes. Finding all four still there after 3000 ms shows that no
    // spawn point was drawn.
    random.scriptIntegers({7});
    runFor(3000);
    EXPECT_EQ(stranded->ship(), nullptr);
    EXPECT_EQ(random.bytes.size(), 4u) << "no spawn point is drawn";
    // A timer above zero means another respawn try is scheduled.
    EXPECT_GT(stranded->record()->respawnTimer.getCurrent(), 0u) << "it keeps trying";
    const std::vector<std::string> notices = stranded->received("rpc_s2cDisplayMessageE");
    ASSERT_EQ(notices.size(), 2u) << "the player is told why at each try";
    // The team name travels as an argument for the %e0 placeholder, not inside the format string.
    EXPECT_NE(notices[1].find("Team %e0 has no spawn point on this level"), std::string::npos) << notices[1];
    EXPECT_NE(notices[1].find("Empty"), std::string::npos) << notices[1];
}

// ---- Kills -------------------------------------------------------------------------------------

TEST_F(Match, KillScoring)
{
    // Who kills the victim: someone on the other team, someone on its own team, the victim itself,
    // no object at all, or an object that belongs to no client.
    enum Killer
    {
        Enemy,
        Teammate,
        Self,
        Nobody,
        Unowned,
    };
    struct Case
    {
        const char* name;
        const char* level;
        Killer killer;
        // The victim starts with 1 point, the others with 0.
        int killerScore, killerKills, victimScore;
        bool killLine;
    };
    // An enemy kill gives the killer 1 point and 1 kill. A team kill costs the killer 1 and gives
    // no kill. A suicide takes the victim from 1 to 0. With no killer, or an unowned object, only
    // the death counts and no kill line goes out. On one team, the other player scores as an enemy
    // would.
    const Case cases[] = {
        {"team game, enemy", two_teams, Enemy, 1, 1, 1, true},
        {"team game, teammate", two_teams, Teammate, -1, 0, 1, true},
        {"team game, suicide", two_teams, Self, 0, 0, 0, true},
        {"team game, no killer", two_teams, Nobody, 0, 0, 1, false},
        {"team game, object of no client", two_teams, Unowned, 0, 0, 1, false},
        {"one team, other player", one_team, Teammate, 1, 1, 1, true},
        {"one team, suicide", one_team, Self, 0, 0, 0, true},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostLevel(c.level);
        // With one team, "Enemy" joins team 0 as well.
        const bool teams = scoreboard().teamCount() > 1;
        MatchClient* const victim = join("Victim", 0);
        MatchClient* const mate = join("Mate", 0);
        MatchClient* const enemy = join("Enemy", teams ? 1 : 0);
        runFor(100);
        victim->record()->score = 1;
        GameObject unowned;
        MatchClient* const killer =
            c.killer == Enemy ? enemy : (c.killer == Teammate ? mate : (c.killer == Self ? victim : nullptr));
        // Clears what the mate has received so that only the kill line is compared; the mate is
        // also the killer in the Teammate row.
        mate->forget();
        if(c.killer == Unowned)
            killBy(victim, &unowned);
        else
            kill(victim, killer);
        // A suicide's result is checked through victimScore, and with no killer there is nothing
        // to check.
        if(killer && killer != victim)
        {
            EXPECT_EQ(killer->record()->score, c.killerScore);
            EXPECT_EQ(killer->record()->kills, c.killerKills);
        }
        EXPECT_EQ(victim->record()->score, c.victimScore);
        EXPECT_EQ(victim->record()->kills, 0);
        EXPECT_EQ(victim->record()->deaths, 1) << "a death counts whoever killed";
        const std::vector<std::string> lines = mate->received("rpc_s2cKillMessage");
        if(c.killLine)
        {
            EXPECT_EQ(lines, std::vector<std::string>{"rpc_s2cKillMessage(\"Victim\", \"" +
                                                      std::string(killer->getClientName().c_str()) + "\")"});
        }
        else
        {
            EXPECT_TRUE(lines.empty());
        }
        closeServer();
    }
}

TEST_F(Match, ATeamKillersScoreStaysBelowZeroUntilItDiesItself)
{
    hostLevel(two_teams);
    MatchClient* const killer = join("Killer", 0);
    MatchClient* const mate = join("Mate", 0);
    runFor(100);
    kill(mate, killer);
    // 1500 ms lets the mate respawn before it is killed again.
    runFor(1500);
    kill(mate, killer);
    EXPECT_EQ(killer->record()->score, -2);
    EXPECT_EQ(killer->messages(), (std::vector<std::string>{"Killer krizzed Mate", "Killer krizzed Mate"}));
    runFor(1500);
    // The roles swap: the mate takes -1 for its own team kill, and the killer, at -2, is lifted to
    // 0 by dying.
    kill(killer, mate);
    EXPECT_EQ(killer->record()->score, 0) << "the victim is kept from going below 0";
    EXPECT_EQ(mate->record()->score, -1);
}

TEST_F(Match, AWreckHitAgainScoresNothing)
{
    hostLevel(two_teams);
    MatchClient* const victim = join("Victim", 0);
    MatchClient* const enemy = join("Enemy", 1);
    runFor(100);
    Ship* const wreck = victim->ship();
    kill(victim, enemy);
    DamageInfo again{};
    again.damageAmount = 1;
    again.damagingObject = enemy->ship();
    // A second kill on the wreck and a second report to the game type add no score and no death,
    // and they leave the 1500 ms respawn timer as it was.
    wreck->kill(&again);
    gameType()->controlObjectForClientKilled(victim, wreck, enemy->ship());
    EXPECT_EQ(enemy->record()->score, 1);
    EXPECT_EQ(victim->record()->deaths, 1);
    EXPECT_EQ(victim->record()->respawnTimer.getCurrent(), 1500u);
}

// Damage equal to the health left kills: two full bursts take a ship of full
// health to exactly 0, and the thrower scores.
TEST_F(Match, TwoFullBurstsKillAShipOfFullHealthAndTheThrowerScores)
{
    hostLevel(two_teams);
    MatchClient* const victim = join("Victim", 0);
    MatchClient* const enemy = join("Enemy", 1);
    runFor(100);
    // Flying through the spawn protection first lets the bursts do damage.
    fly(victim, Ship::spawn_protection_ms);
    Ship* const ship = victim->ship();
    ASSERT_FLOAT_EQ(ship->getHealth(), 1.0f);
    for(float side : {1.0f, -1.0f})
    {
        // Each grenade bursts half the inner radius away from the ship, once on each side, and
        // takes half the ship's health.
        const vec2 at = ship->getActualPos() + vec2(side * GrenadeProjectile::inner_radius / 2, 0);
        GrenadeProjectile* const grenade = new(__FILE__, __LINE__) GrenadeProjectile(at, vec2(), 1000, enemy->ship());
        grenade->addToGame(server);
        grenade->explode(at);
        EXPECT_FALSE(side > 0 && ship->isDestroyed()) << "half its health is left after the first";
    }
    EXPECT_EQ(ship->getHealth(), 0.0f);
    EXPECT_TRUE(ship->isDestroyed());
    EXPECT_EQ(enemy->record()->score, 1);
    EXPECT_EQ(enemy->record()->kills, 1);
    EXPECT_EQ(victim->record()->deaths, 1);
}

TEST_F(Match, BotsTauntAfterKillsOnlyWhileTheyChat)
{
    useBots();
    gameServices().settings.botChat = true;
    hostLevel(two_teams);
    MatchClient* const human = join("Human", 1);
    AIConnection* const robo = bot(0);
    ASSERT_NE(robo, nullptr);
    runFor(100);
    bots.asked.clear();
    kill(human, robo);
    EXPECT_EQ(bots.asked, std::vector<std::string>{"taunt kill " + nameOf(robo)});
    // Waiting 1500 ms lets the killed ship respawn before the next kill.
    runFor(1500);
    bots.asked.clear();
    gameServices().settings.botChat = false;
    kill(robo, human);
    EXPECT_TRUE(bots.asked.empty());
    runFor(1500);
    bots.asked.clear();
    gameServices().settings.botChat = true;
    kill(robo, human);
    EXPECT_EQ(bots.asked, std::vector<std::string>{"taunt death " + nameOf(robo)});
}

// ---- The clock and the end of the match -------------------------------------------------------

TEST_F(Match, APlainMatchWithoutScoresEndsInATieOnTimeAndTheNextLevelFollows)
{
    // GameType 0.05 is 0.05 minutes, which is 3000 ms. next.txt follows in the host list.
    writeLevel("short.txt", "GameType 0.05\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n");
    writeLevel("next.txt", "GameType\nLevelName Next\nTeam Green 0 1 0\nSpawn 0 0 0\n");
    host("short.txt next.txt");
    MatchClient* const ace = join("Ace");
    runFor(2990);
    EXPECT_FALSE(gameType()->isGameOver());
    // Clears earlier traffic so that only the game-over messages are compared.
    ace->forget();
    tick();
    EXPECT_TRUE(gameType()->isGameOver()) << "at 3000 ms";
    // 3000 ms is also a whole second of the server's scoreboard clock: after
    // game over every client gets the board, asked for or not.
    EXPECT_EQ(ace->received(), (std::vector<std::string>{
                                   "rpc_s2cSetGameOver(true)",
                                   "rpc_s2cDisplayMessage(6, 25, \"The game ended in a tie.\")",
                                   "rpc_s2cScoreboardUpdate([0], [0], [0], [0], [0])",
                               }));
    // The tick that ended the match counts towards the 5000 ms wait.
    runFor(4980);
    // The clock now reads 3000 + 4980 = 7980 ms. The wait has counted 10 + 4980 = 4990 ms, one
    // tick short of 5000.
    EXPECT_EQ(server->getCurrentLevelIndex(), 0) << "7980 ms";
    tick();
    EXPECT_EQ(server->getCurrentLevelIndex(), 1) << "7990 ms";
    EXPECT_FALSE(gameType()->isGameOver());
    EXPECT_STREQ(gameType()->getLevelName().c_str(), "Next");
}

TEST_F(Match, AnAdministratorsLevelChangeLoadsTheLevelAndNamesIt)
{
    writeLevel("a.txt", std::string(one_team) + "LevelName Alpha\n");
    writeLevel("b.txt", std::string(two_teams) + "LevelName Beta\n");
    host("a.txt b.txt");
    MatchClient* const admin = join("Admin");
    MatchClient* const plain = join("Plain");
    admin->setIsAdmin(true);
    ASSERT_EQ(scoreboard().teamCount(), 1u);
    admin->rpc_c2sRequestLevelChange(1);
    EXPECT_EQ(server->getCurrentLevelIndex(), 1);
    EXPECT_STREQ(gameType()->getLevelName().c_str(), "Beta");
    EXPECT_EQ(scoreboard().teamCount(), 2u) << "the level's teams are loaded";
    EXPECT_EQ(scoreboard().getClientCount(), 2u) << "both clients rejoined";
    // -1 asks for the level after index 1, which wraps round to index 0.
    admin->rpc_c2sRequestLevelChange(-1);
    EXPECT_STREQ(gameType()->getLevelName().c_str(), "Alpha") << "the next level, wrapping to the first";
    const std::vector<std::string> told = plain->messages();
    EXPECT_NE(std::find(told.begin(), told.end(), "Admin changed the level to Beta."), told.end());
    EXPECT_NE(std::find(told.begin(), told.end(), "Admin changed the level to Alpha."), told.end());
}

TEST_F(Match, TheMatchClockFollowsTheGameTypeLine)
{
    struct Case
    {
        const char* line;
        uint32_t endsAt; // 0: never
    };
    // The number is minutes: no number gives 600000 ms and 0.5 gives 30000. 0 or a negative value
    // turns the clock off, which is checked at 700000 ms.
    const Case cases[] = {{"GameType", 600000}, {"GameType 0.5", 30000}, {"GameType 0", 0}, {"GameType -3", 0}};
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        hostLevel((std::string(c.line) + "\nTeam Blue 0 0 1\nSpawn 0 0 0\n").c_str());
        const uint32_t end = c.endsAt ? c.endsAt : 700000;
        // The server is stepped directly, so the step that reaches the end is the one expected to
        // end the match.
        server->idle(end - 10);
        EXPECT_FALSE(gameType()->isGameOver());
        server->idle(10);
        EXPECT_EQ(gameType()->isGameOver(), c.endsAt != 0);
        closeServer();
    }
}

TEST_F(Match, TheRemainingTimeIsSentEveryThirtySeconds)
{
    hostLevel(one_team);
    MatchClient* const ace = join("Ace");
    runFor(29990);
    EXPECT_TRUE(ace->received("rpc_s2cSetTimeRemaining").empty());
    tick();
    // The sync goes out before this tick's time is taken off the clock.
    EXPECT_EQ(ace->received("rpc_s2cSetTimeRemaining"),
              std::vector<std::string>{"rpc_s2cSetTimeRemaining(570010)"});
    runFor(30000);
    EXPECT_EQ(ace->received("rpc_s2cSetTimeRemaining"),
              (std::vector<std::string>{"rpc_s2cSetTimeRemaining(570010)", "rpc_s2cSetTimeRemaining(540010)"}));
}

TEST_F(Match, ReachingTheScoreLimitEndsTheMatchOnceAndNamesTheWinningTeam)
{
    // GameType 10 3 sets the score limit to 3.
    hostLevel("GameType 10 3\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n");
    MatchClient* const ace = join("Ace");
    gameType()->setTeamScore(1, 2);
    EXPECT_FALSE(gameType()->isGameOver());
    ace->forget();
    gameType()->setTeamScore(1, 3);
    // After game over, team 0's score is still set and sent, but there is no second game over and
    // no second win message.
    gameType()->setTeamScore(0, 5);
    EXPECT_EQ(ace->received(), (std::vector<std::string>{
                                   "rpc_s2cSetTeamScore(1, 3)",
                                   "rpc_s2cSetGameOver(true)",
                                   "rpc_s2cDisplayMessageE(6, 24, \"%e0%e1 wins the game!\", [\"Team \", \"Red\"])",
                                   "rpc_s2cSetTeamScore(0, 5)",
                               }));
    EXPECT_EQ(ace->messages(), std::vector<std::string>{"Team Red wins the game!"});
    EXPECT_EQ(scoreboard().getTeam(0).score, 5);

    gameType()->setTeamScore(4, 1);
    EXPECT_TRUE(log.has("Score for team 4, which the level does not have; ignored"));
}

TEST_F(Match, TheWinnerWalk)
{
    struct Case
    {
        const char* name;
        const char* level;
        std::vector<int> teamScores;
        std::vector<int> clientScores;
        std::string message;
    };
    const char* const three_teams = "GameType\nTeam A 1 0 0\nTeam B 0 1 0\nTeam C 0 0 1\n"
                                    "Spawn 0 0 0\nSpawn 1 0 0\nSpawn 2 0 0\n";
    // The team with the highest score wins unless another team shares that score. With one team,
    // the best player wins the same way. In {1,1,2}, C is alone at 2; in {2,1,2}, A and C tie.
    const Case cases[] = {
        {"teams tied at 0", three_teams, {0, 0, 0}, {}, "The game ended in a tie."},
        {"a later team ahead ends a tie", three_teams, {1, 1, 2}, {}, "Team C wins the game!"},
        {"a tie with the leader", three_teams, {2, 1, 2}, {}, "The game ended in a tie."},
        {"the first team ahead", three_teams, {3, 1, 2}, {}, "Team A wins the game!"},
        {"one team: the best player", one_team, {0}, {1, 4, 2}, "P1 wins the game!"},
        {"one team: players tied", one_team, {0}, {4, 4, 2}, "The game ended in a tie."},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostLevel(c.level);
        MatchClient* const watcher = join("Watcher");
        // At -1 the watcher never leads, so it cannot change the player rows.
        watcher->record()->score = -1;
        for(size_t i = 0; i < c.clientScores.size(); i++)
            join(("P" + std::to_string(i)).c_str())->record()->score = c.clientScores[i];
        for(size_t t = 0; t < c.teamScores.size(); t++)
            scoreboard().getTeam(uint32_t(t)).score = c.teamScores[t];
        watcher->forget();
        gameType()->gameOverManGameOver();
        EXPECT_EQ(watcher->messages(), std::vector<std::string>{c.message});
        closeServer();
    }
}

// A mode that never changes team scores names its best player whatever the
// number of teams.
class PlayerScoreGameType : public GameType
{
public:
    // Returning true makes the winner the best player even when there are two teams.
    bool winnerIsBestPlayer() override { return true; }
};

TEST_F(Match, AModeOfPlayerScoresNamesItsBestPlayerInATeamGame)
{
    hostLevel(two_teams);
    join("Low")->record()->score = 1;
    MatchClient* const high = join("High");
    high->record()->score = 3;
    PlayerScoreGameType* const mode = new(__FILE__, __LINE__) PlayerScoreGameType();
    mode->addToGame(server);
    high->forget();
    mode->gameOverManGameOver();
    EXPECT_EQ(high->messages(), std::vector<std::string>{"High wins the game!"});
}

TEST_F(Match, GameOverClosesTheLoadoutMenusOfTrackedClients)
{
    hostLevel(one_team);
    MatchClient* const tracked = join("Tracked");
    MatchClient* const other = join("Other");
    runFor(100);
    GameObject zone;
    // Touching a loadout zone puts the client on the tracked list.
    gameType()->shipTouchLoadoutZone(tracked->ship(), &zone);
    tracked->forget();
    other->forget();
    gameType()->gameOverManGameOver();
    EXPECT_EQ(tracked->received().front(), "rpc_s2cCancelLoadoutMenu()") << "before the game-over call";
    EXPECT_TRUE(other->received("rpc_s2cCancelLoadoutMenu").empty());
}

// ---- Team changes and leaving -----------------------------------------------------------------

TEST_F(Match, ChangingTeams)
{
    // Three teams, so that -1 can be seen moving the last team round to the first.
    hostLevel("GameType\nTeam A 1 0 0\nTeam B 0 1 0\nTeam C 0 0 1\n"
              "Spawn 0 0 0\nSpawn 1 0 0\nSpawn 2 0 0\n");
    MatchClient* const mover = join("Mover", 2);
    MatchClient* const watcher = join("Watcher", 0);
    runFor(100);
    Ship* const old = mover->ship();
    watcher->forget();
    // -1 means the next team, wrapping from the last to the first, so team 2 goes to team 0.
    gameType()->changeClientTeam(mover, -1);
    EXPECT_EQ(mover->record()->team, 0) << "team 2 moves on to team 0";
    EXPECT_TRUE(old->isDestroyed());
    EXPECT_EQ(mover->record()->deaths, 0) << "no death counted";
    EXPECT_EQ(watcher->received(), std::vector<std::string>{"rpc_s2cClientJoinedTeam(\"Mover\", 0, true)"});
    // The new ship arrives after 1500 ms, just as after a death.
    runFor(1490);
    EXPECT_EQ(mover->ship(), old);
    tick();
    ASSERT_NE(mover->ship(), old);
    EXPECT_EQ(mover->ship()->getTeam(), 0);

    gameType()->changeClientTeam(mover, 1);
    EXPECT_EQ(mover->record()->team, 1);
    // 3 and -2 are neither -1 nor a team the level has.
    gameType()->changeClientTeam(mover, 3);
    gameType()->changeClientTeam(mover, -2);
    EXPECT_EQ(mover->record()->team, 1) << "a team the level lacks changes nothing";
}

TEST_F(Match, ChangingTeamsNeedsTwoTeams)
{
    hostLevel(one_team);
    MatchClient* const alone = join("Alone");
    runFor(100);
    // With one team, -1 leaves both the team and the ship unchanged.
    gameType()->changeClientTeam(alone, -1);
    EXPECT_EQ(alone->record()->team, 0);
    EXPECT_FALSE(alone->ship()->isDestroyed());
}

TEST_F(Match, ALeavingClientsShipGoesWithoutScoringAndTheOthersAreTold)
{
    hostLevel(two_teams);
    MatchClient* const leaver = join("Leaver", 0);
    MatchClient* const stayer = join("Stayer", 1);
    runFor(100);
    const safe_ptr<Ship> ship = leaver->ship();
    stayer->forget();
    leave(leaver);
    EXPECT_EQ(scoreboard().findClientRef(leaver->getClientName()), nullptr);
    EXPECT_TRUE(ship->isDestroyed());
    EXPECT_EQ(stayer->record()->score, 0);
    EXPECT_EQ(stayer->received(), std::vector<std::string>{"rpc_s2cRemoveClient(\"Leaver\", true)"});
    EXPECT_EQ(server->getPlayerCount(), 1u);
}

TEST_F(Match, AnAdvanceWeaponRequestMovesTheShipToItsNextSlot)
{
    hostLevel(one_team);
    MatchClient* const ace = join("Ace");
    // This request comes before the ship exists and leaves no mark: the single request made after
    // spawning brings the slot to 1.
    gameType()->serverAdvanceWeapon(ace, false);
    runFor(100);
    gameType()->serverAdvanceWeapon(ace, false);
    EXPECT_EQ(ace->ship()->getActiveWeaponSlot(), 1u);
}

// ---- Places ------------------------------------------------------------------------------------

TEST_F(Match, PlacesAreSharedRanksAndTheLeaderChangeIsAnnouncedOnceTheyWereSent)
{
    hostLevel(one_team);
    MatchClient* const a = join("A");
    MatchClient* const b = join("B");
    MatchClient* const c = join("C");
    a->record()->score = 5;
    b->record()->score = 3;
    c->record()->score = 5;
    a->forget();
    b->forget();
    c->forget();
    // Equal scores share a place and the next place is skipped. The false flag marks that this
    // first send names no change of leader.
    gameType()->updateClientPlaces();
    EXPECT_EQ(a->received(), std::vector<std::string>{"rpc_s2cPlaceUpdate(1, false)"});
    EXPECT_EQ(c->received(), std::vector<std::string>{"rpc_s2cPlaceUpdate(1, false)"});
    EXPECT_EQ(b->received(), std::vector<std::string>{"rpc_s2cPlaceUpdate(3, false)"}) << "5, 5, 3 are 1, 1, 3";

    // B at 6 now leads alone, so its update carries true, and A and C at 5 share place 2.
    b->record()->score = 6;
    b->forget();
    gameType()->updateClientPlaces();
    EXPECT_EQ(b->received(), std::vector<std::string>{"rpc_s2cPlaceUpdate(1, true)"}) << "a new leader";
    EXPECT_EQ(a->record()->place, 2);
}

} // namespace
