// A level saved by the editor means to the server what the file it was read
// from meant: the same game type and the same objects, in the same places.

#include "tests/modes/match_runner.h"
#include "tests/ui/screens_fixture.h"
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

class EditorSavedLevel : public match_test::MatchRunner
{
protected:
    // What hosting the level builds, in a fixed order.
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
        std::sort(built.begin(), built.end());
        return built;
    }

    vantel_test::ScreenRig rig;
    ui_test::QuitCounter quits;
    Screens screens{quits};
};

TEST_F(EditorSavedLevel, TheServerBuildsTheSameObjectsFromTheSavedFile)
{
    // The server takes items only after the game-type line and scales by
    // the grid size it has read so far: those two come first.
    writeLevel("t1.txt", "CTFGameType 8 5\n"
                         "GridSize 128\n"
                         "# walls, then the teams and the rest\n"
                         "BarrierMaker 40 -5 -5 5 -5 5 5\n"
                         "BarrierMaker $keep 30.5 -8 0 -8 6.25   # a second wall\n"
                         "Void -10 -10 10 -10 10 10 -10 10 -10 -10\n"
                         "Team Blue 0 0 1\n"
                         "Team \"Red Squad\" 1 0 0\n"
                         "Spawn 0 -3 0\n"
                         "Spawn 1 3 0.25\n"
                         "FlagItem 0 -3 1\n"
                         "FlagItem 1 3 1\n"
                         "RepairItem 0.3333333 2\n"
                         "Teleporter 1 1 2 2\n"
                         "SpeedZone -1 -1 -2 -2\n"
                         "LoadoutZone 0 -1 -1 -0.5 -1 -0.5 -0.5\n");
    const std::vector<Built> original = hostAndList("t1.txt");
    ASSERT_GE(original.size(), 14u);
    const std::string type = gameType()->getGameTypeString().c_str();

    screens.editor.setEditName("t1.txt");
    ASSERT_TRUE(screens.editor.saveLevel()) << screens.editor.message.c_str();
    EXPECT_EQ(hostAndList("t1.txt"), original);
    EXPECT_STREQ(gameType()->getGameTypeString().c_str(), type.c_str());
}

} // namespace
