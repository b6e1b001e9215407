// The game type's part of a level file: the game-type line's arguments, the
// nine keywords, the check of the level's teams after loading, the shipped
// levels and the broken fixtures.
#include "sim_objects/barrier.h"
#include "tests/modes/match_runner.h"
#include "tests/support/source_path.h"

#include <climits>
#include <cmath>
#include <functional>

using namespace match_test;

namespace
{

std::string repositoryRoot()
{
    // Two directories above this source file, from which shipped levels and fixtures are copied.
    return orvane::test::beside_source(__FILE__, "../..");
}

class LevelItems : public MatchRunner
{
public:
    // A plain level of one team, hosted.
    void hostPlain(const char* extra = "")
    {
        // One team, Blue, with a spawn at the origin; extra lines go after them, so they count as
        // keywords following the GameType line.
        writeLevel("plain.txt", std::string("GameType\nTeam Blue 0 0 1\nSpawn 0 0 0\n") + extra);
        host("plain.txt");
    }
    bool offer(std::vector<const char*> words) // a copy: the game type takes non-const words
    {
        // Returns whether the game type took the keyword, not whether the line was used: some
        // taken lines are ignored with a log line.
        return gameType()->processLevelItem(int32_t(words.size()), words.data());
    }
    std::vector<Barrier*> barriers()
    {
        // The walls actually built as Barrier objects, as against the records the game type keeps.
        std::vector<Barrier*> found;
        for(GameObject* object : server->getGameObjectList())
            if(Barrier* const barrier = dynamic_cast<Barrier*>(object))
                found.push_back(barrier);
        return found;
    }
    static std::vector<float> points(const GameType::BarrierRec& record)
    {
        // Copies a record's points into a vector so they compare whole.
        return std::vector<float>(record.points.begin(), record.points.end());
    }
};

TEST_F(LevelItems, TheGameTypeLineGivesTheMatchTimeInMinutesAndTheScoreLimit)
{
    struct Case
    {
        std::vector<const char*> words;
        uint32_t remaining;
        int32_t limit;
    };
    const Case cases[] = {
        {{}, 600000, 8},
        {{"0.5", "3"}, 30000, 3},
        {{"2.5"}, 150000, 8},
        {{"0"}, 0, 8},
        {{"-2", "-1"}, 0, -1},
        {{"x", "y"}, 0, 0},
        {{"1e30"}, UINT32_MAX, 8},
        {{"10", "99999999999"}, 600000, INT_MAX},
        {{"nan"}, 600000, 8},
        {{"1", "4", "more", "words"}, 60000, 4},
    };
    // The first word is match minutes and the second the score limit: "0.5 3" gives 30000 ms and
    // 3. Negative or unreadable time leaves 0 ms, 1e30 minutes saturate at UINT32_MAX, an
    // oversized limit at INT_MAX, "nan" keeps the 600000 ms default, and words past the second are
    // ignored.
    for(const Case& c : cases)
    {
        // Each case hosts afresh and hands the words to processArguments as a game-type line
        // would.
        hostPlain();
        std::vector<const char*> words = c.words;
        gameType()->processArguments(int32_t(words.size()), words.data());
        EXPECT_EQ(gameType()->getRemainingGameTime(), c.remaining) << (c.words.empty() ? "" : c.words[0]);
        EXPECT_EQ(gameType()->getScoreLimit(), c.limit);
        clients.clear();
        delete server;
        server = nullptr;
    }
    // The log is not cleared between cases, so the nan case's line is checked once the loop is
    // done.
    EXPECT_TRUE(log.has("Game time nan is not a number; the match keeps 600000 ms"));
}

TEST_F(LevelItems, TheKeywords)
{
    struct Case
    {
        std::vector<const char*> words;
        bool taken;
        std::function<void(LevelItems*)> check;
    };
    // Keywords match in any case. A line short of its numbers is not taken; a line with the right
    // count but a bad value is taken, ignored and logged.
    const Case cases[] = {
        {{"team", "Green", "0", "0.5", "1"}, true,
         [](LevelItems* t) {
             // A new team goes after Blue at index 1, with score 0 and no spawns yet.
             const Team& team = t->scoreboard().getTeam(1);
             EXPECT_STREQ(team.name.c_str(), "Green");
             EXPECT_EQ(team.color.g, 0.5f);
             EXPECT_TRUE(team.spawnPoints.is_empty());
             EXPECT_EQ(team.score, 0);
         }},
        {{"Team", "Green", "0", "1"}, false, nullptr},
        {{"SPAWN", "0", "3", "4"}, true,
         [](LevelItems* t) { EXPECT_EQ(t->scoreboard().getTeam(0).spawnPoints.last(), vec2(768, 1024)); }},
        {{"Spawn", "1", "3", "4"}, true,
         [](LevelItems* t) {
             // A spawn for a team not yet listed adds no team.
             EXPECT_EQ(t->scoreboard().teamCount(), 1u);
             EXPECT_TRUE(t->log.has("Spawn 1 3 4: no team 1 is listed before it; the line is ignored"));
         }},
        {{"Spawn", "0", "3"}, false, nullptr},
        {{"Spawn", "0", "nan", "4"}, true,
         [](LevelItems* t) {
             // The bad spawn is dropped, leaving only the one hostPlain gave.
             EXPECT_EQ(t->scoreboard().getTeam(0).spawnPoints.size(), 1u);
             EXPECT_TRUE(t->log.has("Spawn 0 nan 4: a coordinate is not a finite number; the line is ignored"));
         }},
        {{"FlagHomePoint", "2", "3"}, true,
         [](LevelItems* t) { EXPECT_EQ(t->gameType()->getFlagHomePoints().last(), vec2(512, 768)); }},
        {{"FlagHomePoint", "2"}, false, nullptr},
        {{"BarrierMaker", "40", "0", "0", "10", "0"}, true,
         [](LevelItems* t) {
             // BarrierMaker's first number is the width in world units and the rest are grid
             // points, so 10 grid units become 2560 while width 40 stays 40.
             ASSERT_EQ(t->gameType()->getBarriers().size(), 1u);
             EXPECT_EQ(points(t->gameType()->getBarriers()[0]), (std::vector<float>{0, 0, 2560, 0}));
             EXPECT_EQ(t->gameType()->getBarriers()[0].width, 40.0f) << "world units, not grid units";
             ASSERT_EQ(t->barriers().size(), 1u);
             EXPECT_EQ(t->barriers()[0]->getEnd(), vec2(2560, 0));
         }},
        {{"BarrierMaker", "40", "0", "0", "10", "0", "5"}, true,
         [](LevelItems* t) {
             EXPECT_EQ(points(t->gameType()->getBarriers()[0]), (std::vector<float>{0, 0, 2560, 0, 1280}))
                 << "an odd last number is kept in the record";
             EXPECT_EQ(t->barriers().size(), 1u) << "and left out of the wall";
         }},
        {{"BarrierMaker", "40", "0", "0"}, true,
         [](LevelItems* t) {
             // Fewer than two points: taken, logged, with no record and no wall.
             EXPECT_TRUE(t->gameType()->getBarriers().is_empty());
             EXPECT_TRUE(t->barriers().empty());
             EXPECT_TRUE(
                 t->log.has("BarrierMaker 40 0 0: a wall line needs at least two points; the line is ignored"));
         }},
        {{"BarrierMaker", "40"}, true,
         [](LevelItems* t) {
             EXPECT_TRUE(t->barriers().empty());
             EXPECT_TRUE(t->log.has("BarrierMaker 40: a wall line needs at least two points; the line is ignored"));
         }},
        {{"BarrierMaker"}, false, nullptr},
        {{"BarrierMaker", "-5", "0", "0", "1", "0"}, true,
         [](LevelItems* t) {
             // A negative width is refused; "inf" is refused the same way in the next case.
             EXPECT_TRUE(t->gameType()->getBarriers().is_empty());
             EXPECT_TRUE(t->log.has("BarrierMaker -5 0 0 1 0: a wall's width must be a finite number of 0 or more; "
                                    "the line is ignored"));
         }},
        {{"BarrierMaker", "inf", "0", "0", "1", "0"}, true,
         [](LevelItems* t) { EXPECT_TRUE(t->gameType()->getBarriers().is_empty()); }},
        {{"BarrierMaker", "40", "0", "0", "1e39", "0"}, true,
         [](LevelItems* t) {
             // 1e39 does not fit a float, so the coordinate reads as not finite.
             EXPECT_TRUE(t->gameType()->getBarriers().is_empty());
             EXPECT_TRUE(t->barriers().empty());
             EXPECT_TRUE(
                 t->log.has("BarrierMaker 40 0 0 1e39 0: a coordinate is not a finite number; the line is ignored"));
         }},
        {{"BarrierMaker", "40", "-1e36", "0", "1e36", "0"}, true,
         [](LevelItems* t) {
             // ±1e36 grid units are ±2.56e38, each finite, but the distance between them, 5.12e38,
             // is past the float range, so the whole line is refused and logged by its first
             // point.
             EXPECT_TRUE(t->gameType()->getBarriers().is_empty()) << "clients are not sent it either";
             EXPECT_TRUE(t->barriers().empty());
             EXPECT_TRUE(t->log.has("Walls from (-2.56e+38, 0) whose joints, lengths or widths overflow refused"));
         }},
        {{"Void", "-1e36", "0", "1e36", "0", "0", "1"}, true,
         [](LevelItems* t) { EXPECT_TRUE(t->gameType()->getVoids().is_empty()); }},
        {{"BarrierMaker", "0", "0", "0", "1", "0"}, true,
         [](LevelItems* t) { EXPECT_EQ(t->barriers().size(), 1u) << "a wall of width 0 stands"; }},
        {{"void", "0", "0", "4", "0", "4", "4", "0", "0"}, true,
         [](LevelItems* t) {
             // Void lines make walls of width -1: four points give three segments, each built as a
             // Barrier.
             ASSERT_EQ(t->gameType()->getVoids().size(), 1u);
             EXPECT_EQ(t->gameType()->getVoids()[0].width, -1.0f);
             EXPECT_EQ(t->barriers().size(), 3u);
             EXPECT_EQ(t->barriers()[0]->getWidth(), -1.0f);
         }},
        {{"Void", "0", "0", "4"}, true,
         [](LevelItems* t) {
             // A Void with fewer than two points is logged like a wall line and keeps no record.
             EXPECT_TRUE(t->gameType()->getVoids().is_empty());
             EXPECT_TRUE(t->log.has("Void 0 0 4: a wall line needs at least two points; the line is ignored"));
         }},
        {{"Void"}, true,
         [](LevelItems* t) {
             EXPECT_TRUE(t->gameType()->getVoids().is_empty());
             EXPECT_TRUE(t->log.has("Void: a wall line needs at least two points; the line is ignored"));
         }},
        {{"LevelName", "My", "Level"}, true,
         [](LevelItems* t) { EXPECT_STREQ(t->gameType()->getLevelName().c_str(), "My"); }},
        {{"LevelName"}, false, nullptr},
        {{"leveldescription", "Two words"}, true,
         [](LevelItems* t) { EXPECT_STREQ(t->gameType()->getLevelDescription().c_str(), "Two words"); }},
        {{"GameTypeString", "Duel"}, true,
         [](LevelItems* t) { EXPECT_STREQ(t->gameType()->getGameTypeString().c_str(), "Duel"); }},
        {{"InstructionString", "Win"}, true,
         [](LevelItems* t) { EXPECT_STREQ(t->gameType()->getInstructionString().c_str(), "Win"); }},
        {{"RepairItem", "0", "0"}, false, nullptr},
    };
    // LevelName keeps only its first word, so "My Level" names the level "My"; RepairItem is not a
    // game-type keyword and is refused.
    for(const Case& c : cases)
    {
        // The trace names the keyword and its first word, enough to tell the cases apart.
        SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? std::string(" ") + c.words[1] : std::string()));
        hostPlain();
        // Cleared after hosting, so only this keyword's log lines can match.
        log.lines.clear();
        EXPECT_EQ(offer(c.words), c.taken);
        if(c.check)
            c.check(this);
        // Clients go with the server so the next hostPlain starts clean.
        clients.clear();
        delete server;
        server = nullptr;
    }
}

TEST_F(LevelItems, KeywordsCountOnlyAfterTheGameTypeLineAndCoordinatesFollowTheGridSize)
{
    // A Team before the GameType line is logged as an invalid object and dropped. GridSize sets
    // the scale for the lines after it, even before GameType: at 100, spawn 2 3 is (200, 300) and
    // wall point 1 is 100; at 10 the second spawn is (20, 30). The wall width, in world units,
    // stays 10.
    writeLevel("order.txt", "Team Early 1 0 0\n"
                            "GridSize 100\n"
                            "GameType\n"
                            "Team Blue 0 0 1\n"
                            "Spawn 0 2 3\n"
                            "BarrierMaker 10 0 0 1 0\n"
                            "GridSize 10\n"
                            "Spawn 0 2 3\n");
    host("order.txt");
    EXPECT_TRUE(log.has("Invalid object type in level file: Team"));
    ASSERT_EQ(scoreboard().teamCount(), 1u);
    EXPECT_STREQ(scoreboard().getTeam(0).name.c_str(), "Blue");
    const array<vec2>& spawns = scoreboard().getTeam(0).spawnPoints;
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_EQ(spawns[0], vec2(200, 300));
    EXPECT_EQ(spawns[1], vec2(20, 30));
    EXPECT_EQ(points(gameType()->getBarriers()[0]), (std::vector<float>{0, 0, 100, 0}));
    EXPECT_EQ(gameType()->getBarriers()[0].width, 10.0f);
}

// ---- The level's teams ------------------------------------------------------------------

TEST_F(LevelItems, ALevelHasAtMostSixteenTeams)
{
    std::string level = "GameType\n";
    // Seventeen teams, each with a spawn; the seventeenth team line is refused, and so is its
    // spawn, since team 16 then does not exist.
    for(int i = 0; i < 17; i++)
        level += "Team T" + std::to_string(i) + " 1 1 1\nSpawn " + std::to_string(i) + " 0 0\n";
    writeLevel("crowd.txt", level);
    host("crowd.txt");
    EXPECT_EQ(scoreboard().teamCount(), 16u);
    EXPECT_TRUE(log.has("Team T16 1 1 1: a level has at most 16 teams; the line is ignored"));
    EXPECT_TRUE(log.has("Spawn 16 0 0: no team 16 is listed before it; the line is ignored"));
    // Team 15, the last index kept, still takes players.
    MatchClient* const last = join("Last", 15);
    runFor(100);
    ASSERT_NE(last->ship(), nullptr);
    EXPECT_EQ(last->ship()->getTeam(), 15);
}

TEST_F(LevelItems, ALevelWithoutTeamsGetsTheDefaultTeam)
{
    // A level with a game-type line but no Team line gets one team named "Foo!" after loading, and
    // a joining player lands on it as team 0.
    writeLevel("lonely.txt", "GameType 5\nLevelName Lonely\n");
    host("lonely.txt");
    EXPECT_TRUE(log.has("Level lonely.txt has no team; it gets the team \"Foo!\""));
    ASSERT_EQ(scoreboard().teamCount(), 1u);
    EXPECT_STREQ(scoreboard().getTeam(0).name.c_str(), "Foo!");
    MatchClient* const ace = join("Ace");
    runFor(100);
    ASSERT_NE(ace->ship(), nullptr);
    EXPECT_EQ(ace->record()->team, 0);
}

// An object of a team; the level's own objects with teams come with the
// modes and map objects.
class TeamObject : public GameObject
{
public:
    explicit TeamObject(int32_t team)
    {
        // The team is set directly and a 20 by 20 extent given so the object can be added to the
        // game.
        mTeam = team;
        setExtent(Rect(vec2(-10, -10), vec2(10, 10)));
    }
};

TEST_F(LevelItems, ObjectsOfTeamsTheLevelLacksAreRemoved)
{
    hostPlain("Team Red 1 0 0\nSpawn 1 0 0\n");
    const safe_ptr<TeamObject> neutral = new(__FILE__, __LINE__) TeamObject(-1);
    const safe_ptr<TeamObject> red = new(__FILE__, __LINE__) TeamObject(1);
    const safe_ptr<TeamObject> missing = new(__FILE__, __LINE__) TeamObject(2);
    const safe_ptr<TeamObject> negative = new(__FILE__, __LINE__) TeamObject(-3);
    for(TeamObject* object : {neutral.get_pointer(), red.get_pointer(), missing.get_pointer(), negative.get_pointer()})
        object->addToGame(server);
    // validateLevel removes objects whose team the level lacks: team 2 is past the two teams and
    // -3 below -1, while -1 and 1 are kept.
    gameType()->validateLevel("teams.txt");
    EXPECT_FALSE(neutral->isDeleted());
    EXPECT_FALSE(red->isDeleted());
    EXPECT_TRUE(missing->isDeleted());
    EXPECT_FALSE(missing->isInDatabase()) << "out of every query at once";
    EXPECT_TRUE(negative->isDeleted());
    EXPECT_TRUE(log.has("Level teams.txt: GameObject of team 2 removed; the level has no team 2"));
    // Deleted objects are freed on the next tick, which invalidates their safe pointers; kept ones
    // stay valid.
    tick();
    EXPECT_FALSE(missing.is_valid());
    EXPECT_FALSE(negative.is_valid());
    EXPECT_TRUE(red.is_valid());
}

// ---- Shipped levels and broken fixtures ----------------------------------------------------

TEST_F(LevelItems, TheKitchenSinkLevelLoadsItsTeamsSpawnsAndWalls)
{
    // The shipped level must give every team spawns, keep wall records and build walls, name
    // itself, and log no ignored line.
    system(("cp " + repositoryRoot() + "/levels/zm1.txt levels/").c_str());
    host("zm1.txt");
    EXPECT_EQ(scoreboard().teamCount(), 2u);
    for(uint32_t t = 0; t < scoreboard().teamCount(); t++)
        EXPECT_FALSE(scoreboard().getTeam(t).spawnPoints.is_empty());
    EXPECT_FALSE(gameType()->getBarriers().is_empty());
    EXPECT_FALSE(barriers().empty());
    EXPECT_FALSE(gameType()->getLevelName().c_str()[0] == 0);
    for(const std::string& line : log.lines)
        EXPECT_EQ(line.find("the line is ignored"), std::string::npos) << line;
}

TEST_F(LevelItems, BrokenWallsAreRefusedWithTheirLinesLogged)
{
    // The broken fixtures come from the repository's game levels. Each case gives the line
    // expected in the log, if any, and the number of wall records that survive; the last two check
    // only the counts.
    system(("cp " + repositoryRoot() + "/tests/game/levels/*.txt levels/").c_str());
    struct Case
    {
        const char* file;
        const char* logged;
        uint32_t barrierRecords;
    };
    const Case cases[] = {
        {"negative_width.txt",
         "BarrierMaker -5 -12 -8 12 -8 12 8 -12 8 -12 -8: a wall's width must be a finite number of 0 or more; the "
         "line is ignored",
         0},
        {"nan_coordinates.txt",
         "BarrierMaker 50 nan -8 12 -8 12 8 -12 8 nan -8: a coordinate is not a finite number; the line is ignored", 1},
        {"degenerate_wall.txt", nullptr, 3},
        {"long_wall.txt", nullptr, 1},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        log.lines.clear();
        host(c.file);
        if(c.logged)
        {
            EXPECT_TRUE(log.has(c.logged));
        }
        EXPECT_EQ(gameType()->getBarriers().size(), c.barrierRecords);
        // Every wall built must have finite ends, whatever the file held.
        for(Barrier* barrier : barriers())
        {
            EXPECT_TRUE(barrier->getStart().isFinite());
            EXPECT_TRUE(barrier->getEnd().isFinite());
        }
        // A short run lets the game step with these walls in place before the server is deleted.
        runFor(30);
        clients.clear();
        delete server;
        server = nullptr;
    }
}

} // namespace
