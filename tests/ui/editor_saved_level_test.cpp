// A level saved by the editor means to the server what the file it was read
// from meant: the same game type, the same objects in the same places, and
// the same spawn and flag home points. One row per kind the editor knows.

#include "tests/modes/match_runner.h"
#include "tests/ui/screens_fixture.h"
#include "ui/editor_items.h"
#include "ui/screens.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <typeinfo>

using namespace orvane;

namespace
{

struct Built
{
    std::string type;
    int team;
    float x0, y0, x1, y1;
    bool operator<(const Built& o) const
    {
        return std::tie(type, team, x0, y0, x1, y1) < std::tie(o.type, o.team, o.x0, o.y0, o.x1, o.y1);
    }
    bool operator==(const Built&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Built& b)
{
    return out << b.type << " team " << b.team << " (" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1
               << ")";
}

class SavedLevelHost : public match_test::MatchRunner
{
protected:
    // What hosting the level builds, in a fixed order: its objects, each
    // team (its name and colour) with its spawn points, and the flag home
    // points.
    std::vector<Built> hostAndList(const char* level)
    {
        delete server;
        server = nullptr;
        interface = nullptr;
        host(level);
        std::vector<Built> built;
        for(GameObject* object : server->getGameObjectList())
        {
            const Rect& extent = object->getExtent();
            built.push_back({typeid(*object).name(), object->getTeam(), extent.min.x, extent.min.y, extent.max.x,
                             extent.max.y});
        }
        for(uint32_t index = 0; index < gameType()->getScoreboard().teamCount(); index++)
        {
            const Team& team = gameType()->getScoreboard().getTeam(index);
            built.push_back({std::string("team ") + team.name.c_str(), int(index), team.color.r, team.color.g,
                             team.color.b, 0});
            for(const vec2& p : team.spawnPoints)
                built.push_back({"spawn point", int(index), p.x, p.y, p.x, p.y});
        }
        for(const vec2& p : gameType()->getFlagHomePoints())
            built.push_back({"flag home point", -1, p.x, p.y, p.x, p.y});
        std::sort(built.begin(), built.end());
        return built;
    }

    // Hosts the level, saves it from the editor and hosts it again: what
    // the server builds stays the same.
    void expectTheSameAfterSaving(const std::string& text)
    {
        writeLevel("t1.txt", text);
        const std::vector<Built> original = hostAndList("t1.txt");
        const std::string type = gameType()->getGameTypeString().c_str();
        screens.editor.setEditName("t1.txt");
        ASSERT_TRUE(screens.editor.saveLevel()) << screens.editor.message.c_str();
        EXPECT_EQ(hostAndList("t1.txt"), original);
        EXPECT_STREQ(gameType()->getGameTypeString().c_str(), type.c_str());
    }

    vantel_test::ScreenRig rig;
    ui_test::QuitCounter quits;
    Screens screens{quits};
};

class EditorSavedLevel : public SavedLevelHost, public testing::WithParamInterface<const char*>
{
};
using EditorSavedTeams = SavedLevelHost;

// Each kind's line in a level of a game type that takes it, with two teams
// and a wall for what mounts on one. The server takes items only after the
// game-type line and scales by the grid size it has read so far: those two
// come first. Numbers with more digits than six, quoted words and "$"
// arguments check that the editor writes them back as they were read.
struct KindLine
{
    const char* kind;
    const char* gameType;
    const char* line;
};

const KindLine kindLines[] = {
    {"Spawn", "CTFGameType 8 5", "Spawn 1 3 0.3333333"},
    {"SoccerBallItem", "SoccerGameType 8 5", "SoccerBallItem 1.5 -2"},
    {"FlagItem", "CTFGameType 8 5", "FlagItem 1 3 1.0000001"},
    {"BarrierMaker", "CTFGameType 8 5", "BarrierMaker $keep 30.5 -8 0 -8 6.25 -7 7"},
    {"Teleporter", "CTFGameType 8 5", "Teleporter 1 1 2 2"},
    {"RepairItem", "CTFGameType 8 5", "RepairItem 0.3333333 2"},
    {"TestItem", "CTFGameType 8 5", "TestItem 0 -2.5"},
    {"ResourceItem", "RetrieveGameType 8 5", "ResourceItem -1 1.75"},
    {"LoadoutZone", "CTFGameType 8 5", "LoadoutZone 0 -1 -1 -0.5 -1 -0.5 -0.5"},
    {"Turret", "CTFGameType 8 5", "Turret 1 2 3.8"},
    {"ForceFieldProjector", "CTFGameType 8 5", "ForceFieldProjector 0 -2 3.8"},
    {"GoalZone", "ZoneControlGameType 8 5", "GoalZone 0 3 -6 5 -6 5 -4 3 -4"},
    {"SpeedZone", "CTFGameType 8 5", "SpeedZone -1 -1 -2 -2"},
    {"SpaceAnomaly", "CTFGameType 8 5", "SpaceAnomaly 1 -3 -3"},
    {"AttackPoint", "CTFGameType 8 5", "AttackPoint -6.6 -0.45"},
    {"GraphPath", "CTFGameType 8 5", "GraphPath -2 -2 -1 -2 0 -2"},
    {"Trigger", "CTFGameType 8 5", "Trigger -3 -3 -2 -3 -2 -2"},
    {"HuntersNexusObject", "HuntersGameType 10 1 20", "HuntersNexusObject 0 0 1 1"},
    {"PathObject", "CTFGameType 8 5", "PathObject 1 1 2 1"},
    {"FlagHomePoint", "CTFGameType 8 5", "FlagHomePoint 0 -7"},
    {"Void", "CTFGameType 8 5", "Void -10 -10 10 -10 10 10 -10 10 -10 -10"},
};

TEST(EditorItemKinds, EveryKindHasARow)
{
    std::vector<std::string> kinds;
    for(int32_t kind = 0; gGameItemRecs[kind].name; kind++)
        kinds.push_back(gGameItemRecs[kind].name);
    std::vector<std::string> rows;
    for(const KindLine& row : kindLines)
        rows.push_back(row.kind);
    EXPECT_EQ(rows, kinds);
}

TEST_P(EditorSavedLevel, TheServerBuildsTheSameFromTheSavedFile)
{
    const KindLine* row = nullptr;
    for(const KindLine& candidate : kindLines)
        if(!strcmp(candidate.kind, GetParam()))
            row = &candidate;
    ASSERT_NE(row, nullptr);
    expectTheSameAfterSaving(std::string(row->gameType) +
                             "\n"
                             "GridSize 128\n"
                             "# the teams, a wall, then the line of the kind\n"
                             "Team Blue 0 0 1\n"
                             "Team \"Red Squad\" 1 0 0\n"
                             "BarrierMaker 40 -5 4 5 4\n" +
                             row->line + "   # a comment\n");
}

// The server takes a team line whatever its keyword's case and however many
// words follow the colour: the editor keeps such a line a team in its place,
// so the teams' numbers (and every object's team) stay as they were.
TEST_F(EditorSavedTeams, EveryLineTheServerTakesForATeamKeepsItsPlace)
{
    expectTheSameAfterSaving("CTFGameType 8 5\n"
                             "team Blue 0 0 1\n"
                             "Team Red 1 0 0 # a comment\n"
                             "Team Green 0 1 0 spare words\n"
                             "FlagItem 0 -3 1\n"
                             "FlagItem 1 3 1\n"
                             "FlagItem 2 0 2\n"
                             "Spawn 1 3 0\n"
                             "Spawn 2 0 3\n");
    ASSERT_EQ(screens.editor.teams.size(), 3u);
    EXPECT_EQ(screens.editor.teams[2].extraArgs.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditorSavedLevel, testing::ValuesIn([] {
                             std::vector<const char*> kinds;
                             for(const KindLine& row : kindLines)
                                 kinds.push_back(row.kind);
                             return kinds;
                         }()),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
