// The world as a player's client draws it, under the graphics rig's Xvfb: a
// server game on 127.0.0.1 loads a level from tests/client/levels/ and a
// client game joins it over real UDP; the walls arrive through the client's
// wall calls. Checked: the wall mesh against a sample-point oracle and the
// walls' picture against reviewed references (tests/client/golden/; run with
// ORVANE_UPDATE_GOLDEN=1 to write them anew after an intended change); a
// whole frame in a level through the render surfaces and the deformer (the
// energy bar, the stars, the walls, a glow hidden behind a wall); and a
// frame without framebuffer objects, straight to the window.
#include "game/game_connection.h"
#include "game/game_object.h"
#include "game/main.h"
#include "game/object_type_mask.h"
#include "game/server_game.h"
#include "game/ship.h"
#include "lumarc/gl_api.h"
#include "lumarc/global_resources.h"
#include "notify_sockets/notify_socket.h"
#include "tests/e2e/test_client.h"
#include "tests/lumarc/gl_test_rig.h"
#include "tests/lumarc/wall_coverage.h"
#include "tests/support/real_time_ticks.h"
#include "tests/support/source_path.h"
#include "tests/vantel/screen_rig.h"
#include "vantel/ui_globals.h"
#include "vantel/user_interface.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

using namespace orvane;
using orvane::test::rgba_image;

namespace
{

std::string repositoryRoot()
{
    return orvane::test::beside_source(__FILE__, "../..");
}

// A glow on the grid: an object the grid lights red around itself, drawn
// nowhere else.
class GlowMarker : public GameObject
{
public:
    explicit GlowMarker(const vec2& at)
    {
        mObjectTypeMask = ProjectileType;
        setExtent(Rect(at - vec2(1, 1), at + vec2(1, 1)));
    }
};

// The in-game screen's world layer: what the frame draws.
class WorldScreen : public UserInterface
{
public:
    explicit WorldScreen(ClientGame* game_) : game(game_) {}
    void render() override { game->render(); }
    ClientGame* game;
};

class WorldPixels : public orvane::test::gl_pixel_test
{
protected:
    void SetUp() override
    {
        gl_pixel_test::SetUp();
        char cwd[4096];
        previousDirectory = getcwd(cwd, sizeof cwd) ? cwd : "/";
        char pattern[] = "/tmp/orvane_world_XXXXXX";
        directory = mkdtemp(pattern);
        mkdir((directory + "/levels").c_str(), 0700);
        for(const char* folder : {"models", "images"})
            ASSERT_EQ(symlink((repositoryRoot() + "/" + folder).c_str(), (directory + "/" + folder).c_str()), 0);
        ASSERT_EQ(chdir(directory.c_str()), 0);
        fakeWindow.width = orvane::test::gl_window::width;
        fakeWindow.height = orvane::test::gl_window::height;
        ui = std::make_unique<UIGlobals>(C, fakeWindow);
        ui->windowWidth = orvane::test::gl_window::width;
        ui->windowHeight = orvane::test::gl_window::height;
    }
    void TearDown() override
    {
        if(server)
            delete server;
        client = nullptr;
        if(ui)
            ui->releaseGraphics();
        ui = nullptr;
        art.release();
        if(chdir(previousDirectory.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << previousDirectory;
        system(("rm -rf " + directory).c_str());
        gl_pixel_test::TearDown();
    }

    // Hosts the fixture level on 127.0.0.1 and joins it; true once the
    // client controls its ship, which the server sends only after the
    // level's first messages, the walls among them, are complete.
    bool joinLevel(const std::string& name)
    {
        std::ifstream source(repositoryRoot() + "/tests/client/levels/" + name);
        std::ofstream copy("levels/" + name);
        copy << source.rdbuf();
        copy.close();
        client = std::make_unique<e2e::TestClient>("Bob");
        gameServices().art = &art;
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 8, "walls");
        gameServices().serverGame = server;
        server->setLevelList(name.c_str());
        joinGame(server->getNetInterface()->get_socket()->get_first_bound_interface_address(), 0, false);
        return runUntil([&] { return client->game->hasValidControlObject(); });
    }

    // Ticks the server and the client by the real time that passes until
    // done() or 30 s.
    bool runUntil(const std::function<bool()>& done)
    {
        return orvane::test::tick_real_time_until(
            done,
            [&](uint32_t ms) {
                server->idle(ms);
                client->game->idle(ms);
            },
            30000);
    }

    // Draws the walls alone, world units mapped to pixels: the level's
    // middle at the window's centre, 4 pixels for 16 world units.
    const rgba_image& drawWalls(const level_walls& walls)
    {
        orvane::test::load_screen_view(C);
        gl().glDepthMask(GL_TRUE);
        C.colorf(0, 0, 0, 1);
        C.clear();
        C.modelView.push();
        C.modelView.translate(400, 300, 0);
        C.modelView.scale(0.25f, 0.25f, 1);
        walls.render_barriers(C, art.barrierTexture->getTextureName(), art.goalZoneTexture->getTextureName());
        C.modelView.pop();
        return read_frame();
    }

    std::string previousDirectory;
    std::string directory;
    vantel_test::FakeWindow fakeWindow;
    std::unique_ptr<UIGlobals> ui;
    GlobalResources art;
    std::unique_ptr<e2e::TestClient> client;
    ServerGame* server = nullptr;
};

// Each channel within tolerance of (r, g, b).
bool near(const uint8_t* pixel, int r, int g, int b, int tolerance)
{
    return std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance &&
           std::abs(pixel[2] - b) <= tolerance;
}

// Most pixels of the box around (x, y) are near (r, g, b): a floor sample
// that a star or a grid line crossing it does not spoil (the stars lie where
// the run's random numbers put them).
bool mostlyNear(const rgba_image& frame, int x, int y, int r, int g, int b, int tolerance)
{
    int hits = 0;
    for(int py = y - 4; py <= y + 4; py++)
        for(int px = x - 4; px <= x + 4; px++)
            hits += near(frame.at(px, py), r, g, b, tolerance);
    return hits * 4 >= 81 * 3;
}

// Every pixel of the box is black (within 8).
::testing::AssertionResult allBlack(const rgba_image& frame, int x, int y, int width, int height)
{
    int others = 0;
    for(int py = y; py < y + height; py++)
        for(int px = x; px < x + width; px++)
            others += !near(frame.at(px, py), 0, 0, 0, 8);
    if(others == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << others << " pixels of the box are not black";
}

// Grid units of 256 world units, as the level files give them.
vec2 grid(float x, float y)
{
    return vec2(x * 256, y * 256);
}

struct WallsCase
{
    const char* level;
    std::vector<vec2> rock;
    std::vector<vec2> floor;
};

TEST_F(WorldPixels, WallsSentByAServerFillTheSolidRegionAndDrawAsReviewed)
{
    const WallsCase cases[] = {
        {"walls_voids_only.txt",
         {grid(0, -2.6f), grid(-5, 0), grid(5, 0), grid(0, 4), grid(9, 0), grid(7, 1.5f)},
         {grid(0, 0), grid(-3.5f, -2.5f), grid(0, -1.5f), grid(7, 0), grid(3.5f, 2.5f)}},
        {"walls_overlapping_closed.txt",
         {grid(-1.5f, 0), grid(0.5f, 0.5f), grid(1.5f, 1.5f), grid(0.9f, 0.9f), grid(-5, 0)},
         {grid(-3, 0), grid(1.5f, -0.5f), grid(-1, 1.5f), grid(3, 2.5f)}},
        {"walls_open_zigzag.txt",
         {grid(-2.5f, 0), grid(-1.5f, 0), grid(-0.5f, 0), grid(0.5f, 0), grid(2.5f, -1), grid(2.5f, 1),
          grid(0, 3.5f)},
         {grid(-2, 0.5f), grid(-1, -0.5f), grid(0, -2), grid(3.5f, 0), grid(1.5f, 0), grid(-3.5f, -2.5f)}},
        // The wall from (2, 2) to (5, 4) leaves the arena at (3.5, 3): beyond
        // it the wall runs on in the rock, which stays rock.
        {"walls_crossing_void_corner.txt",
         {grid(3, 2.667f), grid(5, 0), grid(3.35f, 2.9f), grid(4.25f, 3.5f), grid(4.7f, 3.8f), grid(3.7f, 3.2f)},
         {grid(2, 2.5f), grid(3.5f, 1.5f), grid(0, 0), grid(-3.5f, 2.5f)}},
        {"walls_none.txt", {}, {grid(0, 0), grid(3, 3)}},
    };
    ASSERT_TRUE(art.init()) << "the shipped art";
    for(const WallsCase& level : cases)
    {
        SCOPED_TRACE(level.level);
        ASSERT_TRUE(joinLevel(level.level)) << "the client never got its ship";
        const level_walls& walls = client->game->getWalls();
        for(const vec2& p : level.rock)
            EXPECT_EQ(orvane::test::wall_coverage(walls.mesh, p), 1) << "rock at (" << p.x << ", " << p.y << ")";
        for(const vec2& p : level.floor)
            EXPECT_EQ(orvane::test::wall_coverage(walls.mesh, p), 0) << "floor at (" << p.x << ", " << p.y << ")";

        // The glow band scrolls with the client's ticks; built afresh it
        // starts from where the reference pictures have it, however long the
        // join took.
        client->game->constructWallMeshes();
        const rgba_image& picture = drawWalls(walls);
        EXPECT_EQ(gl().glGetError(), GLenum(GL_NO_ERROR));
        std::string name = level.level;
        name = name.substr(0, name.size() - 4) + ".png";
        if(level.rock.empty())
        {
            EXPECT_EQ(orvane::test::count_ink(picture), 0);
        }
        else
        {
            EXPECT_TRUE(orvane::test::matches_golden(picture, __FILE__, name));
        }

        delete server;
        server = nullptr;
        gameServices().serverGame = nullptr;
        client = nullptr;
    }
}

class WorldFrame : public WorldPixels
{
protected:
    // One frame as the application draws it: the window cleared, the
    // letterboxed viewport, the screens' projection and model-view, the
    // in-game screen's world.
    const rgba_image& drawFrame()
    {
        WorldScreen screen(client->game);
        screen.activate();
        UserInterface::renderCurrent(10);
        EXPECT_EQ(gl().glGetError(), GLenum(GL_NO_ERROR));
        ui->currentInterface = nullptr;
        const rgba_image& frame = read_frame();
        // As the window harness does: the frame kept for a look.
        if(getenv("ORVANE_KEEP_FRAMES"))
            orvane::test::write_test_picture(frame);
        return frame;
    }

    // Places a glow in the open to the left of the ship and one behind the
    // wall to its right, each 520 world units away.
    void placeGlows()
    {
        (new(__FILE__, __LINE__) GlowMarker(vec2(-520, 0)))->addToGame(client->game);
        (new(__FILE__, __LINE__) GlowMarker(vec2(520, 0)))->addToGame(client->game);
    }
};

// Pixels of a box around (x, y) with some red in them.
int reddish(const rgba_image& frame, int x, int y, int half)
{
    int found = 0;
    for(int py = y - half; py <= y + half; py++)
        for(int px = x - half; px <= x + half; px++)
            found += frame.at(px, py)[0] > 40 && frame.at(px, py)[0] > frame.at(px, py)[2];
    return found;
}

TEST_F(WorldFrame, AClientInALevelSeesTheBarTheStarsTheWallAndNothingBehindTheWall)
{
    ASSERT_TRUE(art.init()) << "the shipped art";
    ui->init();
    ASSERT_TRUE(joinLevel("world_view.txt"));
    ASSERT_TRUE(ui->sceneSurface->isValid());
    // The ship at its full size, its warp-in done.
    Ship* const ship = dynamic_cast<Ship*>(client->connection()->getControlObject());
    ASSERT_NE(ship, nullptr);
    ASSERT_TRUE(runUntil([&] { return ship->getWarpInGrowth() >= 1; }));
    placeGlows();
    const rgba_image& frame = drawFrame();

    // The energy bar, full: blue to cyan between canvas y 565 and 585, its
    // green rising from left to right.
    int lastGreen = -1;
    for(int x = 18; x <= 212; x += 8)
    {
        const uint8_t* p = frame.at(x, 575);
        EXPECT_GT(p[2], 200) << "x " << x;
        EXPECT_LT(p[0], 40) << "x " << x;
        EXPECT_GE(int(p[1]), lastGreen) << "x " << x;
        lastGreen = p[1];
    }
    EXPECT_LT(frame.at(18, 575)[1], 40);
    EXPECT_GT(frame.at(212, 575)[1], 200);

    // The wall, 384 world units right of the ship: its top is no longer the
    // floor's dark blue.
    const int wallX = 400 + int(384 * 400 / 600.0f);
    int wallInk = 0;
    for(int y = 250; y <= 350; y++)
        wallInk += frame.at(wallX, y)[0] > 40 || frame.at(wallX, y)[1] > 40;
    EXPECT_GT(wallInk, 50);

    // Stars: grey specks on the open floor left of the ship.
    int stars = 0;
    for(int y = 40; y < 540; y++)
        for(int x = 30; x < 330; x++)
        {
            const uint8_t* p = frame.at(x, y);
            stars += p[0] > 70 && std::abs(int(p[0]) - int(p[2])) < 40 && std::abs(int(p[0]) - int(p[1])) < 40;
        }
    EXPECT_GT(stars, 20);

    // The player's ship at the canvas centre in its colour (the first
    // colour, blue, with its white outline), where the grid's glow alone
    // has no white.
    auto count = [&](int x0, int y0, const std::function<bool(const uint8_t*)>& is) {
        int found = 0;
        for(int y = y0 - 15; y <= y0 + 15; y++)
            for(int x = x0 - 15; x <= x0 + 15; x++)
                found += is(frame.at(x, y));
        return found;
    };
    auto white = [](const uint8_t* p) { return p[0] > 170 && p[1] > 170 && p[2] > 170; };
    auto blue = [](const uint8_t* p) { return p[2] > 200 && p[0] < 90 && p[1] < 140; };
    EXPECT_GT(count(400, 300, white), 5);
    EXPECT_GT(count(400, 300, blue), 10);
    EXPECT_LT(count(400, 230, white), 3) << "a star or two at most";

    // The glow in the open lights the grid red; the one behind the wall is
    // in the wall's shadow: black.
    const int glowOffset = int(520 * 400 / 600.0f);
    EXPECT_GT(reddish(frame, 400 - glowOffset, 300, 25), 10);
    EXPECT_TRUE(allBlack(frame, 400 + glowOffset - 20, 280, 40, 40));
}

// Pixels of two frames with a channel more than tolerance apart, but for
// the player's ship at the centre, whose outline glow animates with every
// frame drawn.
int pixelsApart(const rgba_image& a, const rgba_image& b, int tolerance)
{
    int apart = 0;
    for(int y = 0; y < a.height; y++)
        for(int x = 0; x < a.width; x++)
            if(std::abs(x - 400) > 30 || std::abs(y - 300) > 30)
                apart += !near(a.at(x, y), b.at(x, y)[0], b.at(x, y)[1], b.at(x, y)[2], tolerance);
    return apart;
}

// However the frame gets to the window, the player sees the same picture:
// straight into the window while the deformer's grid is flat, or through
// the scene surface and the grid while an effect runs that moves none of
// it; the grid's glows gathered at half size, or each drawn at full size
// when there is no glow surface.
TEST_F(WorldFrame, TheSceneLooksTheSameStraightThroughTheDeformerAndWithGlowsAtFullSize)
{
    ASSERT_TRUE(art.init());
    ui->init();
    ASSERT_TRUE(joinLevel("world_view.txt"));
    Ship* const ship = dynamic_cast<Ship*>(client->connection()->getControlObject());
    ASSERT_NE(ship, nullptr);
    ASSERT_TRUE(runUntil([&] { return ship->getWarpInGrowth() >= 1; }));
    placeGlows();
    SurfaceDeformer& deformer = ui->surfaceDeformer;
    deformer.setPosition(ship->getRenderPos());
    deformer.setExtent(vec2(ClientGame::normal_vis_width, ClientGame::normal_vis_height) * 2);
    deformer.update(0);
    ASSERT_TRUE(deformer.isFlat());
    const rgba_image straight = drawFrame();
    EXPECT_GT(reddish(straight, 400 - int(520 * 400 / 600.0f), 300, 25), 10) << "a glow lights the grid";

    // An explosion far outside the view: an effect runs, no vertex moves.
    deformer.addShipExplosion(ship->getRenderPos() + vec2(50000, 0), 10);
    deformer.update(0);
    ASSERT_FALSE(deformer.isFlat());
    EXPECT_EQ(pixelsApart(drawFrame(), straight, 1), 0) << "through the scene surface and the deformer";

    deformer.update(2);
    deformer.update(0);
    ASSERT_TRUE(deformer.isFlat());
    ui->glowSurface = nullptr;
    const rgba_image& fullSize = drawFrame();
    EXPECT_GT(reddish(fullSize, 400 - int(520 * 400 / 600.0f), 300, 25), 10);
    EXPECT_LE(pixelsApart(fullSize, straight, 8), 800 * 600 / 2000) << "glows drawn one by one at full size";
}

// The full commander map of the arena: the walls' outlines in blue, what
// the team's ship sees in the team colour at a third of its strength, no
// stars and no grid.
TEST_F(WorldFrame, TheCommanderMapShowsTheWallsAndWhatTheTeamSees)
{
    ASSERT_TRUE(art.init());
    ui->init();
    ASSERT_TRUE(joinLevel("world_view.txt"));
    client->game->zoomCommanderMap();
    ASSERT_TRUE(runUntil([&] { return client->game->getCommanderZoomFraction() == 1; }));
    const rgba_image& frame = drawFrame();

    // The arena is about 4,100 units each way: widened for the margins and
    // to the canvas's shape, 0.139 pixels a unit around the canvas centre.
    auto blueLine = [&](int x0, int x1, int y) {
        for(int x = x0; x <= x1; x++)
            if(frame.at(x, y)[2] > 200 && frame.at(x, y)[0] < 60)
                return true;
        return false;
    };
    EXPECT_TRUE(blueLine(680, 690, 300)) << "the arena's right side";
    EXPECT_TRUE(blueLine(110, 120, 300)) << "the arena's left side";
    EXPECT_TRUE(blueLine(448, 458, 300)) << "the wall right of the ship";
    EXPECT_TRUE(mostlyNear(frame, 470, 340, 0, 0, 89, 10)) << "inside what the ship sees";
    EXPECT_TRUE(allBlack(frame, 150, 100, 150, 100)) << "outside it: no stars, no grid";
}

TEST_F(WorldFrame, WithoutFramebufferObjectsTheWorldIsDrawnStraightToTheWindow)
{
    // The real GL table without the framebuffer entry points, as a driver
    // without framebuffer objects leaves them.
    gl_api missing = gl_libgl();
#define NULL_FETCHED(ret, name, params, args) missing.name = nullptr;
    LUMARC_GL_FETCHED(NULL_FETCHED)
#undef NULL_FETCHED
    const gl_api* const previous = gl_install(&missing);
    ASSERT_TRUE(art.init());
    ui->init();
    EXPECT_FALSE(ui->sceneSurface->isValid());
    ASSERT_TRUE(joinLevel("world_view.txt"));
    placeGlows();
    const rgba_image& frame = drawFrame();
    gl_install(previous);

    // The floor's dark blue, the bar and the wall, as through the surfaces;
    // the open glow lights no grid (no glow pass) and the hidden side stays
    // black.
    EXPECT_TRUE(mostlyNear(frame, 100, 100, 0, 0, 38, 12));
    EXPECT_GT(frame.at(212, 575)[1], 200);
    EXPECT_GT(frame.at(18, 575)[2], 200);
    EXPECT_TRUE(allBlack(frame, 400 + int(520 * 400 / 600.0f) - 20, 280, 40, 40));
}

} // namespace
