// The client game's tick and view: whole and capped milliseconds, the move
// to the queue and the control object, one idle per live object on its path,
// the listener, the commander zoom with its sounds and calls, the visible
// area, world-to-canvas in both views, and the session's door.
#include "client/client_game.h"

#include "client/fx_manager.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/game_connection.h"
#include "game/net_class_registry.h"
#include "game/ship.h"
#include "lumarc/surface_deformer.h"
#include "tests/game/game_test_support.h"
#include "tests/game/ship_world.h"
#include "tests/vantel/fake_sfx_device.h"
#include "vantel/sfx/sfx_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace orvane;
using game_test::RecordingScreens;
using game_test::RecordingSounds;

namespace
{

// An object that notes every idle with its path and move.
class IdleNote : public GameObject
{
public:
    // One record per idle call: the path the client game passed and the move the object held at
    // that moment.
    struct Call
    {
        IdleCallPath path;
        Move move;
    };
    // The move is read during idle, so a test sees the move the client game set on the object just
    // before calling it, not any move set later.
    void idle(IdleCallPath path) override { calls.push_back({path, getCurrentMove()}); }
    vec2 getRenderPos() override { return vec2(120, -40); }
    vec2 getRenderVel() override { return vec2(3, 4); }
    std::vector<Call> calls;
};

// The client end of a connection that keeps the calls it would send.
class KeptCalls : public GameConnection
{
public:
    KeptCalls() : GameConnection(true) {}
    // Nothing goes out: each call is kept in order, so a test can count the requests the client
    // game would have sent to the server.
    void _call(ref_ptr<functor>& the_call) override { calls.push_back(the_call); }
    // Matches each kept call's functor hash against the method's hash; the comparison adds 1 per
    // match and 0 otherwise, so a method never called gives 0.
    template <class M> size_t count(M method) const
    {
        size_t found = 0;
        for(const ref_ptr<functor>& call : calls)
            found += call->_functor_hash == hash_method(method);
        return found;
    }
    std::vector<ref_ptr<functor>> calls;
};

// A client game whose view state a test may set.
class ViewedClientGame : public ClientGame
{
public:
    using ClientGame::ClientGame;
    using ClientGame::scrollWallBand;
    // Writes the zoom delta directly, skipping the animation; the zoom test shows 350 as fully
    // open.
    void setZoom(uint32_t delta) { mCommanderZoomDelta = delta; }
    uint32_t zoom() const { return mCommanderZoomDelta; }
    void setWorldExtent(const Rect& extent) { mWorldExtent = extent; }
    // The master countdown in milliseconds; the long-tick test shows it falling by the whole tick
    // rather than the capped one.
    uint32_t masterCountdown() const { return mNextMasterTryTime; }
    void setMasterCountdown(uint32_t ms) { mNextMasterTryTime = ms; }
};

// A ship whose sensor a test switches.
class SensorShip : public Ship
{
public:
    // The ship sits at (100, 100), which the view tests expect at the canvas centre.
    SensorShip() : Ship(indexed_string(), 0, 0, vec2(100, 100), 1) {}
    // Sets the sensor module's active flag and restarts its zoom fade with remaining milliseconds
    // left out of fade_ms, so the visible-area test can read the blend at chosen points.
    void setSensor(bool on, uint32_t remaining)
    {
        mModuleActive[ModuleSensor] = on;
        mSensorZoomTimer.reset(remaining, fade_ms);
    }
};

class ClientTick : public testing::Test
{
protected:
    // The type database and random generator are put into the game services before the client game
    // is built, and the client game is then registered as both game and session so code reaching
    // through the services finds this one.
    ClientTick()
    {
        engine.set_current_on_thread();
        register_orvane_net_classes(db);
        gameServices().typeDatabase = &db;
        gameServices().random = &random;
        sound.init(device);
        client = std::make_unique<ViewedClientGame>(address(named_address::localhost, 0), fx.get(), &deformer);
        gameServices().clientGame = client.get();
        gameServices().clientSession = client.get();
        // Made here but not attached; a test attaches it through connect or setConnectionToServer.
        connection = new(__FILE__, __LINE__) KeptCalls();
    }
    ~ClientTick() override
    {
        // Teardown drops the connection, then the client game, then clears the services, so no
        // later test finds pointers to this fixture's objects.
        connection = nullptr;
        client = nullptr;
        gameServices() = GameServices();
    }

    // A connected client whose control object is control, with other objects.
    void connect(GameObject* control)
    {
        // The connection must be the client's before its control object is set, so the control
        // object belongs to the connection the client game ticks.
        client->setConnectionToServer(connection);
        connection->setControlObject(control);
    }

    IdleNote* note()
    {
        // Added to the client game's object list, so every tick reaches it.
        IdleNote* const object = new(__FILE__, __LINE__) IdleNote();
        object->addToGame(client.get());
        return object;
    }

    context engine;
    type_database db{&engine};
    random_generator random;
    test_sfx::fake_sfx_device device;
    SFXManager sound;
    RecordingScreens screens;
    RecordingSounds sounds;
    SurfaceDeformer deformer;
    std::unique_ptr<FXManager> fx = std::make_unique<FXManager>();
    std::unique_ptr<ViewedClientGame> client;
    ref_ptr<KeptCalls> connection;
};

// Worked case: a 300 ms tick moves the clock and the master countdown by 300 but gives moves,
// effects and zoom 127 ms each, and the object deleted after 200 ms is still listed after 127 + 73
// = 200 and goes only one millisecond later.
TEST_F(ClientTick, ALongTickAdvancesTheClockWholeAndEverythingElseBy127)
{
    gameServices().settings.masterAddress = address(named_address::localhost, 1);
    client->setMasterCountdown(1000);
    IdleNote* const control = note();
    connect(control);
    // A stick value of 0.5 comes back to the control object as 7/15, the value the move's
    // quantisation gives.
    screens.input.left = 0.5f;
    IdleNote* const doomed = note();
    // Scheduled for deletion 200 ms from now; until then it stays in the list but is not ticked.
    doomed->deleteObject(200);
    fx->emitTeleportInEffect(vec2(), 0);
    client->zoomCommanderMap();

    client->idle(300);
    EXPECT_EQ(client->getCurrentTime(), 300u);
    EXPECT_EQ(client->masterCountdown(), 700u) << "the master countdown takes the whole 300";
    ASSERT_EQ(control->calls.size(), 1u);
    EXPECT_EQ(control->calls[0].move.time, 127u);
    EXPECT_FLOAT_EQ(control->calls[0].move.left, 7.0f / 15) << "the control object runs the quantised move";
    EXPECT_EQ(connection->getPendingMoveCount(), 1u);
    EXPECT_EQ(fx->getTeleporterEffects()->age, 127);
    EXPECT_FLOAT_EQ(client->getCommanderZoomFraction(), 127.0f / 350);
    EXPECT_TRUE(doomed->calls.empty()) << "a deleted object does not run";
    ASSERT_EQ(client->getGameObjectList().size(), 2u) << "73 ms of its 200 are still to wait";
    client->idle(73);
    EXPECT_EQ(client->getGameObjectList().size(), 2u);
    client->idle(1);
    EXPECT_EQ(client->getGameObjectList().size(), 1u);
}

// The first tick, with no connection, ticks nobody; the next two tick each object once, the
// control object with the player's input and the others with their own last move, whose time is
// replaced by the tick's 30 ms.
TEST_F(ClientTick, TheControlObjectRunsTheMoveAndOthersTheirOwnOncePerTick)
{
    IdleNote* const other = note();
    IdleNote* const control = note();
    IdleNote* const third = note();
    // Only up and time are set; the test checks that up survives while time becomes the tick's.
    Move remembered;
    remembered.up = 1;
    remembered.time = 5;
    other->setCurrentMove(remembered);
    screens.input.right = 1;

    client->idle(20);
    EXPECT_TRUE(control->calls.empty()) << "no connection: the world stands";
    connect(control);
    client->idle(20);
    client->idle(30);
    ASSERT_EQ(control->calls.size(), 2u);
    EXPECT_EQ(control->calls[1].path, ClientIdleControlMain);
    EXPECT_EQ(control->calls[1].move.right, 1);
    EXPECT_EQ(control->calls[1].move.time, 30u);
    for(IdleNote* const object : {other, third})
    {
        ASSERT_EQ(object->calls.size(), 2u);
        EXPECT_EQ(object->calls[1].path, ClientIdleMainRemote);
        EXPECT_EQ(object->calls[1].move.time, 30u);
    }
    EXPECT_EQ(other->calls[1].move.up, 1) << "its own last move, not the player's";
    // One move queued per connected tick: two ticks, two moves.
    EXPECT_EQ(connection->getPendingMoveCount(), 2u);
    // The listener sits on the control object.
    EXPECT_EQ(sound.listenerPos, vec2(120, -40));
    EXPECT_EQ(sound.listenerVel, vec2(3, 4));
}

// Each 100 ms tick opens the map by 100 up to 350; closing after one tick leaves 250, reopening
// for 50 ms gives 300, and four more closing ticks reach 0.
TEST_F(ClientTick, TheCommanderMapZoomsOverThreeHundredFiftyMillisecondsEitherWay)
{
    connect(note());
    client->zoomCommanderMap();
    EXPECT_TRUE(client->isInCommanderMap());
    std::vector<uint32_t> opened;
    for(int i = 0; i < 4; i++)
    {
        client->idle(100);
        opened.push_back(client->zoom());
    }
    EXPECT_EQ(opened, (std::vector<uint32_t>{100, 200, 300, 350}));
    EXPECT_EQ(client->getCommanderZoomFraction(), 1);

    client->zoomCommanderMap();
    client->idle(100);
    client->zoomCommanderMap(); // back again halfway down: from 250
    client->idle(50);
    EXPECT_EQ(client->zoom(), 300u);
    client->zoomCommanderMap();
    for(int i = 0; i < 4; i++)
        client->idle(100);
    EXPECT_EQ(client->getCommanderZoomFraction(), 0);

    std::vector<uint32_t> rows;
    for(const RecordingSounds::Played& played : sounds.played)
        rows.push_back(played.row);
    // Each toggle plays one sound, up on opening and down on closing, in the order the map was
    // toggled.
    EXPECT_EQ(rows, (std::vector<uint32_t>{SFXUICommUp, SFXUICommDown, SFXUICommUp, SFXUICommDown}));
    // Each opening sends one request and each closing one release, four toggles in all.
    EXPECT_EQ(connection->count(&GameConnection::rpc_c2sRequestCommanderMap), 2u);
    EXPECT_EQ(connection->count(&GameConnection::rpc_c2sReleaseCommanderMap), 2u);
}

TEST_F(ClientTick, TheVisibleAreaFollowsTheSensorBothWays)
{
    SensorShip* const ship = new(__FILE__, __LINE__) SensorShip();
    struct Row
    {
        bool on;
        uint32_t remaining;
        vec2 expected;
    };
    // The rows fit a linear blend between 600 by 450 and 1060 by 795 over 300 ms: with 150 ms
    // left, half of the 460-unit difference is added to 600, giving 830; switching off runs the
    // blend back the other way.
    for(const Row& row : {Row{true, 300, vec2(600, 450)}, Row{true, 150, vec2(830, 622.5f)},
                          Row{true, 0, vec2(1060, 795)}, Row{false, 300, vec2(1060, 795)},
                          Row{false, 0, vec2(600, 450)}})
    {
        ship->setSensor(row.on, row.remaining);
        const vec2 area = client->computePlayerVisArea(ship);
        EXPECT_FLOAT_EQ(area.x, row.expected.x) << row.on << " " << row.remaining;
        EXPECT_FLOAT_EQ(area.y, row.expected.y) << row.on << " " << row.remaining;
    }
    // An object that is not a ship gets the plain 600 by 450 area.
    EXPECT_EQ(client->computePlayerVisArea(note()), vec2(600, 450)) << "not a ship";

    vec2 position, extent;
    // Without a connection and control object there is no view, and the call reports false.
    EXPECT_FALSE(client->getRenderPosExtent(position, extent));
    ship->addToGame(client.get());
    connect(ship);
    ASSERT_TRUE(client->getRenderPosExtent(position, extent));
    EXPECT_EQ(position, vec2(100, 100));
    EXPECT_EQ(extent, vec2(600, 450));

    // The screen's deformer follows the view: twice the visible half-size.
    client->idle(10);
    deformer.addScreenTeleport();
    client->idle(10);
    // One 10 ms tick after the ripple was added shows as 0.01 seconds elapsed.
    EXPECT_FLOAT_EQ(deformer.getEffects()[0].elapsed, 0.01f);
}

TEST_F(ClientTick, WorldPointsLandOnTheCanvasInBothViews)
{
    SensorShip* const ship = new(__FILE__, __LINE__) SensorShip();
    ship->addToGame(client.get());
    connect(ship);
    // The control ship's position lands on the canvas centre (400, 300); 600 world units to the
    // right reach x 800, so the 800-unit canvas spans 1200 world units here.
    EXPECT_EQ(client->worldToScreenPoint(vec2(100, 100)), vec2(400, 300));
    EXPECT_NEAR(client->worldToScreenPoint(vec2(700, 100)).x, 800, 1e-3f) << "600 units right: the right edge";
    EXPECT_NEAR(client->worldToScreenPoint(vec2(100, -350)).y, 0, 1e-3f) << "450 units up: the top edge";

    // A world 2000 by 1000 round (0, 0): the margins widen it to 2077.9 by
    // 1052.6, the canvas's shape makes that 2077.9 by 1558.4.
    client->setWorldExtent(Rect(vec2(-1000, -500), vec2(1000, 500)));
    client->setZoom(350);
    EXPECT_NEAR(client->worldToScreenPoint(vec2(0, 0)).x, 400, 1e-3f);
    EXPECT_NEAR(client->worldToScreenPoint(vec2(0, 0)).y, 300, 1e-3f);
    // 1000 world units over a 2077.922-unit view 800 canvas units wide: 1000 × 800 / 2077.922 ≈
    // 385 to the right of 400.
    EXPECT_NEAR(client->worldToScreenPoint(vec2(1000, 0)).x, 400 + 1000 * 800 / 2077.922f, 0.01f);
    EXPECT_NEAR(client->worldToScreenPoint(vec2(0, -500)).y, 300 - 500 * 600 / 1558.442f, 0.01f);
    // A tall world grows in width instead: 1000 by 2000 becomes 2807 by 2105.
    client->setWorldExtent(Rect(vec2(-500, -1000), vec2(500, 1000)));
    EXPECT_NEAR(client->worldToScreenPoint(vec2(0, -1000)).y, 300 - 1000 * 600 / 2105.263f, 0.01f);
    EXPECT_NEAR(client->worldToScreenPoint(vec2(500, 0)).x, 400 + 500 * 800 / 2807.018f, 0.01f);

    // Barely open, the view is still the ship's.
    client->setZoom(1);
    const vec2 edge = client->worldToScreenPoint(vec2(700, 100));
    // With the zoom at 1 of 350 the view has barely moved from the ship's, so x 700 is still
    // within 8 canvas units of the right edge.
    EXPECT_NEAR(edge.x, 800, 8);
    EXPECT_NEAR(client->worldToScreenPoint(vec2(100, 100)).x, 400, 2);
}

// The glow band's texture runs along the walls one length per second; the
// scroll stays in (0, 1] and the band's coordinates move by what it moved.
// A tick scrolls by its capped milliseconds.
TEST_F(ClientTick, TheWallBandScrollsOneTextureLengthPerSecond)
{
    array<vec2> square;
    for(const vec2& p : {vec2(0, 0), vec2(200, 0), vec2(200, 200), vec2(0, 200), vec2(0, 0)})
        square.push_back(p);
    // A closed square outline, its first point repeated at the end, with a band width of 20.
    client->addWallOutline(square, 20);
    client->constructWallMeshes();
    const array<RenderVertex2CT>& band = client->getWalls().outline.verts;
    ASSERT_FALSE(band.is_empty());
    std::vector<float> start;
    for(uint32_t i = 0; i < band.size(); i++)
        start.push_back(band[i].tex.y);

    client->scrollWallBand(0.4f);
    EXPECT_NEAR(client->getOutlineScroll(), 0.4f, 1e-5);
    for(uint32_t i = 0; i < band.size(); i++)
        ASSERT_NEAR(band[i].tex.y, start[i] + 0.4f, 1e-5) << i;
    client->scrollWallBand(0.7f);
    // 0.4 + 0.7 = 1.1 wraps to 0.1, and every band coordinate moves by the same wrapped amount
    // from its start.
    EXPECT_NEAR(client->getOutlineScroll(), 0.1f, 1e-5);
    for(uint32_t i = 0; i < band.size(); i++)
        ASSERT_NEAR(band[i].tex.y, start[i] + 0.1f, 1e-5) << i;
    client->idle(400);
    // The 400 ms tick is capped to 127 ms, so the scroll goes from 0.1 by 0.127 to 0.227.
    EXPECT_NEAR(client->getOutlineScroll(), 0.227f, 1e-5);
    for(uint32_t i = 0; i < band.size(); i++)
        ASSERT_NEAR(band[i].tex.y, start[i] + 0.227f, 1e-4) << i;
}

TEST_F(ClientTick, TheSessionHoldsOneConnectionAndKeepsAShortMessageOfTheDay)
{
    EXPECT_EQ(client->getConnectionToServer(), nullptr);
    EXPECT_FALSE(client->isConnectedToServer());
    EXPECT_FALSE(client->hasValidControlObject());
    client->setConnectionToServer(connection);
    // The client hands back the connection it was given.
    EXPECT_EQ(client->getConnectionToServer(), connection.get_pointer());
    EXPECT_FALSE(client->isConnectedToServer()) << "not established yet";
    // Ending a game forgets its connection; the next one takes its place.
    client->setConnectionToServer(nullptr);
    EXPECT_EQ(client->getConnectionToServer(), nullptr);
    client->setConnectionToServer(connection);
    EXPECT_EQ(client->getConnectionToServer(), connection.get_pointer());
    connection = nullptr;
    // The client does not keep the connection alive: once the test's last reference goes, it
    // reports none.
    EXPECT_EQ(client->getConnectionToServer(), nullptr) << "gone with the connection";

    const std::string long_text(300, 'm');
    client->setMOTD(long_text.c_str());
    // A 300-character message is cut to max_motd_length.
    EXPECT_EQ(strlen(client->getMOTD()), ClientGame::max_motd_length);
    client->setMOTD("Welcome");
    EXPECT_STREQ(client->getMOTD(), "Welcome");

    client->returnToMainMenu("why");
    // Returning to the menu shows the main menu once and passes the given reason through.
    EXPECT_EQ(screens.screensShown, std::vector<std::string>{"main menu"});
    EXPECT_EQ(screens.reasons, std::vector<std::string>{"why"});
}

} // namespace
