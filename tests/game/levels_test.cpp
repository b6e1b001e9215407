// The project's level files: every level the default rotation names exists,
// is written in the level vocabulary with its argument counts, has teams with
// spawn points inside the arena's void (its outline closed by its first
// point), and loads; the broken fixtures load without stopping the server and
// have their refused lines logged.
#include "game/level_loader.h"
#include "tests/game/level_lines.h"
#include "tests/game/server_game_support.h"
#include "tests/support/source_path.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using namespace game_test;

namespace
{

// The repository's root, from this file's place in it.
std::string repository_root()
{
    // The test file sits in tests/game, two directories below the repository root, so the root is
    // found by going up twice from this source's own place.
    return orvane::test::beside_source(__FILE__, "../..");
}

// Names the 17 levels of the default rotation; TheDefaultRotationLoads expects exactly 17 levels
// and 17 "Added level" lines, so this array and those counts must change together. bustin1.txt is
// checked by the lint but is not part of this list.
const char* const default_levels[] = {"hunters1.txt",  "retrieve1.txt", "retrieve2.txt", "retrieve3.txt",
                                      "football1.txt", "football2.txt", "football3.txt", "football4.txt",
                                      "football5.txt", "rabbit1.txt",   "soccer1.txt",   "ctf1.txt",
                                      "ctf2.txt",      "ctf3.txt",      "ctf4.txt",      "hunters2.txt",
                                      "zm1.txt"};

using Line = LevelLine;

// Splits the file with the loader's own line reading, so the lint sees the words the game would
// parse; lint_level treats an empty result as a failed level.
std::vector<Line> read_level(const std::string& path)
{
    RecordingLoader collector;
    collector.initLevelFromFile(path.c_str());
    return collector.lines;
}

// Words a line needs (the first included): at least min, at most max.
struct Form
{
    // Counts include word 0: Team's {5, 5} means the keyword plus exactly four more words.
    size_t min;
    size_t max;
};
// EachGameTypeHasALevel walks this table, so any type added here needs a shipped level that opens
// with it. RabbitGameType alone demands exactly five words.
const std::map<std::string, Form> game_types = {
    {"GameType", {1, 3}},       {"CTFGameType", {1, 3}},         {"RetrieveGameType", {1, 3}},
    {"BustInGameType", {1, 3}}, {"ZoneControlGameType", {1, 3}}, {"SoccerGameType", {1, 3}},
    {"RabbitGameType", {5, 5}}, {"HuntersGameType", {1, 5}},
};
// Lines allowed only after the game type. BarrierMaker and Void take up to 128 words, and the
// long_wall fixture is checked against that limit. The arena check below asks more of the first
// Void than its minimum of 5.
const std::map<std::string, Form> keywords = {
    {"Team", {5, 5}},      {"Spawn", {4, 4}},     {"FlagHomePoint", {3, 3}},    {"BarrierMaker", {6, 128}},
    {"Void", {5, 128}},    {"LevelName", {2, 2}}, {"LevelDescription", {2, 2}}, {"GameTypeString", {2, 2}},
    {"InstructionString", {2, 2}},
};
// Every word not found in the other three tables must be one of these, or the lint stops for that
// level.
const std::map<std::string, Form> objects = {
    {"FlagItem", {4, 4}},     {"GoalZone", {8, 22}},        {"SoccerBallItem", {3, 3}},
    {"HuntersNexusObject", {3, 5}}, {"Turret", {4, 4}},     {"ForceFieldProjector", {4, 4}},
    {"Teleporter", {5, 5}},   {"SpeedZone", {5, 5}},        {"LoadoutZone", {8, 22}},
    {"SpaceAnomaly", {4, 4}}, {"TestItem", {3, 3}},         {"AttackPoint", {3, 3}},
    {"RepairItem", {3, 3}},
};
// Settings are checked first in lint_level, so they may come before the game type.
const std::map<std::string, Form> settings = {{"GridSize", {2, 2}}, {"BotsPerTeam", {2, 2}}};

// The whole word must parse: strtod leaves end on the terminator only when nothing trails the
// number, so "12abc" fails. "1e999" overflows to infinity and "nan" parses to NaN, and isfinite
// rejects both.
bool finite_number(const std::string& word)
{
    char* end = nullptr;
    const double value = strtod(word.c_str(), &end);
    return end && *end == 0 && std::isfinite(value);
}

// Every number a line's form reads from its words.
void expect_numbers(const Line& line, size_t first, const std::string& where)
{
    // Checks every word from first to the end of the line, not a fixed count.
    for(size_t i = first; i < line.size(); i++)
        EXPECT_TRUE(finite_number(line[i])) << where << ": " << line[0] << " word " << i << " '" << line[i] << "'";
}

void expect_in_form(const std::map<std::string, Form>& table, const Line& line, const std::string& where)
{
    // at() throws for a word that is not in the table; every caller checks count() on the same
    // table first.
    const Form form = table.at(line[0]);
    EXPECT_GE(line.size(), form.min) << where << ": " << line[0];
    EXPECT_LE(line.size(), form.max) << where << ": " << line[0];
}

// Walks the level's lines in order, keeping what later lines depend on: whether the game type has
// been seen, how many Team lines came so far, which team indices have spawns, the spawn points,
// and the first Void.
void lint_level(const std::string& name)
{
    const std::vector<Line> lines = read_level(repository_root() + "/levels/" + name);
    ASSERT_FALSE(lines.empty()) << name;
    bool game_type_seen = false;
    int teams = 0;
    std::set<int> teams_with_spawns;
    std::vector<std::pair<float, float>> spawns;
    Line arena;
    for(const Line& line : lines)
    {
        const std::string& word = line[0];
        // Messages name only the file; a failure does not point to the line.
        const std::string where = name;
        if(settings.count(word))
        {
            expect_in_form(settings, line, where);
            expect_numbers(line, 1, where);
        }
        else if(game_types.count(word))
        {
            EXPECT_FALSE(game_type_seen) << where << ": a second game type";
            game_type_seen = true;
            expect_in_form(game_types, line, where);
            expect_numbers(line, 1, where);
        }
        else if(keywords.count(word))
        {
            // An ASSERT inside this helper returns from lint_level only, so the test goes on to
            // lint the next level.
            ASSERT_TRUE(game_type_seen) << where << ": " << word << " before the game type";
            expect_in_form(keywords, line, where);
            if(word == "Team")
            {
                teams++;
                // Word 1 of a Team line is its name, so only the words after it must be numbers.
                expect_numbers(line, 2, where);
            }
            else if(word == "Spawn" || word == "BarrierMaker" || word == "Void" || word == "FlagHomePoint")
                expect_numbers(line, 1, where);
            if(word == "Spawn")
            {
                // Teams are numbered from 0 in the order of their Team lines. Checking against the
                // count so far means each Spawn must come after its Team line.
                const int team = atoi(line[1].c_str());
                EXPECT_LT(team, teams) << where << ": a spawn before its team";
                teams_with_spawns.insert(team);
                // A spawn's x and y are words 2 and 3.
                spawns.emplace_back(atof(line[2].c_str()), atof(line[3].c_str()));
            }
            // Only the first Void is taken as the arena; later voids are ignored here.
            if(word == "Void" && arena.empty())
                arena = line;
        }
        else
        {
            ASSERT_TRUE(objects.count(word)) << where << ": unknown line " << word;
            EXPECT_TRUE(game_type_seen) << where << ": " << word << " before the game type";
            // The level's object must also be one the class registry can build from a level line.
            EXPECT_TRUE(netClassHasLevelFileForm(word.c_str())) << word;
            expect_in_form(objects, line, where);
            expect_numbers(line, 1, where);
        }
    }
    EXPECT_TRUE(game_type_seen) << name;
    EXPECT_GE(teams, 1) << name;
    // Each team from 0 to teams - 1 needs at least one spawn.
    for(int team = 0; team < teams; team++)
        EXPECT_TRUE(teams_with_spawns.count(team)) << name << ": team " << team << " has no spawn";

    // The first void is the arena: closed, and around every spawn.
    ASSERT_GE(arena.size(), 11u) << name << ": no void bounds the arena";
    // Closed means the last x and y words are the same text as the first, so "10" and "10.0" count
    // as different.
    const size_t n = arena.size();
    EXPECT_EQ(arena[1], arena[n - 2]) << name << ": the arena's void is not closed";
    EXPECT_EQ(arena[2], arena[n - 1]) << name << ": the arena's void is not closed";
    // Sentinels beyond any coordinate, so the first point sets both bounds.
    float min_x = 1e9f, min_y = 1e9f, max_x = -1e9f, max_y = -1e9f;
    // Reads x, y pairs from word 1 on; the bounds are the outline's bounding box, not the polygon
    // itself.
    for(size_t i = 1; i + 1 < n; i += 2)
    {
        min_x = std::min(min_x, float(atof(arena[i].c_str())));
        max_x = std::max(max_x, float(atof(arena[i].c_str())));
        min_y = std::min(min_y, float(atof(arena[i + 1].c_str())));
        max_y = std::max(max_y, float(atof(arena[i + 1].c_str())));
    }
    // Strictly inside: a spawn lying on the box's edge fails.
    for(const auto& [x, y] : spawns)
        EXPECT_TRUE(min_x < x && x < max_x && min_y < y && y < max_y) << name << ": a spawn outside the arena";
}

TEST(ShippedLevels, EveryDefaultLevelAndBustInFollowTheVocabulary)
{
    for(const char* name : default_levels)
        lint_level(name);
    // bustin1.txt is not in the rotation but is held to the same rules.
    lint_level("bustin1.txt");
}

TEST(ShippedLevels, EachGameTypeHasALevel)
{
    std::set<std::string> types;
    for(const char* name : default_levels)
        types.insert(read_level(repository_root() + "/levels/" + name)[0][0]);
    types.insert(read_level(repository_root() + "/levels/bustin1.txt")[0][0]);
    // Every type in game_types must be played by at least one shipped level.
    for(const auto& [type, form] : game_types)
        EXPECT_TRUE(types.count(type)) << type;
}

// The shipped levels and the broken fixtures, loaded by a server game.
class LevelsLoad : public ServerFixture
{
protected:
    void copy_levels(const std::string& from)
    {
        // Copies the level files with the shell into levels/ under the working directory. The
        // server's loads and the read_level("levels/...") call in the broken-levels test read from
        // that directory.
        system(("cp " + from + "/*.txt levels/").c_str());
    }
};

// Loads the rotation from the shipped files, then checks that no open failed, that the first level
// is current, and that cycling leaves a running game type.
TEST_F(LevelsLoad, TheDefaultRotationLoads)
{
    copy_levels(repository_root() + "/levels");
    std::string list;
    for(const char* name : default_levels)
        list += std::string(name) + " ";
    host()->setLevelList(list.c_str());
    EXPECT_EQ(server->getLevelCount(), 17u);
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) { return line.rfind("Added level ", 0) == 0; }),
              17);
    for(const std::string& line : log.lines)
        EXPECT_EQ(line.rfind("Unable to open", 0), std::string::npos) << line;
    EXPECT_EQ(server->getCurrentLevelIndex(), 0);
    // Twenty steps back through 17 levels pass the start of the list at least once.
    for(int i = 0; i < 20; i++)
        server->cycleLevel(-1);
    EXPECT_NE(server->getGameType(), nullptr);
}

// Each fixture is loaded, run for three ticks and ended. Where a message is given it must have
// been logged, and every logged line must stay printable.
TEST_F(LevelsLoad, BrokenLevelsLoadWithTheirRefusalsLogged)
{
    copy_levels(repository_root() + "/tests/game/levels");
    // host() is called before server is first used here.
    host();
    struct Case
    {
        const char* file;
        // A null message only asks that loading, ticking and ending the level do not stop the
        // process.
        const char* logged;
    } const cases[] = {
        {"second_game_type.txt", "Second game type in level file: GameType; the line is ignored"},
        {"object_before_game_type.txt", "Invalid object type in level file: Team"},
        {"nan_coordinates.txt", "GridSize 1e999 is not a finite number; the line is ignored"},
        {"team_20.txt", nullptr},
        {"negative_width.txt", nullptr},
        {"no_team.txt", nullptr},
        {"team_without_spawns.txt", nullptr},
        {"degenerate_wall.txt", nullptr},
        {"long_wall.txt", nullptr},
        {"binary_bytes.txt", "Invalid object type in level file: \\x01\\xfeBlob"},
    };
    for(const Case& c : cases)
    {
        // Cleared for each fixture, so log.has and the printable check see only this level's
        // lines.
        log.lines.clear();
        server->loadLevel(c.file);
        // A level with refused lines still ends up with a game type.
        EXPECT_NE(server->getGameType(), nullptr) << c.file;
        if(c.logged)
        {
            EXPECT_TRUE(log.has(c.logged)) << c.file;
        }
        // Three ticks of 10 run the level with whatever objects were accepted.
        for(int tick = 0; tick < 3; tick++)
            server->idle(10);
        // Ended before the next fixture is loaded.
        server->endLevel();
        // The log stays text whatever bytes a level holds.
        for(const std::string& line : log.lines)
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
                << c.file << ": " << line;
    }
    // Reads the copy made into levels/ at the start of this test; its last line holds exactly 128
    // words, the maximum BarrierMaker and Void allow.
    const std::vector<Line> long_wall = read_level("levels/long_wall.txt");
    EXPECT_EQ(long_wall.back().size(), 128u);
}

} // namespace
