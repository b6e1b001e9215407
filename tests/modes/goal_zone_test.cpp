// Goal zones: their level lines (with the winding turned round and bad lines
// refused), contacts over the whole polygon on the server, the polygon's
// first ten points on clients, the blink after a team change, joining the
// game type once whichever copy arrives first, and the zones every client
// always sees.
#include "modes/ctf_game_type.h"
#include "modes/retrieve_game_type.h"
#include "modes/zone_control_game_type.h"
#include "sim_objects/loadout_zone.h"
#include "tests/modes/flag_mode_runner.h"
#include "tests/modes/map_object_support.h"
#include "tests/modes/mode_copies.h"

using namespace match_test;

namespace
{

// A Retrieve header with two teams and a spawn for each; tests append their zone lines after it,
// because a zone line placed before the game type line is refused.
const char* const two_teams = "RetrieveGameType\n"
                              "Team Blue 0 0 1\n"
                              "Team Red 1 0 0\n"
                              "Spawn 0 0 0\n"
                              "Spawn 1 0 0\n";

// Copies the zone's polygon into a vector so it can be compared by value with a list of expected
// corners.
std::vector<vec2> points(const GoalZone* zone)
{
    return std::vector<vec2>(zone->getPolyBounds().begin(), zone->getPolyBounds().end());
}

class GoalZones : public FlagModeRunner<RetrieveGameType>
{
public:
    // Indexes the mode's zone list; valid only while the list holds more than index entries.
    GoalZone* zone(uint32_t index) const { return mode()->getZones()[index]; }
};

TEST_F(GoalZones, TheLevelLine)
{
    // Corners are level coordinates times 256, so "0.5 0" becomes (128, 0); refused lines expect
    // team -1 and no corners. A ninth, unpaired word is dropped without a message, and a
    // non-convex line keeps all five corners while still logging.
    struct Case
    {
        const char* line;
        int32_t team;
        std::vector<vec2> corners;
        const char* logged;
    } const cases[] = {
        {"GoalZone 1 0 0 1 0 1 1", 1, {{0, 0}, {256, 0}, {256, 256}}, nullptr},
        {"GoalZone 1 0 0 1 0 1 1 2", 1, {{0, 0}, {256, 0}, {256, 256}}, nullptr},
        {"GoalZone 0 0.5 0 1 0 1 1", 0, {{128, 0}, {256, 0}, {256, 256}}, nullptr},
        // Listed the other way round: turned round, so ships inside touch it.
        {"GoalZone 1 0 0 1 1 1 0", 1, {{256, 0}, {256, 256}, {0, 0}}, nullptr},
        // Refused lines: the zone stays neutral, without a polygon.
        {"GoalZone 1 0 0 1 0", -1, {},
         "GoalZone 1 0 0 1 0: a zone needs a team and three corners; the zone has no polygon"},
        {"GoalZone 1", -1, {}, "GoalZone 1: a zone needs a team and three corners"},
        {"GoalZone 16 0 0 1 0 1 1", -1, {},
         "GoalZone 16 0 0 1 0 1 1: the team lies outside -1..15; the zone has no polygon"},
        {"GoalZone -2 0 0 1 0 1 1", -1, {}, "GoalZone -2 0 0 1 0 1 1: the team lies outside -1..15"},
        {"GoalZone 1 0 0 inf 0 1 1", -1, {},
         "GoalZone 1 0 0 inf 0 1 1: a coordinate is not a finite number; the zone has no polygon"},
        {"GoalZone 1 0 0 1e38 0 1 1", -1, {}, "GoalZone 1 0 0 1e38 0 1 1: a coordinate is not a finite number"},
        {"GoalZone 1 0 0 1 0 2 0", -1, {},
         "GoalZone 1 0 0 1 0 2 0: the corners enclose no area; the zone has no polygon"},
        {"GoalZone -1 0 0 2 0 1 1 2 2 0 2",
         -1,
         {{0, 0}, {512, 0}, {256, 256}, {512, 512}, {0, 512}},
         "GoalZone -1 0 0 2 0 1 1 2 2 0 2: the zone is not convex; ships touch it as if it were"},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        log.lines.clear();
        // Writes level.txt afresh and hosts a new server for each case.
        hostLevel(std::string(two_teams) + c.line + "\n");
        ASSERT_EQ(mode()->getZones().size(), 1u) << "even a zone without a polygon is listed";
        EXPECT_EQ(zone(0)->getTeam(), c.team);
        EXPECT_EQ(points(zone(0)), c.corners);
        if(c.logged)
        {
            EXPECT_TRUE(logged(c.logged));
        }
        else
        {
            // A good line leaves no log line at all that contains "GoalZone ".
            EXPECT_FALSE(logged("GoalZone ")) << "a good line says nothing";
        }
        if(!c.corners.empty())
        {
            // The expected extent is the corners' bounding box, started from the first corner; for
            // (0, 0), (256, 0), (256, 256) it runs from (0, 0) to (256, 256).
            Rect bounds(c.corners[0], c.corners[0]);
            for(const vec2& corner : c.corners)
                bounds.unionPoint(corner);
            EXPECT_EQ(zone(0)->getExtent().min, bounds.min);
            EXPECT_EQ(zone(0)->getExtent().max, bounds.max);
        }
        // The type mask and render sort value are the same for every case, refused lines included.
        EXPECT_EQ(zone(0)->getObjectTypeMask(), 0x81000000u);
        EXPECT_EQ(zone(0)->getRenderSortValue(), -1);
        // Deleted and nulled so the next case hosts a fresh server.
        delete server;
        server = nullptr;
    }
}

// Goal zones and loadout zones read their lines with one reader: the same
// words are refused alike, with the same line after the class's name.
TEST_F(GoalZones, GoalAndLoadoutZonesReadTheSameLineAlike)
{
    // The words cover a reversed winding, too few corners, a bad team, a non-finite coordinate, a
    // zero area and a non-convex outline.
    const char* const words[] = {"1 0 0 1 1 1 0", "1 0 0 1 0",       "16 0 0 1 0 1 1",
                                 "1 0 0 nan 0 1 1", "1 0 0 1 0 2 0", "-1 0 0 2 0 1 1 2 2 0 2"};
    for(const char* w : words)
    {
        SCOPED_TRACE(w);
        log.lines.clear();
        hostLevel(std::string(two_teams) + "GoalZone " + w + "\nLoadoutZone " + w + "\n");
        const std::vector<LoadoutZone*> loadout = map_test::objectsOf<LoadoutZone>(server);
        ASSERT_EQ(loadout.size(), 1u);
        const array<vec2>& loadout_corners = loadout[0]->getPolygon();
        // Both readers must keep the same corners, including none for a refused line.
        EXPECT_EQ(points(zone(0)), std::vector<vec2>(loadout_corners.begin(), loadout_corners.end()));
        std::vector<std::string> goal_lines;
        std::vector<std::string> loadout_lines;
        for(const std::string& line : log.lines)
        {
            // Collects each class's log lines for these words and strips the class name, so the
            // messages must match word for word after it, suffixes included.
            if(line.rfind(std::string("GoalZone ") + w + ":", 0) == 0)
                goal_lines.push_back(line.substr(strlen("GoalZone ")));
            if(line.rfind(std::string("LoadoutZone ") + w + ":", 0) == 0)
                loadout_lines.push_back(line.substr(strlen("LoadoutZone ")));
        }
        EXPECT_EQ(goal_lines, loadout_lines);
        delete server;
        server = nullptr;
    }
}

TEST_F(GoalZones, AZoneListedTheOtherWayRoundHoldsShipsInsideIt)
{
    // A square from (-256, 256) round to (-256, -256), listed in the order that gets turned round;
    // (10, 20) lies inside it, and (300, 20) lies beyond its right edge at x = 256.
    hostLevel(std::string(two_teams) + "GoalZone 0 -1 1 1 1 1 -1 -1 -1\n");
    MatchClient* const ace = player("Ace", 0);
    place(ace, vec2(10, 20));
    EXPECT_TRUE(zone(0)->contains(ace->ship()));
    place(ace, vec2(300, 20));
    EXPECT_FALSE(zone(0)->contains(ace->ship()));
}

// A zone that only records what touches it.
class TouchCounter : public GameType
{
public:
    // Records every zone a ship touches and counts zones added to it.
    void shipTouchZone(Ship* ship, GoalZone* zone) override { touches.push_back(zone); }
    void addZone(GoalZone* zone) override { added++; }
    std::vector<GoalZone*> touches;
    int added = 0;
};

TEST_F(GoalZones, AShipFlyingInTouchesItOverTheWholePolygonOnTheServer)
{
    // Twelve corners: the last two widen the zone to the left, beyond what
    // clients are sent.
    hostLevel("GameType\nTeam Blue 0 0 1\nSpawn 0 0 0\n"
              "GoalZone -1 0 0 1 0 1.1 0.1 1.2 0.2 1.3 0.3 1.4 0.4 1.5 0.5 1.5 1 1 1.5 0.5 1.5 0 1 0 0.5\n");
    // A bare "GameType" line hosts the base game type.
    ASSERT_EQ(gameType()->getGameTypeString(), intern("KrizzMatch"));
    // Added after the level is loaded; the test then expects the zone's touches to reach this
    // object.
    TouchCounter* const counter = new(__FILE__, __LINE__) TouchCounter();
    counter->addToGame(server);
    GoalZone* zone = nullptr;
    // Scans the whole object list for the zone, keeping the last one found; the level holds just
    // one.
    for(GameObject* object : server->getGameObjectList())
        if(GoalZone* const found = dynamic_cast<GoalZone*>(object))
            zone = found;
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->getPolyBounds().size(), 12u);
    MatchClient* const ace = player("Ace", 0);
    // Flying right along y = 128, the ship crosses the zone's left edge at x = 0, which exists
    // only because of the last two corners (0, 256) and (0, 128).
    place(ace, vec2(-100, 128));
    Move right;
    right.right = 1.0f;
    fly(ace, 300, right);
    ASSERT_FALSE(counter->touches.empty());
    EXPECT_EQ(counter->touches[0], zone);
    EXPECT_EQ(zone->getTeam(), -1) << "a touch changes nothing by itself";

    // With only the first ten corners, the edge from (128, 384) to (0, 0) lies at x ≈ 76.7 when y
    // = 230, so (26, 230) would be outside.
    place(ace, vec2(26, 230));
    EXPECT_TRUE(zone->contains(ace->ship())) << "inside only the part the last corners add";
}

TEST_F(GoalZones, EveryClientSeesEveryZone)
{
    // The zone's corners lie near (10240, 10240), far from the ship at the origin, yet it must
    // still be in the ship's scope.
    hostLevel(std::string(two_teams) + "GoalZone 1 40 40 41 40 41 41\n");
    MatchClient* const ace = player("Ace", 0);
    place(ace, vec2(0, 0));
    startReplication(ace);
    scope(ace);
    EXPECT_TRUE(inScope(ace, zone(0)));
}

TEST_F(GoalZones, AZoneBeforeTheGameTypeLineIsRefused)
{
    hostLevel("GoalZone 0 0 0 1 0 1 1\n" + std::string(two_teams));
    // The early line is logged and dropped, and the game type that follows lists no zones.
    EXPECT_TRUE(log.has("GoalZone comes before the level's game type; the line is ignored"));
    EXPECT_TRUE(mode()->getZones().is_empty());
}

// ---- On a client ------------------------------------------------------------------------------------

// Zones copied to a client, on a server game with two teams.
class ZoneCopies : public ModeCopies
{
public:
    ZoneCopies()
    {
        // Two teams, both named Blue, so the scoreboard holds team indices 0 and 1 for the zones
        // to use.
        Team blue;
        blue.name = intern("Blue");
        serverGame->getScoreboard().addTeam(blue);
        serverGame->getScoreboard().addTeam(blue);
    }

    // A zone of the server game from its level words.
    GoalZone* serverZone(std::vector<const char*> words)
    {
        GoalZone* const zone = new(__FILE__, __LINE__) GoalZone();
        zone->addToGame(serverGame);
        // The words are a level line without the class name; they are read after the zone has
        // joined the server game.
        zone->processArguments(int32_t(words.size()), words.data());
        return zone;
    }
    // Advances a client copy by ms, passed as the time of its move to the remote client's tick.
    static void tick(GoalZone* copy, uint32_t ms)
    {
        Move move;
        move.time = ms;
        copy->setCurrentMove(move);
        copy->idle(ClientIdleMainRemote);
    }
};

TEST_F(ZoneCopies, ClientsGetTheFirstTenCornersAndTheTeam)
{
    RetrieveGameType* const mode = new(__FILE__, __LINE__) RetrieveGameType();
    mode->addToGame(serverGame);
    // Eleven corners, the last (-512, 128) in level terms (-2, 0.5).
    GoalZone* const zone = serverZone({"1", "0", "0", "1", "0", "2", "0.5", "3", "1", "3", "2", "2", "3",
                                       "1", "3", "0", "3", "-1", "2", "-2", "1", "-2", "0.5"});
    ASSERT_EQ(zone->getPolyBounds().size(), 11u);
    // The game type is copied first so the zone copy has a game type to join.
    copies->copy_of(static_cast<GameType*>(mode));
    GoalZone* const copy = copies->copy_of(zone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTeam(), 1);
    ASSERT_EQ(copy->getPolyBounds().size(), 10u);
    const std::vector<vec2> all = points(zone);
    EXPECT_EQ(points(copy), std::vector<vec2>(all.begin(), all.begin() + 10));
    // The first ten corners span (-512, 0) to (768, 768); the dropped eleventh lies within that
    // box, so the extent alone cannot show that it was dropped.
    EXPECT_EQ(copy->getExtent().min, vec2(-512, 0));
    EXPECT_EQ(copy->getExtent().max, vec2(768, 768));
    EXPECT_FALSE(copy->didRecentlyChangeTeam()) << "a zone's first appearance does not blink";
}

TEST_F(ZoneCopies, ATeamChangeBlinksTheZoneForTwoAndAHalfSeconds)
{
    GameType* const mode = new(__FILE__, __LINE__) GameType();
    mode->addToGame(serverGame);
    GoalZone* const zone = serverZone({"-1", "0", "0", "1", "0", "1", "1"});
    copies->copy_of(mode);
    GoalZone* const copy = copies->copy_of(zone);
    ASSERT_NE(copy, nullptr);
    // The team is changed on the server and the zone copied again, which makes the copy blink.
    zone->setTeam(1);
    copies->copy_of(zone);
    ASSERT_EQ(copy->getTeam(), 1);
    struct Sample
    {
        uint32_t ms;
        bool flashing;
    } const timeline[] = {{0, true},     {490, true},  {500, false}, {990, false},  {1000, true}, {1490, true},
                          {1500, false}, {1990, false}, {2000, true}, {2490, true}, {2500, false}, {4000, false}};
    uint32_t now = 0;
    for(const Sample& sample : timeline)
    {
        // Time carries over between samples, so each sample adds only its own 10 ms ticks.
        for(; now < sample.ms; now += 10)
            tick(copy, 10);
        EXPECT_EQ(copy->isFlashing(), sample.flashing) << sample.ms;
        EXPECT_EQ(copy->didRecentlyChangeTeam(), sample.ms < 2500) << sample.ms;
    }
    zone->setTeam(-1);
    copies->copy_of(zone);
    EXPECT_TRUE(copy->isFlashing()) << "every change blinks again";
    tick(copy, 10);
    copy->idle(ClientIdleControlMain);
    copy->idle(ServerIdleMainLoop);
    EXPECT_TRUE(copy->isFlashing()) << "only the client's tick of a replicated object counts";
}

TEST_F(ZoneCopies, AZoneArrivingBeforeTheGameTypeJoinsItOnceItArrives)
{
    RetrieveGameType* const mode = new(__FILE__, __LINE__) RetrieveGameType();
    mode->addToGame(serverGame);
    // Both zones register with the server's mode when their lines are read.
    GoalZone* const early = serverZone({"0", "0", "0", "1", "0", "1", "1"});
    GoalZone* const late = serverZone({"1", "2", "0", "3", "0", "3", "1"});
    ASSERT_EQ(mode->getZones().size(), 2u);

    // Copied while the client game has no game type yet, so this zone must wait to join one.
    GoalZone* const earlyCopy = copies->copy_of(early);
    ASSERT_NE(earlyCopy, nullptr);
    EXPECT_EQ(clientGame->getGameType(), nullptr);
    // Copying the mode brings in the waiting early zone; the late zone copied afterwards joins it
    // directly.
    RetrieveGameType* const modeCopy = copies->copy_of(mode);
    ASSERT_NE(modeCopy, nullptr);
    ASSERT_EQ(modeCopy->getZones().size(), 1u);
    EXPECT_EQ(modeCopy->getZones()[0].get_pointer(), earlyCopy);
    GoalZone* const lateCopy = copies->copy_of(late);
    ASSERT_EQ(modeCopy->getZones().size(), 2u);
    EXPECT_EQ(modeCopy->getZones()[1].get_pointer(), lateCopy);

    // Readying the client and joining waiting members again must not add the early zone a second
    // time.
    clientGame->clientReady();
    joinWaitingMembers(clientGame);
    EXPECT_EQ(modeCopy->getZones().size(), 2u) << "each zone joins once";
}

TEST_F(ZoneCopies, AFlagArrivingBeforeTheGameTypeJoinsItOnce)
{
    CTFGameType* const mode = new(__FILE__, __LINE__) CTFGameType();
    mode->addToGame(serverGame);
    FlagItem* const flag = new(__FILE__, __LINE__) FlagItem(vec2(10, 20));
    flag->addToGame(serverGame);
    FlagItem* const flagCopy = copies->copy_of(flag);
    ASSERT_NE(flagCopy, nullptr);
    CTFGameType* const modeCopy = copies->copy_of(mode);
    ASSERT_NE(modeCopy, nullptr);
    ASSERT_EQ(modeCopy->getFlags().size(), 1u);
    EXPECT_EQ(modeCopy->getFlags()[0].get_pointer(), flagCopy);
    // The copied mode's items of interest stay empty even though a flag has joined it.
    EXPECT_TRUE(modeCopy->getItemsOfInterest().is_empty()) << "items of interest are the server's";
    joinWaitingMembers(clientGame);
    EXPECT_EQ(modeCopy->getFlags().size(), 1u);
}

TEST_F(ZoneCopies, TheCarryingTeamReachesClientsAndClearsWhenTheCarrierDies)
{
    ZoneControlGameType* const mode = new(__FILE__, __LINE__) ZoneControlGameType();
    mode->addToGame(serverGame);
    FlagItem* const flag = new(__FILE__, __LINE__) FlagItem(vec2(0, 0));
    flag->addToGame(serverGame);
    // The ship's team and its client record's team are both 1, so the carrying team the copy sees
    // is 1.
    Ship* const ship = new(__FILE__, __LINE__) Ship(intern("Ace"), 1, 0, vec2(100, 0), 1.0f);
    ship->addToGame(serverGame);
    ref_ptr<GameConnection> pilot = new(__FILE__, __LINE__) GameConnection(false);
    ClientRef* const record = serverGame->getScoreboard().addClient();
    record->name = intern("Ace");
    record->team = 1;
    pilot->setClientRef(record);
    ship->setControllingClient(pilot);

    ZoneControlGameType* const copy = copies->copy_of(mode);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFlagTeam(), -1);
    // The collision mounts the flag on the ship; the mode copy learns the carrying team only when
    // the mode is copied again.
    flag->collide(ship);
    ASSERT_EQ(flag->getMount(), ship);
    copies->copy_of(mode);
    EXPECT_EQ(copy->getFlagTeam(), 1);
    // Killing the carrier clears the carrying team on the server at once, and the next copy clears
    // it on the client.
    ship->kill();
    EXPECT_EQ(mode->getFlagTeam(), -1);
    copies->copy_of(mode);
    EXPECT_EQ(copy->getFlagTeam(), -1);
    // Detaches the connection from the ship before the test ends.
    ship->setControllingClient(nullptr);
}

} // namespace
