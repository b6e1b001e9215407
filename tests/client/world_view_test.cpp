// The client's world view as GL calls (a recorder, no context): the star
// field's layers and which views draw it, the energy bar, the teleporter
// glow's pulse, the frame's layer order, the wall meshes built through the
// client game's wall calls, and a frame without working render surfaces.
#include "client/client_game.h"

#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/net_class_registry.h"
#include "lumarc/render_surface.h"
#include "tests/game/ship_world.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/lumarc/path_support.h"
#include "tests/vantel/screen_rig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace orvane;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;

namespace
{

// A client game whose view state and drawing steps a test reaches.
class WorldView : public ClientGame
{
public:
    using ClientGame::ClientGame;
    using ClientGame::drawGlows;
    using ClientGame::renderEnergyBar;
    void setZoom(uint32_t delta) { mCommanderZoomDelta = delta; }
};

// An object of the view that notes each layer it is asked to draw, with how
// many GL calls had been made by then.
class LayerNote : public GameObject
{
public:
    struct Drawn
    {
        std::string name;
        uint32_t layer;
        size_t callsBefore;
    };
    LayerNote(std::string name_, int32_t sort, std::vector<Drawn>& log_, uint32_t mask = GameObjectType)
        : name(std::move(name_)), sortValue(sort), log(log_)
    {
        mObjectTypeMask = mask;
    }
    int32_t getRenderSortValue() override { return sortValue; }
    void render(uint32_t layer) override
    {
        gl_recorder* const recorder = gl_recorder::current();
        log.push_back({name, layer, recorder ? recorder->calls.size() : 0});
    }

    std::string name;
    int32_t sortValue;
    std::vector<Drawn>& log;
};

class WorldViewTest : public testing::Test
{
protected:
    WorldViewTest()
    {
        engine.set_current_on_thread();
        register_orvane_net_classes(db);
        gameServices().typeDatabase = &db;
        gameServices().random = &random;
        client = std::make_unique<WorldView>(address(named_address::localhost, 0), nullptr, &rig.ui.surfaceDeformer);
        gameServices().clientGame = client.get();
        connection = new(__FILE__, __LINE__) GameConnection(true);
        rig.window.width = 800;
        rig.window.height = 600;
        rig.ui.windowWidth = 800;
        rig.ui.windowHeight = 600;
    }
    ~WorldViewTest() override
    {
        connection = nullptr;
        client = nullptr;
        gameServices() = GameServices();
    }

    // A ship of the client's, controlled and at position.
    game_test::TestShip* controlShip(const vec2& position)
    {
        game_test::TestShip* const ship =
            new(__FILE__, __LINE__) game_test::TestShip(indexed_string(), 0, 0, position, 1);
        ship->addToGame(client.get());
        client->setConnectionToServer(connection);
        connection->setControlObject(ship);
        return ship;
    }

    template <typename T>
    T* place(T* object, const vec2& position)
    {
        object->setExtent(Rect(position - vec2(5, 5), position + vec2(5, 5)));
        object->addToGame(client.get());
        return object;
    }

    // Canvas units map to normalised device coordinates as a screen maps
    // them, without perspective: x 0..800, y 0..600 downwards.
    void loadCanvasView()
    {
        rig.C.set_viewport(0, 0, 800, 600);
        rig.C.projection.identity();
        rig.C.modelView.identity();
        rig.C.modelView.translate(-1, 1, 0);
        rig.C.modelView.scale(2.0f / 800, -2.0f / 600, 1);
    }
    static vec2 toCanvas(const vec2& device) { return vec2((device.x + 1) * 400, (1 - device.y) * 300); }

    // How many times the star field was drawn: each tile of each layer is
    // one array draw of that layer's triangles.
    static size_t starTileDraws(const gl_recorder& gl) { return gl.of(gl_entry::glDrawArrays).size(); }

    context engine;
    type_database db{&engine};
    random_generator random;
    vantel_test::ScreenRig rig;
    std::unique_ptr<WorldView> client;
    ref_ptr<GameConnection> connection;
};

TEST_F(WorldViewTest, TheStarFieldHoldsFiveLayersNearestLastWithTheirDepthsAndGreys)
{
    const uint32_t counts[5] = {10, 53, 75, 107, 153};
    const uint32_t starts[5] = {388, 335, 260, 153, 0};
    const uint8_t greys[5] = {255, 230, 195, 165, 120};
    EXPECT_EQ(client->getStarVertices().size(), 398u * 6);
    for(uint32_t layer = 0; layer < 5; layer++)
    {
        SCOPED_TRACE("layer " + std::to_string(layer));
        EXPECT_EQ(client->getStarLayerCount(layer), counts[layer]);
        EXPECT_EQ(client->getStarLayerStart(layer), starts[layer]);
        const float depth = 0.4f + 0.2f * float(layer);
        EXPECT_FLOAT_EQ(client->getStarLayerDepth(layer), depth);
        for(uint32_t star = starts[layer]; star < starts[layer] + counts[layer]; star++)
            for(uint32_t k = 0; k < 6; k++)
            {
                const RenderVertex3CT& v = client->getStarVertices()[star * 6 + k];
                ASSERT_FLOAT_EQ(v.pos.z, -depth);
                ASSERT_EQ(v.color.r, greys[layer]);
                ASSERT_EQ(v.color.a, 255);
                ASSERT_GT(v.pos.x, -0.01f);
                ASSERT_LT(v.pos.x, 1.01f);
            }
    }
}

TEST_F(WorldViewTest, TheCommanderMapDrawsTheStarsBelowNinetyFivePercentZoomOnly)
{
    controlShip(vec2(0, 0));
    struct Row
    {
        uint32_t delta;
        bool stars;
    };
    for(const Row& row : {Row{315, true}, Row{332, true}, Row{333, false}, Row{350, false}})
    {
        SCOPED_TRACE("zoom " + std::to_string(row.delta) + " / 350");
        client->setZoom(row.delta);
        gl_recorder gl;
        client->render();
        EXPECT_EQ(starTileDraws(gl) > 0, row.stars);
        EXPECT_EQ(rig.C.modelView.size(), 1u);
    }
}

TEST_F(WorldViewTest, TheNormalViewTilesEveryStarLayerOverTheView)
{
    controlShip(vec2(100, 100));
    gl_recorder gl;
    client->render();
    std::vector<uint32_t> layerDraws(5, 0);
    const std::vector<orvane::test::gl_call> draws = gl.of(gl_entry::glDrawArrays);
    ASSERT_FALSE(draws.empty());
    // Each layer draws whole tiles: every draw is one layer's 6 vertices per
    // star, and each layer reaches at least the whole view (1200 x 900
    // world units around the ship, times the layer's reach).
    for(const orvane::test::gl_call& draw : draws)
    {
        const uint32_t count = uint32_t(draw.args[2]);
        bool known = false;
        for(uint32_t layer = 0; layer < 5; layer++)
            if(count == client->getStarLayerCount(layer) * 6)
            {
                layerDraws[layer]++;
                known = true;
            }
        EXPECT_TRUE(known) << count;
    }
    for(uint32_t layer = 0; layer < 5; layer++)
        EXPECT_GE(layerDraws[layer], 1u) << "layer " << layer;
}

TEST_F(WorldViewTest, TheEnergyBarIsTwoHundredUnitsWhenFullAndEndsOnTheYellowMarkAtFifteenThousand)
{
    struct Row
    {
        int32_t energy;
        float right;
    };
    game_test::TestShip* const ship = controlShip(vec2(0, 0));
    for(const Row& row : {Row{100000, 215}, Row{15000, 45}, Row{50000, 115}})
    {
        SCOPED_TRACE("energy " + std::to_string(row.energy));
        ship->setEnergy(row.energy);
        loadCanvasView();
        gl_recorder gl;
        client->renderEnergyBar(rig.C, ship);
        const auto drawn = gl.primitives();
        ASSERT_EQ(drawn.size(), 4u);
        ASSERT_EQ(drawn[0].mode, GLenum(GL_QUADS));
        const std::vector<vec2>& bar = drawn[0].vertices;
        ASSERT_EQ(bar.size(), 4u);
        EXPECT_NEAR(toCanvas(bar[0]).x, 15, 1e-3);
        EXPECT_NEAR(toCanvas(bar[0]).y, 565, 1e-3);
        EXPECT_NEAR(toCanvas(bar[2]).x, row.right, 1e-3);
        EXPECT_NEAR(toCanvas(bar[2]).y, 585, 1e-3);
        // Blue at the left edge, cyan at the right.
        const std::vector<orvane::test::gl_call> colours = gl.of(gl_entry::glColor4ub);
        ASSERT_GE(colours.size(), 4u);
        EXPECT_TRUE(colours[0].is(gl_entry::glColor4ub, 0, 0, 255, 255));
        EXPECT_TRUE(colours[1].is(gl_entry::glColor4ub, 0, 255, 255, 255));
        // White lines at empty and full, the yellow mark at 15000.
        EXPECT_NEAR(toCanvas(drawn[1].vertices[0]).x, 15, 1e-3);
        EXPECT_NEAR(toCanvas(drawn[2].vertices[0]).x, 215, 1e-3);
        EXPECT_EQ(drawn[1].colour[0], 1.0f);
        const auto& mark = drawn[3];
        EXPECT_EQ(mark.colour[0], 1.0f);
        EXPECT_EQ(mark.colour[1], 1.0f);
        EXPECT_EQ(mark.colour[2], 0.0f);
        EXPECT_NEAR(toCanvas(mark.vertices[0]).x, 45, 1e-3);
        EXPECT_NEAR(toCanvas(mark.vertices[0]).y, 562, 1e-3);
        EXPECT_NEAR(toCanvas(mark.vertices[1]).y, 589, 1e-3);
    }
}

TEST_F(WorldViewTest, TheTeleporterGlowPulsesBetweenFiftyAndTwoHundredInStepsOfOnePointSixFive)
{
    controlShip(vec2(0, 0));
    std::vector<LayerNote::Drawn> log;
    place(new(__FILE__, __LINE__) LayerNote("pad", 0, log, BotNavigationType), vec2(200, 0));
    place(new(__FILE__, __LINE__) LayerNote("pad", 0, log, BotNavigationType), vec2(-200, 0));
    gl_recorder gl(false);
    const Rect view(vec2(-600, -450), vec2(600, 450));
    client->drawGlows(rig.C, view, 256);
    EXPECT_NEAR(client->getTeleporterGlowLevel(), 200 - 2 * 1.65f, 1e-3);
    // 91 glows reach the floor of 50, the next one climbs again.
    for(uint32_t frame = 1; frame < 45; frame++)
        client->drawGlows(rig.C, view, 256);
    EXPECT_NEAR(client->getTeleporterGlowLevel(), 200 - 90 * 1.65f, 1e-2);
    client->drawGlows(rig.C, view, 256);
    EXPECT_NEAR(client->getTeleporterGlowLevel(), 50 + 1.65f, 1e-3);
}

TEST_F(WorldViewTest, AFrameDrawsShadowsThenLayerZeroThenLayerOneInSortOrderAndTheWallsLast)
{
    controlShip(vec2(0, 0));
    std::vector<LayerNote::Drawn> log;
    place(new(__FILE__, __LINE__) LayerNote("late", 5, log), vec2(50, 0));
    place(new(__FILE__, __LINE__) LayerNote("early", -3, log), vec2(-50, 0));
    place(new(__FILE__, __LINE__) LayerNote("middle", 1, log), vec2(0, 50));
    place(new(__FILE__, __LINE__) LayerNote("far", 0, log), vec2(5000, 0)); // out of view

    gl_recorder gl;
    client->render();

    std::vector<std::string> order;
    for(const LayerNote::Drawn& drawn : log)
        order.push_back(drawn.name + " " + std::to_string(drawn.layer));
    EXPECT_EQ(order, (std::vector<std::string>{"early 0", "middle 0", "late 0", "early 1", "middle 1", "late 1"}));

    // The shadows (black quads) come before the first object, the walls'
    // depth test after the last; the depth comparison is back at always.
    size_t firstShadow = gl.calls.size(), wallsStart = gl.calls.size();
    bool black = false;
    for(size_t i = 0; i < gl.calls.size(); i++)
    {
        const orvane::test::gl_call& call = gl.calls[i];
        if(call.entry == gl_entry::glColor4f || call.entry == gl_entry::glColor4ub)
            black = call.args[0] == 0 && call.args[1] == 0 && call.args[2] == 0;
        if(black && call.is(gl_entry::glBegin, GL_QUADS) && firstShadow == gl.calls.size())
            firstShadow = i;
        if(call.is(gl_entry::glDepthFunc, GL_LESS))
            wallsStart = i;
    }
    EXPECT_LT(firstShadow, log.front().callsBefore);
    EXPECT_GT(wallsStart, log.back().callsBefore);
    EXPECT_TRUE(gl.of(gl_entry::glDepthFunc).back().is(gl_entry::glDepthFunc, GL_ALWAYS));
    EXPECT_EQ(rig.C.modelView.size(), 1u);
}

TEST_F(WorldViewTest, WithoutFramebufferEntryPointsTheWorldGoesStraightToTheWindow)
{
    controlShip(vec2(0, 0));
    gl_recorder gl;
    // The recorder's table without the framebuffer entry points, as a
    // driver without framebuffer objects leaves them.
    const gl_api* const recording = gl_install(nullptr);
    gl_api missing = *recording;
#define NULL_FETCHED(ret, name, params, args) missing.name = nullptr;
    LUMARC_GL_FETCHED(NULL_FETCHED)
#undef NULL_FETCHED
    gl_install(&missing);
    rig.ui.init();
    ASSERT_FALSE(rig.ui.sceneSurface->isValid());
    ASSERT_FALSE(rig.ui.glowSurface->isValid());
    rig.ui.surfaceDeformer.updateScreenExtent(800, 600);
    // An effect displaces the grid, yet there is no surface to put it on.
    rig.ui.surfaceDeformer.addScreenTeleport();
    rig.ui.surfaceDeformer.update(0);
    gl.clear();

    client->render();

    // No framebuffer was touched (every call would have gone through a
    // null pointer), the world and the bar were drawn, and no deformer
    // grid: the only array draws are the stars'. The viewport alone was
    // cleared, to the scene's blue.
    EXPECT_EQ(gl.count(gl_entry::glDrawElements), 0u);
    EXPECT_GT(gl.count(gl_entry::glDrawArrays), 0u);
    EXPECT_EQ(gl.count(gl_entry::glClear), 1u);
    std::vector<bool> scissor;
    for(const auto& call : gl.calls)
        if(call.is(gl_entry::glEnable, GL_SCISSOR_TEST) || call.is(gl_entry::glDisable, GL_SCISSOR_TEST))
            scissor.push_back(call.entry == gl_entry::glEnable);
    EXPECT_EQ(scissor, std::vector<bool>({true, false})) << "on for the scene, off after it";
    gl_install(recording);
    rig.ui.releaseGraphics();
}

// With a flat deformer grid the scene goes straight into the window's
// viewport; while an effect displaces the grid, through the scene surface
// and the deformer, whose grid is drawn in several small draws. (Without
// the shared art there are no glows, so no glow surface.)
TEST_F(WorldViewTest, TheSceneTakesTheSurfaceAndTheDeformerOnlyWhileAnEffectDisplacesTheGrid)
{
    controlShip(vec2(0, 0));
    gl_recorder gl;
    rig.ui.init();
    ASSERT_TRUE(rig.ui.sceneSurface->isValid());
    rig.ui.sceneSurface->resize(1600, 1200);
    rig.ui.surfaceDeformer.updateScreenExtent(1600, 1200);
    const auto framebuffersBound = [&] {
        uint32_t scene = 0;
        for(const auto& call : gl.of(gl_entry::glBindFramebuffer))
            scene += call.args[1] != 0;
        return scene;
    };

    gl.clear();
    client->render();
    EXPECT_EQ(framebuffersBound(), 0u) << "no surface";
    EXPECT_EQ(gl.count(gl_entry::glDrawElements), 0u) << "no deformer grid";

    rig.ui.surfaceDeformer.addShipExplosion(vec2(100, 0), 400);
    rig.ui.surfaceDeformer.update(0);
    gl.clear();
    client->render();
    EXPECT_EQ(framebuffersBound(), 1u) << "the scene surface";
    const auto draws = gl.of(gl_entry::glDrawElements);
    ASSERT_GT(draws.size(), 1u);
    double indices = 0;
    for(const auto& call : draws)
    {
        EXPECT_LE(call.args[1], 4096 * 6) << "indices in one draw";
        indices += call.args[1];
    }
    EXPECT_EQ(indices, double(rig.ui.surfaceDeformer.getIndices().size()));
    rig.ui.releaseGraphics();
}

// The wall mesh through the client game's own wall calls: a closed square
// and a straight open wall each give one closed border loop of four edges,
// two triangles per edge above and below, one line per corner above and
// below; the loop's repeated first index adds no further lines.
TEST_F(WorldViewTest, WallMeshesHaveTwoTrianglesAndOneLinePerBorderEdgeAboveAndBelow)
{
    using orvane::test::path;
    struct Row
    {
        const char* name;
        array<vec2> points;
        float width;
        uint32_t sideVertices;
    };
    const Row rows[] = {
        {"closed square", path({vec2(0, 0), vec2(100, 0), vec2(100, 100), vec2(0, 100), vec2(0, 0)}), 20, 24},
        {"open straight wall", path({vec2(0, 0), vec2(300, 0)}), 40, 24},
    };
    for(const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        client->clearWallMeshes();
        client->addWallOutline(row.points, row.width);
        client->constructWallMeshes();
        const level_walls& walls = client->getWalls();
        ASSERT_EQ(walls.mesh.prims.size(), 1u);
        const polytron::primitive& loop = walls.mesh.prims[0];
        ASSERT_EQ(loop.vertex_count, 5u);
        EXPECT_EQ(walls.mesh.indices[loop.first], walls.mesh.indices[loop.first + 4]);
        EXPECT_EQ(walls.side_vertices.size(), row.sideVertices);
        EXPECT_EQ(walls.lower_indices.size(), 24u);
        EXPECT_EQ(walls.upper_indices.size(), 24u);
        EXPECT_EQ(walls.upper_line_indices.size(), 8u);
        EXPECT_EQ(walls.lower_line_indices.size(), 8u);
        EXPECT_FALSE(walls.fill.indices.is_empty());
        EXPECT_FALSE(walls.outline.verts.is_empty());
    }
    client->clearWallMeshes();
    client->constructWallMeshes();
    EXPECT_TRUE(client->getWalls().side_vertices.is_empty());
    EXPECT_TRUE(client->getWalls().fill.indices.is_empty());
}

} // namespace
