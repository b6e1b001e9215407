// Capture the flag on the match runner: taking, returning, capturing and
// dropping flags with their messages and scores, several carried flags, the
// score limit, the level's flag lines, what each client sees of the flags,
// and what the bots are told.
#include "modes/ctf_game_type.h"
#include "game/flag_sin_table.h"
#include "sim_objects/force_field_projector.h"
#include "sim_objects/turret.h"
#include "tests/modes/flag_mode_runner.h"

#include <algorithm>

using namespace match_test;

namespace
{

// Blue's flag at (-2304, 0), Red's at (2304, 0).
const char* const twin_bases = "CTFGameType 10 3\n"
                               "Team Blue 0 0 1\n"
                               "Team Red 1 0 0\n"
                               "Spawn 0 -10 0\n"
                               "Spawn 1 10 0\n"
                               "FlagItem 0 -9 0\n"
                               "FlagItem 1 9 0\n";

// Score limit 8, and a third team whose flag is at (0, 2304).
const char* const three_teams = "CTFGameType 10 8\n"
                                "Team Blue 0 0 1\n"
                                "Team Red 1 0 0\n"
                                "Team Gold 1 1 0\n"
                                "Spawn 0 -10 0\n"
                                "Spawn 1 10 0\n"
                                "Spawn 2 0 10\n"
                                "FlagItem 0 -9 0\n"
                                "FlagItem 1 9 0\n"
                                "FlagItem 2 0 9\n";

// Runs capture-the-flag levels, with flag(i) being the i-th FlagItem line read.
class CaptureTheFlag : public FlagModeRunner<CTFGameType>
{
public:
    // Ace plays for Blue (team 0) and Bob for Red (team 1). Both forget what they have received so
    // far, so later checks of messages and calls start after the joining.
    void hostTwinBases()
    {
        hostLevel(twin_bases);
        ace = player("Ace", 0);
        bob = player("Bob", 1);
        ace->forget();
        bob->forget();
    }
    // The flag order follows the level's lines: index 0 is Blue's flag and index 1 is Red's.
    FlagItem* blue() const { return flag(0); }
    FlagItem* red() const { return flag(1); }

    MatchClient* ace = nullptr;
    MatchClient* bob = nullptr;
};

// The second number after CTFGameType is the score limit. Level coordinates are multiplied by 256:
// -9 * 256 = -2304.
TEST_F(CaptureTheFlag, TheFlags)
{
    hostLevel(twin_bases);
    ASSERT_NE(mode(), nullptr);
    EXPECT_EQ(mode()->getScoreLimit(), 3);
    ASSERT_EQ(mode()->getFlags().size(), 2u);
    EXPECT_EQ(blue()->getTeam(), 0);
    EXPECT_EQ(blue()->getHomePos(), vec2(-2304, 0));
    EXPECT_TRUE(blue()->isAtHome());
    EXPECT_EQ(blue()->getObjectTypeMask(), 0x80001000u | ItemType | MoveableType);
    EXPECT_EQ(blue()->getRadius(), 20.0f);
    EXPECT_EQ(mode()->getTeamFlag(1), red());
    EXPECT_EQ(mode()->getTeamFlag(2), nullptr);
    EXPECT_EQ(mode()->getItemsOfInterest().size(), 2u);
}

// Points traced here: a capture is 5 to the player and 1 to the team, while a kill and a return
// are 1 each.
TEST_F(CaptureTheFlag, TakeCaptureDropAndReturn)
{
    hostTwinBases();
    touch(ace, red());
    EXPECT_EQ(red()->getMount(), ace->ship());
    EXPECT_EQ(ace->record()->flagValue, 1);
    // The drawing offset is (+15, -15) from the point given.
    EXPECT_EQ(red()->getDrawPosition(vec2(100, 100)), vec2(115, 85)) << "a carried flag flies beside its carrier";
    touch(bob, red());
    EXPECT_EQ(red()->getMount(), ace->ship()) << "a carried flag is touched by nobody";

    touch(ace, blue());
    EXPECT_EQ(teamScore(0), 1);
    EXPECT_EQ(ace->record()->score, 5);
    EXPECT_EQ(ace->record()->flagValue, 0);
    EXPECT_FALSE(red()->isMounted());
    EXPECT_TRUE(red()->isAtHome());

    touch(bob, blue());
    // Bob is moved 300 away, and the flag's idle is run once. After the kill the flag lies at that
    // new point, not at Bob's old one.
    const vec2 fall = bob->ship()->getActualPos() + vec2(300, 0);
    bob->ship()->setActualPos(fall, false);
    blue()->idle(ServerIdleMainLoop);
    kill(bob, ace);
    EXPECT_EQ(bob->record()->flagValue, 0);
    EXPECT_FALSE(blue()->isMounted());
    EXPECT_EQ(blue()->getActualPos(), fall) << "a dropped flag lies where its carrier died";
    runFor(5000);
    EXPECT_EQ(blue()->getActualPos(), fall) << "and never goes home by itself";

    touch(ace, blue());
    EXPECT_TRUE(blue()->isAtHome());
    // 5 for the capture, plus 1 for killing Bob, plus 1 for the return.
    EXPECT_EQ(ace->record()->score, 5 + 1 + 1) << "capture, kill, return";
    EXPECT_EQ(teamScore(0), 1);

    EXPECT_EQ(bob->messages(), (std::vector<std::string>{
                                   "Ace took the Red flag!",
                                   "Ace captured the Red flag!",
                                   "Bob took the Blue flag!",
                                   "Ace krizzed Bob",
                                   "Bob dropped the Blue flag!",
                                   "Ace returned the Blue flag.",
                               }));
    // The kill's message is not among the DisplayMessageE calls, so "dropped" is at index 3 and
    // "returned" at index 4.
    EXPECT_EQ(ace->received("rpc_s2cDisplayMessageE")[0],
              "rpc_s2cDisplayMessageE(6, 27, \"%e0 took the %e1 flag!\", [\"Ace\", \"Red\"])");
    EXPECT_EQ(ace->received("rpc_s2cDisplayMessageE")[1],
              "rpc_s2cDisplayMessageE(6, 24, \"%e0 captured the %e1 flag!\", [\"Ace\", \"Red\"])");
    EXPECT_EQ(ace->received("rpc_s2cDisplayMessageE")[3],
              "rpc_s2cDisplayMessageE(6, 25, \"%e0 dropped the %e1 flag!\", [\"Bob\", \"Blue\"])");
    EXPECT_EQ(ace->received("rpc_s2cDisplayMessageE")[4],
              "rpc_s2cDisplayMessageE(6, 26, \"%e0 returned the %e1 flag.\", [\"Ace\", \"Blue\"])");
}

// While a team's own flag is away from home, touching it returns it (1 point) and does not
// capture. Only the next touch, with the flag at home, captures: 1 + 5 = 6.
TEST_F(CaptureTheFlag, AnOwnFlagAwayFromHomeIsReturnedBeforeAnyCapture)
{
    hostTwinBases();
    touch(ace, red());
    touch(bob, blue());
    place(bob, vec2(0, 0));
    tick();
    kill(bob, nullptr);
    ASSERT_FALSE(blue()->isAtHome());
    touch(ace, blue());
    EXPECT_EQ(teamScore(0), 0) << "a return, not a capture";
    EXPECT_EQ(ace->record()->score, 1);
    EXPECT_EQ(red()->getMount(), ace->ship());
    touch(ace, blue());
    EXPECT_EQ(teamScore(0), 1);
    EXPECT_EQ(ace->record()->score, 6);
}

// Ace carries the Red and Gold flags into Blue's flag. Each flag is scored on its own, for 2 team
// points and 2 * 5 = 10 player points, with its own score call and message.
TEST_F(CaptureTheFlag, OneTouchCapturesEveryCarriedFlag)
{
    hostLevel(three_teams);
    MatchClient* const ace = player("Ace", 0);
    touch(ace, flag(1));
    touch(ace, flag(2));
    ASSERT_EQ(ace->ship()->getMountedItems().size(), 2u);
    ace->forget();
    touch(ace, flag(0));
    EXPECT_EQ(teamScore(0), 2);
    EXPECT_EQ(ace->record()->score, 10);
    EXPECT_TRUE(flag(1)->isAtHome());
    EXPECT_TRUE(flag(2)->isAtHome());
    EXPECT_FALSE(ace->ship()->areItemsMounted());
    EXPECT_EQ(ace->received(), (std::vector<std::string>{
                                   "rpc_s2cSetTeamScore(0, 1)",
                                   "rpc_s2cDisplayMessageE(6, 24, \"%e0 captured the %e1 flag!\", [\"Ace\", \"Red\"])",
                                   "rpc_s2cSetTeamScore(0, 2)",
                                   "rpc_s2cDisplayMessageE(6, 24, \"%e0 captured the %e1 flag!\", [\"Ace\", \"Gold\"])",
                               }));
}

// Each case hosts the twin-bases level anew and tears it down at the end, so no case sees
// another's state.
TEST_F(CaptureTheFlag, TouchesThatChangeNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(CaptureTheFlag*)> act;
    } const cases[] = {
        {"the own flag at home, carrying nothing", [](CaptureTheFlag* t) { touch(t->ace, t->blue()); }},
        {"during game over",
         [](CaptureTheFlag* t) {
             t->gameType()->gameOverManGameOver();
             t->ace->forget();
             touch(t->ace, t->red());
         }},
        {"a ship without a client",
         [](CaptureTheFlag* t) {
             // A ship added straight to the game, with no client behind it.
             Ship* const stray = new(__FILE__, __LINE__) Ship(intern("Stray"), 0, 0, vec2(), 1.0f);
             stray->addToGame(t->server);
             t->red()->collide(stray);
         }},
        {"a wreck",
         [](CaptureTheFlag* t) {
             // The ship is kept past its death, so that the dead ship touches the flag.
             Ship* const wreck = t->ace->ship();
             t->kill(t->ace, nullptr);
             t->ace->forget();
             t->red()->collide(wreck);
         }},
    };
    for(const Case& c : cases)
    {
        hostTwinBases();
        c.act(this);
        EXPECT_FALSE(red()->isMounted()) << c.what;
        EXPECT_TRUE(red()->isAtHome()) << c.what;
        EXPECT_EQ(teamScore(0), 0) << c.what;
        EXPECT_TRUE(ace->received("rpc_s2cDisplayMessageE").empty()) << c.what;
        // Clients are cleared before the server is deleted, and server is set to null so the next
        // hostTwinBases builds a new one.
        clients.clear();
        delete server;
        server = nullptr;
    }
}

// A whole match, flown: each capture run starts beside the enemy flag and
// ends beside the own one; the third capture reaches the limit, and the
// winner is announced before the capture that won.
TEST_F(CaptureTheFlag, AMatchToTheScoreLimit)
{
    hostTwinBases();
    Move right;
    right.right = 1.0f;
    Move left;
    left.left = 1.0f;
    for(int capture = 0; capture < 3; capture++)
    {
        // Each run starts 80 units beside a flag and flies straight into it: right into Red's
        // flag, then left into Blue's.
        place(ace, red()->getActualPos() - vec2(80, 0));
        fly(ace, 300, right);
        ASSERT_EQ(red()->getMount(), ace->ship()) << capture;
        place(ace, blue()->getActualPos() + vec2(80, 0));
        fly(ace, 300, left);
        ASSERT_TRUE(red()->isAtHome()) << capture;
        ASSERT_EQ(teamScore(0), capture + 1);
    }
    EXPECT_TRUE(gameType()->isGameOver());
    // The win message comes before the third capture's message.
    EXPECT_EQ(bob->messages(), (std::vector<std::string>{
                                   "Ace took the Red flag!",
                                   "Ace captured the Red flag!",
                                   "Ace took the Red flag!",
                                   "Ace captured the Red flag!",
                                   "Ace took the Red flag!",
                                   "Team Blue wins the game!",
                                   "Ace captured the Red flag!",
                               }));
    const std::vector<std::string> calls = bob->received();
    const auto at = [&calls](const std::string& line) { return std::find(calls.begin(), calls.end(), line); };
    // Iterator order is list order: the score of 3 is sent before game over, and game over must be
    // sent at all.
    EXPECT_LT(at("rpc_s2cSetTeamScore(0, 3)"), at("rpc_s2cSetGameOver(true)"));
    EXPECT_NE(at("rpc_s2cSetGameOver(true)"), calls.end());
}

// Coordinates are multiplied by 256, for example (2, 3) gives (512, 768) and (2.5, -1) gives (640,
// -256). Missing numbers count as 0 and an extra one is dropped. A team outside -1..15 (including
// one too big for its type) or a neutral flag deletes the item. A non-finite place keeps the item
// at the origin.
TEST_F(CaptureTheFlag, TheLevelsFlagLines)
{
    struct Case
    {
        const char* line;
        int32_t team;
        vec2 place;
        const char* logged;
        bool kept;
    } const cases[] = {
        {"FlagItem 1 2 3", 1, vec2(512, 768), nullptr, true},
        {"FlagItem 1 2", 0, vec2(0, 0), nullptr, true},
        {"FlagItem", 0, vec2(0, 0), nullptr, true},
        {"FlagItem 1 2.5 -1 7", 1, vec2(640, -256), nullptr, true},
        {"FlagItem 16 2 3", 0, vec2(), "FlagItem 16 2 3: team 16 is outside -1..15; the line is ignored", false},
        {"FlagItem -2 2 3", 0, vec2(), "FlagItem -2 2 3: team -2 is outside -1..15; the line is ignored", false},
        {"FlagItem 99999999999 2 3", 0, vec2(), "team 99999999999 is outside -1..15", false},
        {"FlagItem 1 nan 3", 1, vec2(), "Item place nan 3 is not finite; the item stays where it is", true},
        {"FlagItem -1 2 3", -1, vec2(),
         "Level level.txt: a neutral FlagItem removed; capture the flag needs a team's flag", false},
    };
    for(const Case& c : cases)
    {
        // Clearing the log for each case means logged() sees only the lines from this level's
        // load.
        log.lines.clear();
        hostLevel(std::string("CTFGameType\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n") + c.line +
                  "\n");
        // A refused line's item is still in the mode's list until a tick; after the tick,
        // countFlags gives 0 for it.
        ASSERT_EQ(mode()->getFlags().size(), 1u) << c.line;
        FlagItem* const item = flag(0);
        if(c.logged)
        {
            EXPECT_TRUE(logged(c.logged)) << c.line;
        }
        EXPECT_EQ(item->isDeleted(), !c.kept) << c.line;
        if(c.kept)
        {
            EXPECT_EQ(item->getTeam(), c.team) << c.line;
            EXPECT_EQ(item->getActualPos(), c.place) << c.line;
            EXPECT_EQ(item->getHomePos(), c.place) << c.line;
        }
        tick();
        EXPECT_EQ(countFlags(mode()->getFlags()), c.kept ? 1u : 0u) << c.line;
        delete server;
        server = nullptr;
    }
}

// The early line is only logged. The later flag, at 2 * 256 = 512, is the only FlagItem in the
// game after a tick.
TEST_F(CaptureTheFlag, AFlagBeforeTheGameTypeLineIsRefused)
{
    hostLevel("FlagItem 0 1 1\nCTFGameType\nTeam Blue 0 0 1\nSpawn 0 0 0\nFlagItem 0 2 2\n");
    EXPECT_TRUE(log.has("FlagItem comes before the level's game type; the line is ignored"));
    ASSERT_EQ(mode()->getFlags().size(), 1u);
    EXPECT_EQ(flag(0)->getHomePos(), vec2(512, 512));
    uint32_t flags = 0;
    tick();
    for(GameObject* object : server->getGameObjectList())
        flags += dynamic_cast<FlagItem*>(object) ? 1 : 0;
    EXPECT_EQ(flags, 1u);
}

TEST_F(CaptureTheFlag, AShortFlagHomePointLineMakesAMarker)
{
    // Two home-point lines give one home point and one marker object, placed at the origin with
    // the home-point type mask.
    hostLevel("CTFGameType\nTeam Blue 0 0 1\nSpawn 0 0 0\nFlagHomePoint 2\nFlagHomePoint 3 4\n");
    EXPECT_EQ(gameType()->getFlagHomePoints().size(), 1u);
    uint32_t markers = 0;
    for(GameObject* object : server->getGameObjectList())
        if(dynamic_cast<FlagHomePoint*>(object))
        {
            markers++;
            EXPECT_EQ(object->getObjectTypeMask(), uint32_t(FlagHomePointType));
            EXPECT_EQ(object->getActualPos(), vec2());
        }
    EXPECT_EQ(markers, 1u);
}

// Flags far from every ship: a flag at home is seen by everyone, a carried
// flag and its carrier by the carrier's team only, a loose flag by nobody.
TEST_F(CaptureTheFlag, WhoSeesWhichFlag)
{
    // Blue's flag is at (-5120, 0) and Red's at (5120, 0), with a second Red flag at (0, 5120).
    // Every viewer starts at the origin.
    hostLevel("CTFGameType\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n"
              "FlagItem 0 -20 0\nFlagItem 1 20 0\nFlagItem 1 0 20\n");
    auto viewer = [this](const char* name, int32_t team) {
        MatchClient* const client = player(name, team);
        client->ship()->setActualPos(vec2(0, 0), false);
        startReplication(client);
        return client;
    };
    MatchClient* const ace = viewer("Ace", 0);
    MatchClient* const cal = viewer("Cal", 0);
    MatchClient* const bob = viewer("Bob", 1);
    touch(ace, flag(1));
    // Ace, now carrying flag 1, is sent far away, and flag 2 is moved off its home. What Cal and
    // Bob still see of these can only come from the visibility rules, not from distance.
    place(ace, vec2(0, -20000));
    flag(2)->setActualPos(vec2(0, -5000));
    runFor(20);
    scope(cal);
    scope(bob);
    EXPECT_TRUE(inScope(cal, flag(0)));
    EXPECT_TRUE(inScope(bob, flag(0)));
    EXPECT_TRUE(inScope(cal, flag(1)));
    EXPECT_TRUE(inScope(cal, ace->ship()));
    EXPECT_FALSE(inScope(bob, flag(1)));
    EXPECT_FALSE(inScope(bob, ace->ship()));
    EXPECT_FALSE(inScope(cal, flag(2)));
    EXPECT_FALSE(inScope(bob, flag(2)));
}

TEST_F(CaptureTheFlag, TheBotsGetTasksAndHearOfFlags)
{
    // Bots are enabled before the level is hosted, so the tasks handed out at load are recorded.
    // The last four entries are a return task for each team's own flag and a take task for the
    // enemy flag.
    useBots();
    hostLevel(twin_bases);
    ASSERT_GE(bots.asked.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(bots.asked.end() - 4, bots.asked.end()),
              (std::vector<std::string>{
                  "team 0 CTFFlagReturn of team 0",
                  "team 1 CTFFlag of team 0",
                  "team 0 CTFFlag of team 1",
                  "team 1 CTFFlagReturn of team 1",
              }));
    // Ace on team 0 makes the balancing give team 1 a bot.
    MatchClient* const ace = player("Ace", 0);
    // The bot the balancing put on team 1.
    AIConnection* const robo = bot(1);
    ASSERT_NE(robo, nullptr);
    ASSERT_NE(shipOf(robo), nullptr);
    bots.asked.clear();
    touch(ace, red());
    touch(ace, blue());
    touch(robo, blue());
    place(robo, vec2(0, 0));
    tick();
    // The bot dies carrying Blue's flag, which reaches the bots only as "killed". Ace then returns
    // the flag, and Ace's own death while carrying nothing adds no entry.
    kill(robo, ace);
    touch(ace, blue());
    kill(ace, nullptr);
    EXPECT_EQ(bots.asked, (std::vector<std::string>{
                              "took Ace team 0",
                              "captured Ace team 0",
                              "took " + nameOf(robo) + " team 1",
                              "killed " + nameOf(robo) + " team 1",
                              "returned Ace team 0",
                          }));
}

// Ace joins after the log is cleared, and within 100 ms team 1's bot gets a ship along with its
// escort and repair tasks.
TEST_F(CaptureTheFlag, ABotShipGetsEscortAndRepairTasks)
{
    useBots();
    hostLevel(twin_bases);
    bots.asked.clear();
    join("Ace", 0);
    runFor(100);
    ASSERT_NE(bot(1), nullptr);
    const std::string name = nameOf(bot(1));
    EXPECT_EQ(bots.asked,
              (std::vector<std::string>{"ship " + name, "tasks " + name, "EscortShip " + name, "RepairShip " + name}));
}

// A turret or force-field projector as the objective hooks see it: a game
// object with a team.
// A turret standing for a team, as a level line would leave it.
class TeamTurret : public Turret
{
public:
    // Sets the turret's team directly.
    explicit TeamTurret(int32_t team) { mTeam = team; }
};

// A team's own turret gets a repair task and every other team a destroy task; a neutral turret
// gives each team both. Force fields only ever give repair tasks: to their own team, or to every
// team when neutral.
TEST_F(CaptureTheFlag, TurretAndForceFieldObjectives)
{
    struct Case
    {
        int32_t team;
        std::vector<std::string> turret;
        std::vector<std::string> forceField;
    } const cases[] = {
        {0,
         {"team 0 RepairTurret of team 0", "team 1 DestroyTurret of team 0"},
         {"team 0 RepairForceField of team 0"}},
        {1,
         {"team 0 DestroyTurret of team 1", "team 1 RepairTurret of team 1"},
         {"team 1 RepairForceField of team 1"}},
        {-1,
         {"team 0 DestroyTurret of team -1", "team 0 RepairTurret of team -1", "team 1 DestroyTurret of team -1",
          "team 1 RepairTurret of team -1"},
         {"team 0 RepairForceField of team -1", "team 1 RepairForceField of team -1"}},
    };
    useBots();
    hostLevel(twin_bases);
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.team);
        TeamTurret turret(c.team);
        ForceFieldProjector projector(c.team);
        bots.asked.clear();
        mode()->addBotTurretObjective(&turret);
        EXPECT_EQ(bots.asked, c.turret);
        bots.asked.clear();
        mode()->addBotForceFieldObjective(&projector);
        EXPECT_EQ(bots.asked, c.forceField);
    }
    // With bots off, even a neutral turret adds no task.
    gameServices().settings.botsEnabled = false;
    bots.asked.clear();
    TeamTurret neutral(-1);
    mode()->addBotTurretObjective(&neutral);
    EXPECT_TRUE(bots.asked.empty()) << "nothing while the bots are off";
}

TEST_F(CaptureTheFlag, ArrowsPointAtFlagsOrTheirCarriers)
{
    hostTwinBases();
    array<ObjectiveArrow> arrows;
    // The same array is passed again below. It is empty after this first call, so the later size
    // check counts only the second call's arrows.
    mode()->collectObjectiveArrows(nullptr, arrows);
    EXPECT_TRUE(arrows.is_empty()) << "no arrows without a controlled object";
    touch(bob, blue());
    mode()->collectObjectiveArrows(ace->ship(), arrows);
    ASSERT_EQ(arrows.size(), 2u);
    // Bob, carrying Blue's flag, is pointed at as the carrier, and Red's flag is at index 1. Both
    // arrows are in red, (1, 0, 0).
    EXPECT_EQ(arrows[0].target, bob->ship());
    EXPECT_EQ(rgb(arrows[0].color), rgb(Color(1, 0, 0)));
    EXPECT_EQ(arrows[1].target, red());
    EXPECT_EQ(rgb(arrows[1].color), rgb(Color(1, 0, 0)));
    EXPECT_EQ(arrows[1].alpha, 1.0f);
}

TEST(FlagDrawing, TheSineTableHasAnEntryPerDegreeAndWraps)
{
    FlagSinObject table;
    EXPECT_EQ(table.getSin(0), 0.0f);
    EXPECT_NEAR(table.getSin(3.1415927f / 2), 1.0f, 1e-6);
    // 30.5 degrees reads the same entry as 30 degrees, and 2π + 91 degrees wraps to the 91-degree
    // entry.
    EXPECT_EQ(table.getSin(3.1415927f / 180 * 30.5f), table.getSin(3.1415927f / 180 * 30));
    EXPECT_EQ(table.getSin(3.1415927f * 2 + 3.1415927f / 180 * 91), table.getSin(3.1415927f / 180 * 91));
    // The result is compared with itself, so the check only fails when a huge angle gives NaN.
    EXPECT_EQ(table.getSin(1e30f), table.getSin(1e30f)) << "a huge angle stays in the table";
}

} // namespace
