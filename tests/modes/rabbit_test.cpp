// Rabbit on the match runner: the level line, holding points and the flag's
// return, the damage rule, the kill bonuses, the hull colours, the loadout at
// spawn, and matches played to the score limit.
#include "game/client_session.h"
#include "modes/rabbit_game_type.h"
#include "tests/modes/flag_mode_runner.h"
#include "tests/support/source_path.h"

#include <algorithm>

using namespace match_test;

namespace
{

// One team, the flag in the middle: "RabbitGameType <arguments>" heads it.
std::string warren(const std::string& arguments, const std::string& teams = "Team Hunters 0 1 0\n")
{
    // The spawn lines for teams 0 and 1 sit ten units either side of the flag. The flag line's
    // team -1 leaves it to no team.
    return "RabbitGameType " + arguments + "\n" + teams +
           "Spawn 0 -10 0\nSpawn 0 10 0\nSpawn 1 -10 0\nSpawn 1 10 0\nFlagItem -1 0 0\n";
}

// Runs Rabbit matches with three hunters on one team, each flown through spawn protection before
// the test body starts.
class Rabbit : public FlagModeRunner<RabbitGameType>
{
public:
    // Per TheLevelLine, the default arguments read as a 10 minute match, a limit of 100, a 30 s
    // return and 2 points a minute. That makes the holding period 60000 / 2 = 30000 ms.
    void hostWarren(const std::string& arguments = "10 100 30 2", const std::string& teams = "Team Hunters 0 1 0\n")
    {
        hostLevel(warren(arguments, teams));
        ace = player("Ace", 0);
        bob = player("Bob", 0);
        cal = player("Cal", 0);
        // Spawn protection runs out over the ships' first moves.
        for(MatchClient* client : {ace, bob, cal})
            fly(client, Ship::spawn_protection_ms);
        // Clearing each client's recorded messages after the flights leaves the later checks with
        // only what the test itself causes.
        for(MatchClient* client : {ace, bob, cal})
            client->forget();
    }
    FlagItem* carrot() const { return mode()->getFlag(); }
    int32_t score(MatchClient* client) const { return client->record()->score; }

    MatchClient* ace = nullptr;
    MatchClient* bob = nullptr;
    MatchClient* cal = nullptr;
};

// An empty argument list still gives a score limit of 100. The ship is moved far from the flag at
// the origin before scoping, so only the flag's own scope rule can keep it visible.
TEST_F(Rabbit, TheFlagBelongsToNoTeamAndIsAlwaysInScope)
{
    hostLevel(warren(""));
    EXPECT_EQ(mode()->getScoreLimit(), 100);
    ASSERT_NE(carrot(), nullptr);
    EXPECT_EQ(carrot()->getTeam(), -1);

    MatchClient* const ace = player("Ace", 0);
    ace->ship()->setActualPos(vec2(2000, 2000), true);
    startReplication(ace);
    scope(ace);
    EXPECT_TRUE(inScope(ace, carrot())) << "every client always sees the flag";
}

// Minutes become ms, and the period is 60000 divided by the points a minute, truncated: 7 gives
// 8571 and 9 gives 6666. Zero or negative timers give 0. A return too big for 32 bits is held at
// UINT32_MAX. 120000 a minute divides to 0 and is raised to 1. Three or five arguments fall back
// to 600000 ms and 100 with no timers.
TEST_F(Rabbit, TheLevelLine)
{
    struct Case
    {
        const char* arguments;
        uint32_t gameMs;
        int32_t limit;
        uint32_t returnMs;
        uint32_t periodMs;
    } const cases[] = {
        {"10 100 30 2", 600000, 100, 30000, 30000},
        {"5 20 10 1", 300000, 20, 10000, 60000},
        {"5 20 10 3", 300000, 20, 10000, 20000},
        {"5 20 10 7", 300000, 20, 10000, 8571},
        {"5 20 10 9", 300000, 20, 10000, 6666},
        {"5 20 0 0", 300000, 20, 0, 0},
        {"5 20 -4 -2", 300000, 20, 0, 0},
        {"5 20 99999999999 120000", 300000, 20, UINT32_MAX, 1},
        {"5 20 30", 600000, 100, 0, 0},
        {"5 20 30 2 1", 600000, 100, 0, 0},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        hostLevel(warren(c.arguments));
        EXPECT_EQ(mode()->getRemainingGameTime(), c.gameMs);
        EXPECT_EQ(mode()->getScoreLimit(), c.limit);
        EXPECT_EQ(mode()->getReturnTimer().getPeriod(), c.returnMs);
        EXPECT_EQ(mode()->getScoringTimer().getPeriod(), c.periodMs);
        delete server;
        server = nullptr;
    }
}

TEST_F(Rabbit, HoldingScoresAndALooseFlagComesHome)
{
    hostWarren();
    place(ace, vec2(0, 0));
    touch(ace, carrot());
    ASSERT_EQ(carrot()->getMount(), ace->ship());
    // The 29990 ms run plus the next tick make up the 30000 ms period that earns the first point.
    runFor(29990);
    EXPECT_EQ(score(ace), 0);
    tick();
    EXPECT_EQ(score(ace), 1) << "a point a full period after the grab";
    runFor(30000);
    EXPECT_EQ(score(ace), 2);

    // The flag is dropped ten seconds into the third period.
    runFor(10000);
    place(ace, vec2(1000, 0));
    ace->ship()->setVelocity(vec2(30, 40));
    // The velocity is read after the flight and a tick, when the carried flag has last followed
    // the ship, so the dropped flag can be compared with it.
    fly(ace, 10);
    // The carried flag follows its carrier on the server's tick.
    tick();
    const vec2 rabbitVelocity = ace->ship()->getActualVel();
    ASSERT_NE(rabbitVelocity, vec2());
    kill(ace, nullptr);
    EXPECT_FALSE(carrot()->isMounted());
    EXPECT_EQ(carrot()->getActualVel(), rabbitVelocity) << "the flag drifts on as the rabbit flew";
    EXPECT_EQ(score(ace), 2) << "the part-period held before the drop earns nothing";
    // The 30000 ms return counts from the drop. The flag is not home after 29990 ms, and it is
    // home on the next tick with its drift stopped.
    runFor(29990);
    EXPECT_FALSE(carrot()->isAtHome());
    tick();
    EXPECT_TRUE(carrot()->isAtHome());
    EXPECT_EQ(carrot()->getActualVel(), vec2());
    // The extra minute brings no more messages: Bob's list below ends with the return.
    runFor(60000);
    EXPECT_EQ(bob->messages(), (std::vector<std::string>{"Ace GRABBED the Carrot!", "Ace DROPPED the Carrot!",
                                                         "The carrot has been returned!"}));
    const std::vector<std::string> calls = bob->received();
    // The client receives each message as a template with %e0 and the name as an argument. The
    // texts checked above are these templates filled in. The numbers before the text are passed as
    // they stand.
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "rpc_s2cDisplayMessageE(2, 24, \"%e0 GRABBED the Carrot!\", [\"Ace\"])"),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "rpc_s2cDisplayMessageE(2, 25, \"%e0 DROPPED the Carrot!\", [\"Ace\"])"),
              calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "rpc_s2cDisplayMessage(6, 26, \"The carrot has been returned!\")"),
              calls.end());
}

TEST_F(Rabbit, WithoutTimersTheFlagNeitherScoresNorReturns)
{
    // With both timers 0, 70000 ms, more than two default periods, neither scores the holder nor
    // brings the dropped flag home.
    hostWarren("10 100 0 0");
    touch(ace, carrot());
    runFor(70000);
    EXPECT_EQ(score(ace), 0);
    place(ace, vec2(500, 0));
    fly(ace, 10);
    kill(ace, nullptr);
    runFor(70000);
    EXPECT_FALSE(carrot()->isAtHome());
}

TEST_F(Rabbit, OnlyTheRabbitAndTheOthersHurtEachOther)
{
    hostWarren();
    Ship* const a = ace->ship();
    Ship* const b = bob->ship();
    // Without a carrier, two hunters cannot hurt each other. A ship's own shots and damage with no
    // source still count.
    EXPECT_FALSE(mode()->objectCanDamageObject(a, b)) << "neither carries the flag";
    EXPECT_TRUE(mode()->objectCanDamageObject(a, a)) << "own shots";
    EXPECT_TRUE(mode()->objectCanDamageObject(nullptr, b));
    touch(ace, carrot());
    EXPECT_TRUE(mode()->objectCanDamageObject(a, b));
    EXPECT_TRUE(mode()->objectCanDamageObject(b, a));
    EXPECT_FALSE(mode()->objectCanDamageObject(b, cal->ship()));

    // The rule also holds when damage is dealt. A quarter hit from Bob leaves Cal, a fellow
    // hunter, at full health and takes the rabbit from 1.0 to 0.75.
    DamageInfo hit{};
    hit.damageAmount = 0.25f;
    hit.damagingObject = b;
    cal->ship()->damageObject(&hit);
    EXPECT_EQ(cal->ship()->getHealth(), 1.0f);
    a->damageObject(&hit);
    EXPECT_EQ(a->getHealth(), 0.75f);
}

// A kill by or of the rabbit gives the killer 5, against 1 for a hunter killing a hunter. In the
// suicide the rabid bonus still comes, but the suicide's own credit stops at 0, leaving 4. A death
// with no killer only drops the flag.
TEST_F(Rabbit, KillBonuses)
{
    struct Case
    {
        const char* name;
        // Who carries the flag, who dies, who kills (null: nothing).
        MatchClient* Rabbit::*carrier;
        MatchClient* Rabbit::*victim;
        MatchClient* Rabbit::*killer;
        int32_t killerScore;
        std::vector<std::string> messages;
    } const cases[] = {
        {"the rabbit kills", &Rabbit::ace, &Rabbit::bob, &Rabbit::ace, 5, {"Ace krizzed Bob", "Ace is a rabid rabbit!"}},
        {"the rabbit is killed",
         &Rabbit::ace,
         &Rabbit::ace,
         &Rabbit::bob,
         5,
         {"Bob krizzed Ace", "Bob killed the rabbit!", "Ace DROPPED the Carrot!"}},
        {"a hunter kills a hunter", &Rabbit::ace, &Rabbit::cal, &Rabbit::bob, 1, {"Bob krizzed Cal"}},
        {"the rabbit kills itself (a suicide costs nothing below 0)",
         &Rabbit::ace,
         &Rabbit::ace,
         &Rabbit::ace,
         4,
         {"Ace krizzed Ace", "Ace is a rabid rabbit!", "Ace DROPPED the Carrot!"}},
        {"nobody's kill", &Rabbit::ace, &Rabbit::ace, nullptr, 0, {"Ace DROPPED the Carrot!"}},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostWarren();
        touch(this->*c.carrier, carrot());
        for(MatchClient* client : {ace, bob, cal})
            client->forget();
        // A null member pointer stands for no killer, so kill is given null.
        MatchClient* const killer = c.killer ? this->*c.killer : nullptr;
        kill(this->*c.victim, killer);
        if(killer)
        {
            EXPECT_EQ(score(killer), c.killerScore);
        }
        EXPECT_EQ(cal->messages(), c.messages);
        // The runner's client list is emptied along with the server before the next case hosts
        // again.
        clients.clear();
        delete server;
        server = nullptr;
    }
}

TEST_F(Rabbit, AKillIsCreditedOnce)
{
    hostWarren();
    touch(ace, carrot());
    Ship* const victim = bob->ship();
    kill(bob, ace);
    // Reporting the same kill a second time, with the dead ship, changes neither Ace's 5 nor Bob's
    // one death.
    mode()->controlObjectForClientKilled(bob, victim, ace->ship());
    EXPECT_EQ(score(ace), 5);
    EXPECT_EQ(bob->record()->deaths, 1);
}

TEST_F(Rabbit, HullColoursFollowTheFlag)
{
    // A bare session whose connection the test sets, because the ship colours depend on which
    // client is looking.
    class Session : public ClientSession
    {
    public:
        GameConnection* getConnectionToServer() override { return connection; }
        void setConnectionToServer(GameConnection* c) override { connection = c; }
        void returnToMainMenu(const char*) override {}
        void setMOTD(const char*) override {}
        GameConnection* connection = nullptr;
    } session;
    hostWarren();
    const auto white = rgb(Color(1, 1, 1));
    const auto green = rgb(Color(0, 1, 0));
    const auto red = rgb(Color(1, 0, 0));
    gameServices().clientSession = &session;
    // A session with no connection gives white.
    EXPECT_EQ(rgb(mode()->getShipColor(bob->ship())), white) << "no connection to a server";
    session.connection = ace;
    EXPECT_EQ(rgb(mode()->getShipColor(ace->ship())), green);
    EXPECT_EQ(rgb(mode()->getShipColor(bob->ship())), green);
    touch(bob, carrot());
    // Seen from Ace, the rabbit turns red while Cal, another hunter, stays green.
    EXPECT_EQ(rgb(mode()->getShipColor(bob->ship())), red);
    EXPECT_EQ(rgb(mode()->getShipColor(cal->ship())), green);
    session.connection = bob;
    EXPECT_EQ(rgb(mode()->getShipColor(bob->ship())), green) << "the rabbit sees itself green";
    EXPECT_EQ(rgb(mode()->getShipColor(ace->ship())), red) << "and everybody else red";
    gameServices().clientSession = nullptr;
}

TEST_F(Rabbit, ANewShipGetsTheChosenLoadout)
{
    hostWarren();
    array<uint32_t> loadout;
    // The first two values become the modules and the rest the weapons, so weapon 2 takes the
    // fifth value, 3.
    for(uint32_t value : {2u, 3u, 1u, 2u, 3u})
        loadout.push_back(value);
    ace->rpc_c2sRequestLoadout(loadout);
    // The ship checked is the new one spawned within 1500 ms of the kill.
    kill(ace, nullptr);
    runFor(1500);
    ASSERT_NE(ace->ship(), nullptr);
    EXPECT_EQ(ace->ship()->getModule(0), 2u);
    EXPECT_EQ(ace->ship()->getModule(1), 3u);
    EXPECT_EQ(ace->ship()->getWeapon(2), 3u);
}

// Flown: Bob takes the flag and holds it; at one point a second the third
// point ends the match on that tick, and with two teams the best player
// still wins.
TEST_F(Rabbit, HoldingTheFlagToTheScoreLimitWins)
{
    // 60 points a minute make a 1000 ms period, and the limit is 3. Bob, placed at x -80, flies
    // right onto the flag at the origin. Bob is on team 0, like every player here.
    hostWarren("10 3 30 60", "Team Blue 0 0 1\nTeam Red 1 0 0\n");
    place(bob, vec2(-80, 0));
    Move right;
    right.right = 1.0f;
    fly(bob, 300, right);
    ASSERT_EQ(carrot()->getMount(), bob->ship());
    runFor(2990);
    EXPECT_FALSE(gameType()->isGameOver());
    tick();
    EXPECT_TRUE(gameType()->isGameOver());
    EXPECT_EQ(score(bob), 3);
    // Ace is told only of the grab and the win; the points earned while holding bring no message.
    EXPECT_EQ(ace->messages(), (std::vector<std::string>{"Bob GRABBED the Carrot!", "Bob wins the game!"}));
}

// The kill bonuses alone reach the limit: the base credit does not end the
// match, the rabbit's fourth and fifth points do.
TEST_F(Rabbit, KillsToTheScoreLimit)
{
    // The scoring timer is 0, so only kills add points toward the limit of 10.
    hostWarren("10 10 30 0");
    touch(ace, carrot());
    kill(bob, ace);
    EXPECT_FALSE(gameType()->isGameOver());
    // The 1500 ms lets Bob come back with a new ship before Ace kills him again.
    runFor(1500);
    fly(bob, 10);
    kill(bob, ace);
    EXPECT_TRUE(gameType()->isGameOver());
    EXPECT_EQ(score(ace), 10);
    EXPECT_EQ(cal->messages().back(), "Ace wins the game!");
}

TEST_F(Rabbit, TheShippedLevel)
{
    // The shipped level is found relative to this source file and copied into levels/, so host can
    // load it by name.
    system(("cp " + orvane::test::beside_source(__FILE__, "../../levels/rabbit1.txt") + " levels/").c_str());
    host("rabbit1.txt");
    ASSERT_NE(mode(), nullptr);
    EXPECT_STREQ(mode()->getGameTypeString().c_str(), "Rabbit");
    ASSERT_NE(carrot(), nullptr);
    EXPECT_EQ(carrot()->getTeam(), -1);
    EXPECT_EQ(mode()->getScoringTimer().getPeriod(), 30000u);
    EXPECT_EQ(mode()->getReturnTimer().getPeriod(), 30000u);
    // The log is checked so that no line of the shipped level names an object type the game does
    // not know.
    EXPECT_FALSE(logged("Invalid object type"));
}

} // namespace
