// Every level in levels/ as a player's client draws it. Each file (found by
// listing the folder, so a new level is covered the day it lands) is loaded by
// a server game as a dedicated server loads it; its void and wall lines are
// fed to the client's wall pipeline in the order the server sends them (the
// voids, then the walls) and the wall mesh is built. Then: the geometry is
// never refused; every spawn point and every object of the level stands on
// open floor; every force field ends on a wall rather than in mid-air, where
// a field longer than the projector's reach runs out; just outside the
// arena's void is rock; the middle of every wall
// segment and the centre of every closed wall is rock; a level with walls
// has more than one border loop. One real level is drawn under the graphics
// rig and checked at chosen pixels.
//
// On request (a disabled test: --gtest_also_run_disabled_tests, with
// ORVANE_LEVEL_PICTURES set to a folder), every level is also drawn with the
// game's wall images and a dot at every spawn point and object, and written
// there as <level>.png: what an author looks at.
#include "lumarc/level_walls.h"
#include "lumarc/texture_manager.h"
#include "sim_objects/barrier.h"
#include "sim_objects/engineered_object.h"
#include "sim_objects/force_field.h"
#include "tests/lumarc/gl_test_rig.h"
#include "tests/lumarc/wall_coverage.h"
#include "tests/modes/match_runner.h"
#include "tests/support/log_lines.h"
#include "tests/support/source_path.h"

#include <cxxabi.h>
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>

using namespace orvane;
using orvane::test::wall_coverage;

namespace
{

std::string repositoryRoot()
{
    return orvane::test::beside_source(__FILE__, "../..");
}

std::vector<std::string> levelFiles()
{
    std::vector<std::string> names;
    DIR* const directory = opendir((repositoryRoot() + "/levels").c_str());
    if(!directory)
        return names;
    while(const dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        if(name.size() > 4 && name.substr(name.size() - 4) == ".txt")
            names.push_back(name);
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}

std::string className(GameObject* object)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status),
                                                std::free);
    const std::string text = status == 0 ? name.get() : typeid(*object).name();
    return text.substr(text.rfind(':') + 1);
}

std::string describe(const vec2& p)
{
    std::ostringstream text;
    text << "(" << p.x << ", " << p.y << ")";
    return text.str();
}

// What a client is sent of a level and what stands on its floor.
struct ShippedLevel
{
    struct WallLine
    {
        array<vec2> points; // world units, as Barrier::constructBarriers pairs them
        float width = 0;    // Barrier::void_width for a void
    };
    struct Place
    {
        std::string what;
        vec2 at;
    };

    std::string file;
    GameType* gameType = nullptr; // null once the server is gone
    std::string gameTypeClass;
    std::vector<WallLine> voids;
    std::vector<WallLine> walls;
    std::vector<Place> floor; // spawn points and objects
    struct Field
    {
        vec2 start, end; // world units: from the projector across the floor
    };
    std::vector<Field> fields;
    std::vector<std::string> serverLog;
};

array<vec2> pairUp(const array<float>& numbers)
{
    array<vec2> points;
    for(uint32_t i = 1; i < numbers.size(); i += 2)
        points.push_back(vec2(numbers[i - 1], numbers[i]));
    return points;
}

// A server game of the match runner that loads one level file and keeps what
// the test needs of it.
class LevelServer : public match_test::MatchRunner
{
public:
    ShippedLevel load(const std::string& file)
    {
        ShippedLevel level;
        level.file = file;
        system(("cp " + repositoryRoot() + "/levels/" + file + " levels/").c_str());
        host(file.c_str());
        GameType* const type = gameType();
        if(!type)
            return level;
        level.gameTypeClass = className(type);
        for(const GameType::BarrierRec& record : type->getVoids())
            level.voids.push_back({pairUp(record.points), record.width});
        for(const GameType::BarrierRec& record : type->getBarriers())
            level.walls.push_back({pairUp(record.points), record.width});
        for(uint32_t t = 0; t < scoreboard().teamCount(); t++)
            for(const vec2& spawn : scoreboard().getTeam(t).spawnPoints)
                level.floor.push_back({"the spawn point of team " + std::to_string(t), spawn});
        for(GameObject* object : server->getGameObjectList())
        {
            if(dynamic_cast<Barrier*>(object) || object == type)
                continue;
            level.floor.push_back({className(object), object->getActualPos()});
            if(const ForceField* field = dynamic_cast<ForceField*>(object))
                level.fields.push_back({field->getStart(), field->getEnd()});
            // A turret or projector faces the floor from the wall it stands on.
            if(const EngineeredObject* mounted = dynamic_cast<EngineeredObject*>(object))
                level.floor.push_back({"the front of a " + className(object),
                                       mounted->getAnchorPoint() + mounted->getAnchorNormal() * 10});
        }
        level.serverLog = log.lines;
        return level;
    }

private:
    void TestBody() override {}
};

ShippedLevel loadLevel(const std::string& file)
{
    LevelServer server;
    return server.load(file);
}

// The client's walls of a level, fed in the server's order, and the lines the
// wall geometry logged on the way.
struct ClientWalls
{
    level_walls walls;
    std::vector<std::string> refusals;

    explicit ClientWalls(const ShippedLevel& level)
    {
        decomposition_test::QuietDecomposition quiet(decomposition_test::QuietDecomposition::ProgressOnly);
        test_support::channel_messages faults("level_geometry");
        for(const ShippedLevel::WallLine& line : level.voids)
            walls.add_barrier(line.points, line.width);
        for(const ShippedLevel::WallLine& line : level.walls)
            walls.add_barrier(line.points, line.width);
        walls.construct_polytron_barriers();
        refusals = faults.lines;
    }
    bool rock(const vec2& p) const { return wall_coverage(walls.mesh, p) == 1; }
    bool floor(const vec2& p) const { return wall_coverage(walls.mesh, p) == 0; }
};

bool isClosed(const array<vec2>& points)
{
    return points.size() > 2 && points[0] == points[points.size() - 1];
}

// The points of a closed outline without the repeated last one.
vec2 centreOf(const array<vec2>& closed)
{
    vec2 sum(0, 0);
    for(uint32_t i = 0; i + 1 < closed.size(); i++)
        sum += closed[i];
    return sum * (1.0f / float(closed.size() - 1));
}

// For each edge of a closed outline, the point `distance` from the middle of
// the edge on the side away from the outline's inside.
std::vector<vec2> pointsOutside(const array<vec2>& closed, float distance)
{
    float twiceArea = 0;
    for(uint32_t i = 0; i + 1 < closed.size(); i++)
        twiceArea += closed[i].x * closed[i + 1].y - closed[i + 1].x * closed[i].y;
    std::vector<vec2> points;
    for(uint32_t i = 0; i + 1 < closed.size(); i++)
    {
        const vec2 d = closed[i + 1] - closed[i];
        if(d.len() == 0)
            continue;
        // Counter-clockwise (positive area) outlines have their inside on the left.
        vec2 out = twiceArea > 0 ? vec2(d.y, -d.x) : vec2(-d.y, d.x);
        out.normalize(distance);
        points.push_back((closed[i] + closed[i + 1]) * 0.5f + out);
    }
    return points;
}

class ShippedLevels : public testing::Test
{
protected:
    decomposition_test::QuietDecomposition quiet{decomposition_test::QuietDecomposition::ProgressOnly};
};

TEST_F(ShippedLevels, EveryLevelDrawsItsArenaWallsAndFloorAsItsObjectsNeedThem)
{
    const std::vector<std::string> files = levelFiles();
    ASSERT_GE(files.size(), 18u);
    for(const std::string& file : files)
    {
        SCOPED_TRACE(file);
        const ShippedLevel level = loadLevel(file);
        ASSERT_FALSE(level.gameTypeClass.empty()) << file << ": no game type";
        if(getenv("TMP_INVENTORY"))
        {
            std::printf("INV %s %s\n", file.c_str(), level.gameTypeClass.c_str());
            for(const auto& place : level.floor)
                std::printf("INV %s %s %g %g\n", file.c_str(), place.what.c_str(), place.at.x, place.at.y);
            for(const auto& line : level.serverLog)
                std::printf("INV %s log %s\n", file.c_str(), line.c_str());
        }
        const ClientWalls client(level);
        for(const std::string& line : client.refusals)
            ADD_FAILURE() << file << ": the wall geometry refused something: " << line;

        EXPECT_FALSE(level.voids.empty()) << file << ": no void bounds the arena";
        for(const ShippedLevel::WallLine& line : level.voids)
        {
            EXPECT_TRUE(isClosed(line.points)) << file << ": a void that does not repeat its first point";
            for(const vec2& p : pointsOutside(line.points, 8))
                EXPECT_TRUE(client.rock(p)) << file << ": just outside the void, " << describe(p) << " is open";
        }
        for(const ShippedLevel::WallLine& line : level.walls)
        {
            for(uint32_t i = 0; i + 1 < line.points.size(); i++)
            {
                const vec2 middle = (line.points[i] + line.points[i + 1]) * 0.5f;
                EXPECT_TRUE(client.rock(middle)) << file << ": the middle of a wall, " << describe(middle) << ", is open";
            }
            if(isClosed(line.points))
            {
                EXPECT_TRUE(client.rock(centreOf(line.points)))
                    << file << ": the centre of a closed wall, " << describe(centreOf(line.points)) << ", is open";
            }
        }
        for(const ShippedLevel::Place& place : level.floor)
            EXPECT_TRUE(client.floor(place.at)) << file << ": " << place.what << " at " << describe(place.at)
                                                << " stands in rock";
        for(const ShippedLevel::Field& field : level.fields)
        {
            vec2 across = field.end - field.start;
            across.normalize(10);
            EXPECT_TRUE(client.rock(field.end + across))
                << file << ": the force field from " << describe(field.start) << " ends on open floor at "
                << describe(field.end);
        }
        if(!level.walls.empty())
        {
            EXPECT_GT(client.walls.mesh.prims.size(), 1u) << file << ": the walls drew as one border loop";
        }
    }
}

// ---- Pixels ----

class ShippedLevelPixels : public test::gl_pixel_test
{
protected:
    void TearDown() override
    {
        if(!textures.empty())
            glDeleteTextures(GLsizei(textures.size()), textures.data());
        gl_pixel_test::TearDown();
    }
    // A texture of one colour.
    GLuint plainTexture(uint8_t r, uint8_t g, uint8_t b)
    {
        const uint8_t texels[4 * 4 * 4] = {};
        std::vector<uint8_t> data(texels, texels + sizeof texels);
        for(size_t i = 0; i < data.size(); i += 4)
        {
            data[i] = r;
            data[i + 1] = g;
            data[i + 2] = b;
            data[i + 3] = 255;
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        textures.push_back(name);
        return name;
    }
    // Draws the level's walls with the whole arena on the screen, one world
    // unit `scale` pixels, the level's origin in the middle of the window.
    void drawLevel(const ClientWalls& client, float scale, GLuint top, GLuint beam)
    {
        // Walls drawn by an earlier test of the program leave depth writes
        // off, and their depth would mask these.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        test::load_screen_view(C);
        C.modelView.translate(400, 300, 0);
        C.modelView.scale(scale, scale, scale);
        client.walls.render_barriers(C, top, beam);
    }
    // The pixel where a world point at height 0 lands (the screen view puts
    // depth 0 at one canvas unit per pixel).
    static void pixelOf(const vec2& p, float scale, int& x, int& y)
    {
        x = int(std::lround(400 + p.x * scale));
        y = int(std::lround(300 + p.y * scale));
    }

    std::vector<GLuint> textures;
};

bool isBlack(const test::rgba_image& image, int x, int y)
{
    const uint8_t* p = image.at(x, y);
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

TEST_F(ShippedLevelPixels, TwinBasesShowsItsFloorItsPillarAndTheBorderAlongTheArenaEdge)
{
    const ShippedLevel level = loadLevel("ctf1.txt");
    ASSERT_EQ(level.voids.size(), 1u);
    const ClientWalls client(level);
    const float scale = 0.12f;
    drawLevel(client, scale, plainTexture(40, 60, 110), plainTexture(255, 255, 255));
    const test::rgba_image& image = read_frame();
    auto at = [&](const vec2& world, auto check, const char* what) {
        int x, y;
        pixelOf(world, scale, x, y);
        EXPECT_TRUE(check(x, y)) << what << " at " << describe(world) << ", pixel " << x << ", " << y;
    };
    auto floor = [&](int x, int y) { return isBlack(image, x, y); };
    auto top = [&](int x, int y) { return image.at(x, y)[0] == 40 && image.at(x, y)[2] == 110; };
    auto glow = [&](int x, int y) { return !isBlack(image, x, y) && !top(x, y); };

    // The arena's floor, between the bases and the pillar.
    for(const vec2& open : {vec2(-2048, -1024), vec2(2048, 1024), vec2(-2048, 1024), vec2(2048, -1024)})
        at(open, floor, "the floor");
    // The pillar in the middle, and the post the blue force field ends on.
    at(vec2(0, 0), top, "the pillar's top");
    at(vec2(-1536, 1024), top, "the post's top");
    // Rock around the arena, and the border glowing along the inside of its edge.
    const array<vec2>& arena = level.voids[0].points;
    float left = arena[0].x, right = arena[0].x, high = arena[0].y, low = arena[0].y;
    for(const vec2& p : arena)
    {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    at(vec2(left - 120, 0), top, "rock left of the arena");
    at(vec2(0, high + 120), top, "rock below the arena");
    for(const vec2& edge : {vec2(left + 10, 256), vec2(right - 10, -256), vec2(-256, low + 10), vec2(256, high - 10)})
        at(edge, glow, "the border along the arena's edge");
}

// An author's tool rather than a check, so it runs only when asked for.
class LevelPictures : public ShippedLevelPixels
{
protected:
    void SetUp() override
    {
        folder = getenv("ORVANE_LEVEL_PICTURES");
        ASSERT_NE(folder, nullptr) << "set ORVANE_LEVEL_PICTURES to the folder the pictures go to";
        ShippedLevelPixels::SetUp();
    }
    const char* folder = nullptr;
};

TEST_F(LevelPictures, DISABLED_DrawsEveryLevelForItsAuthor)
{
    TextureManager manager;
    const ref_ptr<TextureObject> top = manager.loadTexture((repositoryRoot() + "/images/circuitboard.jpg").c_str());
    const ref_ptr<TextureObject> beam = manager.loadTexture((repositoryRoot() + "/images/goalzone.png").c_str());
    ASSERT_TRUE(top.is_valid() && beam.is_valid());
    for(const std::string& file : levelFiles())
    {
        const ShippedLevel level = loadLevel(file);
        const ClientWalls client(level);
        float reach = 1;
        for(const auto* lines : {&level.voids, &level.walls})
            for(const ShippedLevel::WallLine& line : *lines)
                for(const vec2& p : line.points)
                    reach = std::max({reach, std::fabs(p.x) / 370, std::fabs(p.y) / 270});
        const float scale = 1 / reach;
        // The walls leave depth writes off, which would keep the depth buffer
        // from being cleared.
        glDepthMask(GL_TRUE);
        C.colorf(0, 0, 0, 1);
        C.clear();
        drawLevel(client, scale, top->getTextureName(), beam->getTextureName());
        // A dot at every spawn point (green) and object (yellow).
        for(const ShippedLevel::Place& place : level.floor)
        {
            const bool spawn = place.what.rfind("the spawn point", 0) == 0;
            C.colorf(spawn ? 0.2f : 1, 1, spawn ? 0.2f : 0, 1);
            test::fill_rect(C, place.at.x - 3 / scale, place.at.y - 3 / scale, 6 / scale, 6 / scale);
        }
        std::string error;
        const std::string path = std::string(folder) + "/" + file.substr(0, file.size() - 4) + ".png";
        EXPECT_TRUE(test::write_png(read_frame(), path, error)) << error;
    }
}

} // namespace
