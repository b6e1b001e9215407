// Hunters on the match runner: the level lines, the nexus cycle, counters
// and loose flags, spills and yard sales, hand-ins, the bots, the client's
// count sound, announcer and overlay, a nexus's client copy, and a match
// played to its end.
#include "game/game_sound.h"
#include "modes/hunters_flag_item.h"
#include "modes/hunters_game_type.h"
#include "modes/hunters_nexus_object.h"
#include "tests/game/game_test_support.h"
#include "tests/modes/flag_mode_runner.h"
#include "tests/modes/mode_copies.h"
#include "tests/support/source_path.h"

#include <algorithm>

using namespace match_test;

namespace
{

// Builds a Hunters level text: the game-type line with any arguments, one team with two spawns,
// and a nexus at grid (0, 4) with sizes 100 and 60. On the 256-unit grid the other cases rely on,
// the nexus centre is (0, 1024), the goal point the bot case expects.
std::string field(const std::string& arguments = "")
{
    return "HuntersGameType" + (arguments.empty() ? "" : " " + arguments) +
           "\nTeam Hunters 1 0.5 0\nSpawn 0 -6 0\nSpawn 0 6 0\nHuntersNexusObject 0 4 100 60\n";
}

// Keeps the sounds and announcer voices the sound layer is asked to play, as
// text (the game tests' RecordingSounds keeps no voices).
class SoundAndVoiceLog : public GameSoundPlayer
{
public:
    // Each played sound is kept as "sound <row>"; start hands back no sound object, so only
    // one-shot plays reach the log.
    void play(uint32_t row, const vec2&, const vec2&, float) override { played.push_back("sound " + std::to_string(row)); }
    ref_ptr<GameSound> start(uint32_t, const vec2&, const vec2&, float) override { return nullptr; }
    // Voices are kept as "voice <pack> <clip>" so a case can compare the announcer's picks in
    // order.
    void playVoice(uint32_t pack, uint32_t clip, float) override
    {
        played.push_back("voice " + std::to_string(pack) + " " + std::to_string(clip));
    }
    ref_ptr<VoicePlayback> makeVoicePlayback() override { return nullptr; }
    std::vector<std::string> played;
};

// Runs the match with HuntersGameType as the mode; ace and bob are set only by hostField and stay
// null before it.
class Hunters : public FlagModeRunner<HuntersGameType>
{
public:
    // Hosts the field and joins Ace and Bob on team 0, then has both clients forget what they
    // received while joining, so later checks of received calls see only what the case itself
    // causes.
    void hostField(const std::string& arguments = "")
    {
        hostLevel(field(arguments));
        ace = player("Ace", 0);
        bob = player("Bob", 0);
        ace->forget();
        bob->forget();
    }
    // The Hunters counter mounted on the client's ship, as findFlagCounter finds it.
    static HuntersFlagItem* counter(MatchClient* client) { return findFlagCounter(client->ship()); }
    // The loose flags on the map, in the order they were made.
    std::vector<HuntersFlagItem*> looseFlags() const
    {
        std::vector<HuntersFlagItem*> flags;
        // Mounted flags are the ships' counters and are skipped. A taken flag is marked deleted at
        // once but stays in the object list until the next tick, so it is filtered out too.
        for(GameObject* object : server->getGameObjectList())
            if(HuntersFlagItem* const flag = dynamic_cast<HuntersFlagItem*>(object))
                if(!flag->isMounted() && !flag->isDeleted())
                    flags.push_back(flag);
        return flags;
    }
    void openTheNexus()
    {
        // Allows up to 120000 ms of game time, twice the default closed period, and stops as soon
        // as the nexus is open.
        runUntil([this] { return mode()->isNexusOpen(); }, 120000);
        ASSERT_TRUE(mode()->isNexusOpen());
    }

    MatchClient* ace = nullptr;
    MatchClient* bob = nullptr;
};

TEST_F(Hunters, TheShippedLevels)
{
    // Copies the shipped Hunters levels from beside the sources into the runner's levels
    // directory, from which host loads them by file name.
    system(("cp " + orvane::test::beside_source(__FILE__, "../../levels/hunters*.txt") + " levels/").c_str());
    struct Case
    {
        const char* file;
        uint32_t openMs;
        Rect nexus;
    } const cases[] = {
        {"hunters1.txt", 20000, Rect(vec2(-100, -100), vec2(100, 100))},
        {"hunters2.txt", 25000, Rect(vec2(-50, -50), vec2(50, 50))},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Clearing the log per case keeps the check on the nexus line from seeing an earlier
        // level's lines.
        log.lines.clear();
        host(c.file);
        ASSERT_NE(mode(), nullptr);
        // Both shipped levels keep the 60000 ms closed period but set their own open periods and
        // nexus sizes.
        EXPECT_EQ(mode()->getClosedPeriod(), 60000u);
        EXPECT_EQ(mode()->getOpenPeriod(), c.openMs);
        ASSERT_NE(mode()->getNexus(), nullptr);
        EXPECT_EQ(mode()->getNexus()->getBounds().min, c.nexus.min);
        EXPECT_EQ(mode()->getNexus()->getBounds().max, c.nexus.max);
        EXPECT_EQ(mode()->getNexus()->getExtent().min, c.nexus.min);
        EXPECT_FALSE(logged("Invalid object type HuntersNexusObject"));
        // Each case hosts afresh, so the previous server is deleted and the pointer reset before
        // the next host call.
        delete server;
        server = nullptr;
    }
}

TEST_F(Hunters, TheLevelLines)
{
    struct Case
    {
        const char* arguments;
        uint32_t gameMs;
        uint32_t closedMs;
        uint32_t openMs;
        int32_t limit;
        const char* logLine;
    } const cases[] = {
        {"", 600000, 60000, 15000, 8, nullptr},
        {"10 1 20", 600000, 60000, 20000, 8, nullptr},
        {"2.5 3 5 40", 150000, 180000, 5000, 40, nullptr},
        {"10 -1 20", 600000, 60000, 20000, 8, "the closed time in minutes -1 is out of range; 60000 ms is used"},
        {"10 99999 0", 600000, 60000, 15000, 8, "the open time in seconds 0 is out of range; 15000 ms is used"},
    };
    // The game-type arguments are, in order, match minutes, closed minutes, open seconds and score
    // limit: "2.5 3 5 40" gives 150000, 180000, 5000 and 40. An out-of-range closed or open time
    // falls back to 60000 or 15000 ms and logs a line, as the -1 and 0 cases show.
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        log.lines.clear();
        hostLevel(field(c.arguments));
        EXPECT_EQ(mode()->getRemainingGameTime(), c.gameMs);
        EXPECT_EQ(mode()->getClosedPeriod(), c.closedMs);
        EXPECT_EQ(mode()->getOpenPeriod(), c.openMs);
        EXPECT_EQ(mode()->getNexusTimer().getCurrent(), c.closedMs) << "a level starts with the nexus closed";
        EXPECT_EQ(mode()->getScoreLimit(), c.limit);
        if(c.logLine)
        {
            EXPECT_TRUE(logged(c.logLine));
        }
        delete server;
        server = nullptr;
    }

    const struct
    {
        const char* line;
        Rect bounds;
    } nexusCases[] = {
        {"HuntersNexusObject 1 2", Rect(vec2(206, 462), vec2(306, 562))},
        {"HuntersNexusObject 1 2 30 40", Rect(vec2(226, 472), vec2(286, 552))},
        {"HuntersNexusObject 1 2 -30 0", Rect(vec2(226, 462), vec2(286, 562))},
        {"HuntersNexusObject 1", Rect()},
        {"HuntersNexusObject nan 2", Rect()},
    };
    // The nexus line's first two numbers are its grid centre and the next two its half-sizes in
    // world units: "1 2 30 40" centres on (256, 512) and spans 30 and 40 either way. Without sizes
    // it spans 50 each way; -30 spans 30, while 0 keeps 50. A missing or non-finite coordinate
    // still makes a nexus, with empty bounds.
    for(const auto& c : nexusCases)
    {
        SCOPED_TRACE(c.line);
        hostLevel("HuntersGameType\nTeam Hunters 1 0.5 0\nSpawn 0 0 0\n" + std::string(c.line) + "\n");
        ASSERT_NE(mode()->getNexus(), nullptr);
        EXPECT_EQ(mode()->getNexus()->getBounds().min, c.bounds.min);
        EXPECT_EQ(mode()->getNexus()->getBounds().max, c.bounds.max);
        delete server;
        server = nullptr;
    }
}

TEST_F(Hunters, TheNexusOpensAndCloses)
{
    hostField();
    // Stops 10 ms short of the closed period's end, so the nexus is still closed; the next tick
    // crosses the boundary.
    runFor(mode()->getNexusTimer().getCurrent() - 10);
    EXPECT_FALSE(mode()->isNexusOpen());
    tick();
    EXPECT_TRUE(mode()->isNexusOpen());
    // On opening, the timer is reloaded with the 15000 ms open period, and on closing with the
    // 60000 ms closed period, so the cycle repeats.
    EXPECT_EQ(mode()->getNexusTimer().getCurrent(), 15000u);
    runFor(15000);
    EXPECT_FALSE(mode()->isNexusOpen());
    EXPECT_EQ(mode()->getNexusTimer().getCurrent(), 60000u);
    // Each change of state is sent as a message; Ace gets the opening and then the closing.
    EXPECT_EQ(ace->received("rpc_s2cDisplayMessage"),
              (std::vector<std::string>{"rpc_s2cDisplayMessage(6, 27, \"The Nexus is now OPEN!\")",
                                        "rpc_s2cDisplayMessage(6, 25, \"The Nexus is now CLOSED.\")"}));
}

TEST_F(Hunters, ShipsSpawnWithAnEmptyCounterAndPickUpLooseFlags)
{
    hostField();
    // A freshly spawned ship carries a counter at 0, and that counter is its only mounted item.
    ASSERT_NE(counter(ace), nullptr);
    EXPECT_EQ(counter(ace)->getFlagCount(), 0u);
    EXPECT_EQ(ace->ship()->getMountedItems().size(), 1u);

    // A death with no killer still spills one flag more than the ship carried, here 0 + 1.
    kill(bob, nullptr);
    const std::vector<HuntersFlagItem*> spilled = looseFlags();
    ASSERT_EQ(spilled.size(), 1u) << "every death feeds the field";
    // A pick-up raises both the counter and the player's flagValue by one. The flag is deleted and
    // taken out of the database at once, which is why a second collide reports nothing.
    EXPECT_TRUE(spilled[0]->collide(ace->ship()));
    EXPECT_EQ(counter(ace)->getFlagCount(), 1u);
    EXPECT_EQ(ace->record()->flagValue, 1);
    EXPECT_TRUE(spilled[0]->isDeleted()) << "it leaves through the delete list";
    EXPECT_FALSE(spilled[0]->isInDatabase());
    EXPECT_FALSE(spilled[0]->collide(ace->ship())) << "once only";
    // After a tick the deleted flag has left the object list, and the count is unchanged.
    tick();
    EXPECT_TRUE(looseFlags().empty());
    EXPECT_EQ(counter(ace)->getFlagCount(), 1u);
}

TEST_F(Hunters, AShipWithoutACounterStillTakesALooseFlag)
{
    hostField();
    kill(bob, nullptr);
    HuntersFlagItem* const flag = looseFlags()[0];
    // A ship added straight to the game, outside any join; collide still reports a take and
    // deletes the flag.
    Ship* const bare = new(__FILE__, __LINE__) Ship(intern("Bare"), 0, 0, vec2(0, 0), 1.0f);
    bare->addToGame(server);
    EXPECT_TRUE(flag->collide(bare));
    EXPECT_TRUE(flag->isDeleted());
}

TEST_F(Hunters, SpillsAndYardSales)
{
    struct Case
    {
        uint32_t flags;
        uint32_t spilled;
        bool yardSale;
    } const cases[] = {{0, 1, false}, {7, 8, false}, {8, 9, true}, {12, 13, true}};
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // Each case hosts its own field. Bob dies at (300, 200) moving at (40, 0) with the case's
        // flags in his counter, and spills one more than he held, all at his death spot with
        // velocities within spill_speed of his own. From 8 flags on the spill is a yard sale: Ace
        // gets a waypoint labelled with the count and a message naming Bob; at 7 nothing of the
        // kind is sent.
        hostField();
        place(bob, vec2(300, 200));
        bob->ship()->setVelocity(vec2(40, 0));
        tick();
        counter(bob)->changeFlagCount(c.flags);
        HuntersFlagItem* const oldCounter = counter(bob);
        kill(bob, ace);
        const std::vector<HuntersFlagItem*> spilled = looseFlags();
        EXPECT_EQ(spilled.size(), c.spilled);
        for(HuntersFlagItem* flag : spilled)
        {
            EXPECT_EQ(flag->getActualPos(), vec2(300, 200));
            EXPECT_LE((flag->getActualVel() - vec2(40, 0)).len(), HuntersFlagItem::spill_speed + 0.01f);
        }
        // The dead ship's counter is deleted and emptied; its flags now exist only as the spilled
        // ones.
        EXPECT_TRUE(oldCounter->isDeleted());
        EXPECT_EQ(oldCounter->getFlagCount(), 0u);
        std::vector<std::string> calls;
        for(const std::string& line : ace->received())
            if(line.find("Waypoint") != std::string::npos || line.find("YARD") != std::string::npos)
                calls.push_back(line);
        if(c.yardSale)
            EXPECT_EQ(calls, (std::vector<std::string>{
                                 "rpc_s2cAddWaypoint(300, 200, \"" + std::to_string(c.flags) + "\", 5000)",
                                 "rpc_s2cDisplayMessageE(6, 27, \"%e0 is having a YARD SALE!\", [\"Bob\"])"}));
        else
            EXPECT_TRUE(calls.empty());
        // The clients are dropped with the server, so the next hostField joins fresh Ace and Bob.
        clients.clear();
        delete server;
        server = nullptr;
    }
}

TEST_F(Hunters, AKillIsAnnouncedOnce)
{
    hostField();
    // 9 flags make the death a yard sale, which sends a waypoint that can be counted.
    counter(bob)->changeFlagCount(9);
    Ship* const victim = bob->ship();
    kill(bob, ace);
    // Reports the same death a second time; the waypoint, Ace's score and Bob's deaths each count
    // it only once.
    mode()->controlObjectForClientKilled(bob, victim, ace->ship());
    EXPECT_EQ(bob->received("rpc_s2cAddWaypoint").size(), 1u);
    EXPECT_EQ(ace->record()->score, 1);
    EXPECT_EQ(bob->record()->deaths, 1);
}

TEST_F(Hunters, HandIns)
{
    hostField();
    HuntersNexusObject* const nexus = mode()->getNexus();
    counter(ace)->changeFlagCount(3);
    ace->record()->flagValue = 3;
    // A closed nexus takes nothing: score and counter stay as they were.
    nexus->collide(ace->ship());
    EXPECT_EQ(ace->record()->score, 0) << "the nexus is closed";
    EXPECT_EQ(counter(ace)->getFlagCount(), 3u);

    openTheNexus();
    bob->forget();
    // Once open, a hand-in of n flags scores n(n+1)/2, so 3 flags give 6. The counter and
    // flagValue drop to 0, so touching the nexus again with an empty counter adds nothing.
    nexus->collide(ace->ship());
    EXPECT_EQ(ace->record()->score, 6);
    EXPECT_EQ(ace->record()->flagValue, 0);
    EXPECT_EQ(counter(ace)->getFlagCount(), 0u);
    nexus->collide(ace->ship());
    EXPECT_EQ(ace->record()->score, 6) << "staying inside adds nothing";
    // Bob forgot earlier calls after the nexus opened, so he holds exactly one message naming Ace
    // and the count.
    EXPECT_EQ(bob->received("rpc_s2cDisplayMessageESI"),
              (std::vector<std::string>{"rpc_s2cDisplayMessageESI(6, 24, \"%e0 returned %i0 flag(s) to the Nexus!\", "
                                        "[\"Ace\"], [], [3])"}));
    EXPECT_EQ(bob->messages(), (std::vector<std::string>{"Ace returned 3 flag(s) to the Nexus!"}));

    // More points from the same formula: 1 gives 1, 2 gives 3, 5 gives 15, 10 gives 55. The score
    // is reset each round so each hand-in is read alone.
    for(const auto& [flags, points] : std::vector<std::pair<uint32_t, int32_t>>{{1, 1}, {2, 3}, {5, 15}, {10, 55}})
    {
        ace->record()->score = 0;
        counter(ace)->changeFlagCount(flags);
        nexus->collide(ace->ship());
        EXPECT_EQ(ace->record()->score, points) << flags;
    }
}

TEST_F(Hunters, TheBots)
{
    // Three players: Ace, Bob and a bot.
    useBots(3);
    hostField();
    // bot(0) is the bot that joined alongside Ace and Bob.
    AIConnection* const robo = bot(0);
    ASSERT_NE(robo, nullptr);
    // After 100 ms the bot has a ship and has asked for the flag-gathering and offensive scripts,
    // each with its name.
    runFor(100);
    ASSERT_NE(shipOf(robo), nullptr);
    EXPECT_NE(std::find(bots.asked.begin(), bots.asked.end(), "GatherHunterFlags " + nameOf(robo)), bots.asked.end());
    EXPECT_NE(std::find(bots.asked.begin(), bots.asked.end(), "OffensiveGamePoint " + nameOf(robo)), bots.asked.end());

    array<vec2> goals, others;
    // With 26 flags and the nexus closed the mode gives no goal; once open it gives one, the nexus
    // centre (0, 1024). At 25 flags it gives none, so the carry threshold lies between the two
    // counts.
    counter(ace)->changeFlagCount(26);
    mode()->getAIGoalPoints(ace->ship(), goals, others);
    EXPECT_TRUE(goals.is_empty()) << "the nexus is closed";
    openTheNexus();
    mode()->getAIGoalPoints(ace->ship(), goals, others);
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0], vec2(0, 1024));
    // getAIGoalPoints adds to the array it is given, so the goals are cleared before the next
    // call.
    goals.clear();
    counter(ace)->changeFlagCount(25);
    mode()->getAIGoalPoints(ace->ship(), goals, others);
    EXPECT_TRUE(goals.is_empty());
}

TEST_F(Hunters, TheClientsAnnouncerOverlayAndCounters)
{
    hostField();
    SoundAndVoiceLog sounds;
    // The local log stands in for the sound layer; the pointer is reset before the log goes out of
    // scope.
    gameServices().sounds = &sounds;
    // Three changes of the high score each make the announcer play one voice from pack 5, in
    // order.
    mode()->highScoreChanged(1, 2);
    mode()->highScoreChanged(3, 1);
    mode()->highScoreChanged(4, 3);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"voice 5 33", "voice 5 32", "voice 5 25"}));
    gameServices().sounds = nullptr;

    array<ObjectiveArrow> arrows;
    // One arrow points at the nexus, dark red while it is closed and green once it is open.
    mode()->collectObjectiveArrows(arrows);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].target, mode()->getNexus());
    EXPECT_EQ(rgb(arrows[0].color), rgb(Color(0.5f, 0, 0)));
    char clock[16];
    mode()->formatNexusCountdown(clock, sizeof clock);
    EXPECT_EQ(mode()->getNexusTimer().getCurrent(), 59800u) << "the players joined 200 ms in";
    // The countdown drops fractions: 59800 ms show "00:59", and 58810 ms later 990 ms remain,
    // shown as "00:00".
    EXPECT_STREQ(clock, "00:59");
    runFor(58810);
    mode()->formatNexusCountdown(clock, sizeof clock);
    EXPECT_STREQ(clock, "00:00");
    openTheNexus();
    arrows.clear();
    mode()->collectObjectiveArrows(arrows);
    EXPECT_EQ(rgb(arrows[0].color), rgb(Color(0, 1, 0)));

    const struct
    {
        uint32_t count;
        Color flag;
        Color text;
        float offset;
    } looks[] = {{0, Color(0, 0, 1), Color(1, 1, 0), -7},      {4, Color(0, 0, 1), Color(1, 1, 0), -7},
                 {5, Color(0, 0.75f, 0), Color(1, 1, 1), -7},  {9, Color(0, 0.75f, 0), Color(1, 1, 1), -7},
                 {10, Color(1, 1, 0), Color(0, 0, 0.25f), -13}, {19, Color(1, 1, 0), Color(0, 0, 0.25f), -13},
                 {20, Color(0.75f, 0, 0), Color(1, 1, 1), -13}};
    // flagCounterLook colours the counter in count bands that change at 5, 10 and 20; the text
    // moves from -7 to -13 at 10, when the count takes two digits.
    for(const auto& look : looks)
    {
        const FlagCounterLook found = flagCounterLook(look.count);
        EXPECT_EQ(rgb(found.flag), rgb(look.flag)) << look.count;
        EXPECT_EQ(rgb(found.text), rgb(look.text)) << look.count;
        EXPECT_EQ(found.textOffsetX, look.offset) << look.count;
    }
}

// Flown: Bob's death spills a flag, Ace flies into it, waits for the nexus
// and flies into it; the clock ends the match with Ace ahead.
// The server works the places out in each tick in which a score moved; the
// client's announcer calls the change of the lead.
TEST_F(Hunters, KillsThatChangeTheLeadAreAnnouncedToBothPlayers)
{
    hostField();
    // Each kill is followed by a tick, in which the server works out places, and a wait past the
    // respawn delay so the victim is back before the next kill.
    auto killedBy = [&](MatchClient* victim, MatchClient* killer) {
        kill(victim, killer);
        tick();
        runFor(GameType::respawn_delay_ms + 100);
    };
    killedBy(bob, ace);
    // The first score puts Ace first and Bob second, one place update each with false as its
    // second argument.
    EXPECT_EQ(ace->received("rpc_s2cPlaceUpdate"), std::vector<std::string>{"rpc_s2cPlaceUpdate(1, false)"});
    EXPECT_EQ(bob->received("rpc_s2cPlaceUpdate"), std::vector<std::string>{"rpc_s2cPlaceUpdate(2, false)"});
    runFor(1000);
    EXPECT_EQ(ace->received("rpc_s2cPlaceUpdate").size(), 1u) << "no score moved: nothing more is sent";

    // Ace leads 2 to 0, then Bob scores three; the forget calls leave only the update from the
    // kill that puts Bob ahead 3 to 2, which carries true for both.
    killedBy(bob, ace);
    killedBy(ace, bob);
    killedBy(ace, bob);
    ace->forget();
    bob->forget();
    killedBy(ace, bob);
    ASSERT_EQ(bob->received("rpc_s2cPlaceUpdate"), std::vector<std::string>{"rpc_s2cPlaceUpdate(1, true)"})
        << "3 to 2: a new leader";
    ASSERT_EQ(ace->received("rpc_s2cPlaceUpdate"), std::vector<std::string>{"rpc_s2cPlaceUpdate(2, true)"});

    // On a client: the scoreboard's place before the call decides the clip.
    // The server's own game stands in for the client game here; the call's
    // handling reads only its scoreboard's place and its game type.
    SoundAndVoiceLog sounds;
    gameServices().sounds = &sounds;
    // The server game serves as the client game and the log as the sound layer; both are reset
    // once the log is done.
    gameServices().clientGame = server;
    ref_ptr<GameConnection> viewer = new(__FILE__, __LINE__) GameConnection(true);
    // Every place update each client received is replayed on one viewer connection, Bob's first,
    // so the announcer plays Bob's clip and then Ace's.
    for(MatchClient* const client : {bob, ace})
        for(const ref_ptr<functor>& call : client->calls)
            if(describeCall(*call).rfind("rpc_s2cPlaceUpdate", 0) == 0)
                call->dispatch(static_cast<GameConnection*>(viewer));
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"voice 5 32", "voice 5 33"}));
    gameServices().clientGame = nullptr;
    gameServices().sounds = nullptr;
}

TEST_F(Hunters, AMatchToItsEnd)
{
    // "1.5 1 20" gives a 90000 ms match, a 60000 ms closed period and 20000 ms open.
    hostField("1.5 1 20");
    kill(bob, nullptr);
    HuntersFlagItem* const flag = looseFlags()[0];
    // The spilled flag is moved onto Ace's path at (-600, 0).
    flag->setActualPos(vec2(-600, 0));
    // The flag's tick moves it in the grid.
    tick();
    // Ace starts 100 units left of the flag and flies right for 300 ms, through it.
    place(ace, vec2(-700, 0));
    Move right;
    right.right = 1.0f;
    fly(ace, 300, right);
    ASSERT_EQ(counter(ace)->getFlagCount(), 1u);
    openTheNexus();
    // After the nexus opens, Ace is put at (-300, 1024), left of the nexus that spans x from -100
    // to 100, and flies right in 10 ms steps until the hand-in scores 1, for at most 2000 ms.
    place(ace, vec2(-300, 1024));
    ASSERT_TRUE(runUntil(
        [&] {
            fly(ace, 10, right);
            return ace->record()->score == 1;
        },
        2000));
    EXPECT_EQ(counter(ace)->getFlagCount(), 0u);
    // The rest of the 90000 ms match runs out on the clock with Ace at 1 and Bob at 0, so the end
    // message names Ace.
    EXPECT_TRUE(runUntil([this] { return gameType()->isGameOver(); }, 40000));
    EXPECT_EQ(bob->messages().back(), "Ace wins the game!");
}

// ---- On a client ------------------------------------------------------------------------------

// Records the sounds the client plays.
class HuntersCopies : public ModeCopies
{
protected:
    // Points the client's sound layer at this log, so sounds the copies play are recorded.
    HuntersCopies() { gameServices().sounds = &sounds; }
    SoundAndVoiceLog sounds;
};

TEST_F(HuntersCopies, TheNexusAndTheCycleReachTheClient)
{
    HuntersGameType* const mode = new(__FILE__, __LINE__) HuntersGameType();
    mode->addToGame(serverGame);
    HuntersNexusObject* const nexus = new(__FILE__, __LINE__) HuntersNexusObject();
    nexus->addToGame(serverGame);
    // Centre (1, 0) in grid units and half-sizes 20 and 30: the extent (236, -30) to (276, 30) is
    // (256, 0) widened by those.
    const char* words[] = {"1", "0", "20", "30"};
    nexus->processArguments(4, words);

    HuntersNexusObject* const nexusCopy = copies->copy_of(nexus);
    ASSERT_NE(nexusCopy, nullptr);
    EXPECT_EQ(nexusCopy->getExtent().min, vec2(236, -30));
    EXPECT_EQ(nexusCopy->getExtent().max, vec2(276, 30));
    HuntersGameType* const modeCopy = copies->copy_of(mode);
    ASSERT_NE(modeCopy, nullptr);
    EXPECT_EQ(modeCopy->getNexus(), nexusCopy) << "the nexus came first";
    // The link from the mode copy to the nexus copy survives the client becoming ready.
    clientGame->clientReady();
    EXPECT_EQ(modeCopy->getNexus(), nexusCopy);
    EXPECT_FALSE(nexusCopy->isOpen());

    Move move;
    // A 60000 ms move fills the whole default closed period, so one server idle opens the nexus.
    move.time = 60000;
    mode->setCurrentMove(move);
    mode->idle(ServerIdleMainLoop);
    ASSERT_TRUE(mode->isNexusOpen());
    // Copying the mode again carries the open state to the nexus copy and the reloaded 15000 ms
    // timer to the mode copy.
    copies->copy_of(mode);
    EXPECT_TRUE(nexusCopy->isOpen());
    EXPECT_EQ(modeCopy->getNexusTimer().getCurrent(), 15000u);
    move.time = 1000;
    // A client idle of 1000 ms runs the copy's own timer down.
    modeCopy->setCurrentMove(move);
    modeCopy->idle(ClientIdleMainRemote);
    EXPECT_EQ(modeCopy->getNexusTimer().getCurrent(), 14000u) << "the client counts down for its display";
}

TEST_F(HuntersCopies, ACountThatGrowsPlaysThePickUpSound)
{
    // A counter made in the server game with 2 flags reaches the copy with its count.
    HuntersFlagItem* const counter = new(__FILE__, __LINE__) HuntersFlagItem(vec2(5, 5));
    counter->addToGame(serverGame);
    counter->changeFlagCount(2);
    HuntersFlagItem* const copy = copies->copy_of(counter);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFlagCount(), 2u);
    sounds.played.clear();
    // A count that grows plays the pick-up sound once on the client; the later drop to 0 adds
    // nothing.
    counter->changeFlagCount(3);
    copies->copy_of(counter);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"sound 28"});
    counter->changeFlagCount(0);
    copies->copy_of(counter);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"sound 28"}) << "a drop to 0 plays nothing";
}

TEST_F(HuntersCopies, ANexusOutsideHuntersIsNobodysNexus)
{
    // A plain GameType, not Hunters: a nexus under it never opens and collide refuses the ship.
    GameType* const mode = new(__FILE__, __LINE__) GameType();
    mode->addToGame(serverGame);
    HuntersNexusObject* const nexus = new(__FILE__, __LINE__) HuntersNexusObject();
    nexus->addToGame(serverGame);
    Ship* const ship = new(__FILE__, __LINE__) Ship(intern("Ace"), 0, 0, vec2(0, 0), 1.0f);
    ship->addToGame(serverGame);
    EXPECT_FALSE(nexus->collide(ship));
    EXPECT_FALSE(nexus->isOpen());
}

} // namespace
