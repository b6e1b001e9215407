// The map objects as a client receives them, replicated over an in-memory
// connection: health in 63rds, explosions and sparks only on a change seen
// after the first update, field and teleport sounds, polygons cut to ten
// corners, the drawn rotations, and replicated values that are not finite
// refused. Also what stays on the server: dirty states, the destruction of
// an object holding a resource item, and the bots' attack points.
#include "core/random_generator.h"
#include "game/game_effects.h"
#include "game/game_type.h"
#include "game/ship.h"
#include "game/net_class_registry.h"
#include "sim_objects/force_field.h"
#include "sim_objects/force_field_projector.h"
#include "sim_objects/loadout_zone.h"
#include "sim_objects/sim_object_classes.h"
#include "sim_objects/space_anomaly.h"
#include "sim_objects/speed_zone.h"
#include "sim_objects/teleporter.h"
#include "sim_objects/test_item.h"
#include "sim_objects/turret.h"
#include "tests/game/game_test_support.h"
#include "tests/game/replicated_copy.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/vantel/screen_rig.h"

#include <cmath>
#include <limits>

using namespace game_test;

namespace
{

// A game that answers false to isServer, so the objects built in it take the client's paths. Its
// idle does nothing, so only the tests move time, through each object's own idle.
class ClientGame : public Game
{
public:
    ClientGame() : Game(address(named_address::localhost, 0)) {}
    bool isServer() override { return false; }
    void idle(uint32_t) override {}
};

// Compares each axis on its own within the tolerance, so a vector may be off by up to 1e-3 in x
// and in y at once.
void expectNear(const vec2& actual, const vec2& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Keeps the effects the objects start.
class RecordingEffects : public GameEffects
{
public:
    // Installs itself as the global effects sink for the fixture's whole life. The fixture deletes
    // both games in its destructor body, before this member is destroyed, so effects started while
    // objects are torn down still land here.
    RecordingEffects() { gameServices().effects = this; }
    ~RecordingEffects() override { gameServices().effects = nullptr; }
    // Notes only the particle count, so tests compare whole strings such as "explosion 12".
    void emitExplosion(const vec2& position, float size, const Color*, uint32_t count) override
    {
        calls.push_back("explosion " + std::to_string(count));
    }
    // This overload notes fixed text with no count. Tests count its calls instead: a destroyed
    // turret here gives four.
    void emitExplosion(GameObject* source, const vec2& position, const vec2& normal, float size, const Color*,
                       uint32_t count) override
    {
        calls.push_back("explosion from the wall");
    }
    void emitBurst(const vec2&, const vec2&, const Color&, const Color&) override { calls.push_back("burst"); }
    void emitRippleExplosion(const vec2&, float, const Color*, uint32_t, bool) override {}
    void emitImplosion(const vec2&, float, const Color*, uint32_t) override {}
    void emitBurstImplosion(const vec2&, const vec2&, const Color&, const Color&) override {}
    void emitSpark(const vec2&, const vec2&, float, const Color&, const SparkTweaks&, float, GameObject*) override {}
    // Notes the number of debris corners, e.g. "debris 7" for a projector breaking apart.
    void createDebris(const Color&, const vec2*, uint32_t count, float, float, bool, const vec2&) override
    {
        calls.push_back("debris " + std::to_string(count));
    }
    // Keeps the last place it was called with, so a test can check where a teleport appeared.
    void emitTeleportInEffect(const vec2& position, uint32_t kind) override
    {
        calls.push_back("teleport in");
        teleportAt = position;
    }
    void addScreenTeleport() override {}

    std::vector<std::string> calls;
    vec2 teleportAt;
};

// A turret that holds a resource item, or that stands at a place a test
// chooses; it travels as a turret.
class TestTurret : public Turret
{
public:
    // Sets the protected item field directly, so a test chooses what the turret drops when it is
    // destroyed.
    void holdItem(Item* item) { mResourceItem = item; }
    // Writes anchor and normal unchecked, so a non-finite place can reach replication.
    void placeAt(const vec2& anchor, const vec2& normal)
    {
        mAnchorPoint = anchor;
        mAnchorNormal = normal;
    }
    int destroyedCalls = 0;
    // Counts destructions in place of the turret's own handler. The destruction test expects
    // exactly one call.
    void onDestroyed() override { destroyedCalls++; }
};

// Hands out the projectors the bots are told of.
class ObjectiveGameType : public GameType
{
public:
    // Keeps every projector it is handed, in order, so a test can compare the whole list.
    void addBotForceFieldObjective(ForceFieldProjector* projector) override { told.push_back(projector); }
    std::vector<ForceFieldProjector*> told;
};

class MapObjectCopies : public testing::Test
{
protected:
    // The context is made current before any class is registered, and the shared services are set
    // before either game is built. The wall is made before any object is placed, since engineered
    // objects are placed against it. The copies are bound to the client game.
    MapObjectCopies()
    {
        engine.set_current_on_thread();
        registerSimObjectClasses();
        register_orvane_net_classes(db);
        gameServices().typeDatabase = &db;
        gameServices().random = &random;
        serverGame = new(__FILE__, __LINE__) TestGame();
        clientGame = new(__FILE__, __LINE__) ClientGame();
        // The wall every engineered object here stands on: its face at x = 0.
        makeBox(serverGame, vec2(-40, -1000), vec2(0, 1000));
        copies = new ReplicatedCopies(db, clientGame);
    }
    // Deletes the copies before the client game they live in, then the server game, then resets
    // every shared service.
    ~MapObjectCopies() override
    {
        delete copies;
        delete clientGame;
        delete serverGame;
        gameServices() = GameServices();
    }

    // An object of class T made from a level line's words in the server game
    // (grid size 256).
    template <class T> T* place(std::vector<const char*> words, T* object = nullptr)
    {
        // A caller may pass its own subclass instance, as the destruction tests do with
        // TestTurret; otherwise a plain T is made.
        if(!object)
            object = new(__FILE__, __LINE__) T();
        // Adds the object to the game before the words are processed, so processing already runs
        // inside the server game. The last test shows a projector with no wall in reach being
        // deleted at this step.
        object->addToGame(serverGame);
        object->processArguments(int32_t(words.size()), words.data());
        return object;
    }
    // Replicates again until the copies are up to date.
    template <class T> T* update(T* original) { return copies->copy_of(original); }

    void damage(GameObject* object, float amount)
    {
        // Zero-initialised apart from the amount; a negative amount acts as repair.
        DamageInfo info{};
        info.damageAmount = amount;
        object->damageObject(&info);
    }

    // Lists the sound rows in the order they were played.
    std::vector<uint32_t> rows() const
    {
        std::vector<uint32_t> played;
        for(const RecordingSounds::Played& sound : sounds.played)
            played.push_back(sound.row);
        return played;
    }

    context engine;
    type_database db{&engine};
    random_generator random;
    TestGame* serverGame;
    ClientGame* clientGame;
    ReplicatedCopies* copies;
    RecordingSounds sounds;
    RecordingEffects effects;
    // The copies draw through the UI globals' canvas into a recorder.
    orvane::test::gl_recorder gl;
    vantel_test::ScreenRig rig;
};

// Words are team 1, x = 0.2 grid units, y = 0.
TEST_F(MapObjectCopies, ClientsSeeHealthIn63rdsAndTheBarrelAlongTheWall)
{
    // 0.2 grid units = 51.2 units from the wall.
    Turret* const turret = place<Turret>({"1", "0.2", "0"});
    Turret* const copy = update(turret);
    ASSERT_NE(copy, nullptr);
    expectNear(copy->getAnchorPoint(), vec2(1, 0));
    expectNear(copy->getExtent().max, vec2(46, 25));
    EXPECT_EQ(copy->getCurrentAngle(), 0.0f);
    EXPECT_EQ(copy->getTeam(), 1);
    // Each hit of 1 takes 0.25 of health, leaving 0.25. That is sent as floor(0.25 * 63) = 15, so
    // the copy reads 15/63 ≈ 0.238. This is below where the server's 0.25 still counts as enabled.
    for(int i = 0; i < 3; i++)
        damage(turret, 1);
    update(turret);
    EXPECT_TRUE(turret->isEnabled());
    EXPECT_FLOAT_EQ(copy->getHealth(), 15.0f / 63.0f);
    EXPECT_FALSE(copy->isEnabled()) << "0.25 reaches clients as 15/63";
}

TEST_F(MapObjectCopies, NoChangeOfHealthMarksNothing)
{
    Turret* const turret = place<Turret>({"1", "0.2", "0"});
    update(turret);
    // Testing against an all-ones mask asks whether any state bit is set. After a full update none
    // should be.
    ASSERT_FALSE(turret->get_dirty_mask().test(0xFFFFFFFF));
    damage(turret, 0);
    EXPECT_FALSE(turret->get_dirty_mask().test(0xFFFFFFFF));
    damage(turret, -0.5f);
    EXPECT_FALSE(turret->get_dirty_mask().test(0xFFFFFFFF)) << "repair of a whole object changes nothing";
    damage(turret, 1);
    EXPECT_TRUE(turret->get_dirty_mask().test_index(EngineeredObject::HealthState));
    EXPECT_FALSE(turret->get_dirty_mask().test_index(EngineeredObject::TeamState));
}

// Both turrets are team 0. The second stands 2 grid units (512) up the wall.
TEST_F(MapObjectCopies, ADestroyedObjectExplodesOnClientsThatSawItStanding)
{
    TestTurret* const standing = new(__FILE__, __LINE__) TestTurret();
    place<TestTurret>({"0", "0.2", "0"}, standing);
    TestTurret* const fallen = new(__FILE__, __LINE__) TestTurret();
    place<TestTurret>({"0", "0.2", "2"}, fallen);
    Item* const resource = new(__FILE__, __LINE__) Item(vec2(), false, 8, 1);
    // The item is first added to the game, then taken out of the database. It is held outside the
    // world until the turret's destruction puts it back, at (9, 0) below.
    resource->addToGame(serverGame);
    resource->removeFromDatabase();
    standing->holdItem(resource);
    // This held item never joins the game.
    fallen->holdItem(new(__FILE__, __LINE__) Item());

    // Copied before the damage, so this client saw the turret standing.
    Turret* const copy = update<Turret>(standing);
    // Four hits of 0.25 bring health from 1 to 0.
    damage(standing, 4);
    EXPECT_TRUE(standing->isDestroyed());
    EXPECT_EQ(standing->destroyedCalls, 1);
    EXPECT_TRUE(standing->isDeleted()) << "freed 500 ms later";
    EXPECT_TRUE(resource->isInDatabase());
    expectNear(resource->getActualPos(), vec2(9, 0));
    update(standing);
    EXPECT_TRUE(copy->isDestroyed());
    // A turret's own effect stands in for the engineered object's.
    EXPECT_EQ(effects.calls, std::vector<std::string>(4, "explosion from the wall"));
    effects.calls.clear();
    // Calling the base explode explicitly skips the turret's override. This shows the engineered
    // object's own effect: one 12-particle explosion, two bursts, the ship-explosion sound, and
    // collision switched off.
    copy->EngineeredObject::explode();
    EXPECT_EQ(effects.calls, (std::vector<std::string>{"explosion 12", "burst", "burst"}));
    EXPECT_EQ(rows(), std::vector<uint32_t>{SFXShipExplode});
    EXPECT_FALSE(copy->isCollisionEnabled());

    effects.calls.clear();
    // This turret is destroyed before its first replication, so its copy arrives already
    // destroyed.
    damage(fallen, 4);
    Turret* const late = update<Turret>(fallen);
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->isDestroyed());
    EXPECT_TRUE(effects.calls.empty()) << "a client that never saw it standing sees no explosion";
}

TEST_F(MapObjectCopies, ATurretFirstDrawnDisabledShowsItsSparksOnce)
{
    Turret* const turret = place<Turret>({"0", "0.2", "0"});
    Turret* const copy = update(turret);
    // Drawn once while enabled, then twice after destruction. Only the four explosions from the
    // update appear, and no sound is played.
    copy->render();
    damage(turret, 4);
    update(turret);
    copy->render();
    copy->render();
    EXPECT_EQ(effects.calls, std::vector<std::string>(4, "explosion from the wall"));
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(MapObjectCopies, AProjectorFirstDrawnDisabledBreaksApartOnce)
{
    ForceFieldProjector* const projector = place<ForceFieldProjector>({"0", "0.2", "0"});
    ForceFieldProjector* const copy = update(projector);
    // However often the destroyed copy is drawn, the projector breaks into 7-cornered debris once.
    copy->render();
    damage(projector, 4);
    update(projector);
    copy->render();
    copy->render();
    EXPECT_EQ(effects.calls, std::vector<std::string>{"debris 7"});
}

TEST_F(MapObjectCopies, FieldsSoundWhenTheyArriveAndWhenTheyChange)
{
    // A team-0 field from the origin to (800, 0). It starts down.
    ForceField* const field = new(__FILE__, __LINE__) ForceField(0, vec2(0, 0), vec2(800, 0));
    field->addToGame(serverGame);
    TestBall* const ship = makeBall(serverGame, vec2(-500, -500));
    ship->setTeam(0);
    EXPECT_FALSE(field->collide(ship)) << "an own-team ship passes";
    ASSERT_FALSE(field->isFieldUp());
    ForceField* const copy = update(field);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(rows(), std::vector<uint32_t>{SFXForceFieldDown}) << "a field arriving down sounds once";
    // The extent reaches 5 units past the end point.
    expectNear(copy->getExtent().max, vec2(805, 5));
    sounds.played.clear();
    // An update with nothing changed plays no sound.
    update(field);
    EXPECT_TRUE(sounds.played.empty());
    Move move;
    // A move lasting down_ms lets the server raise the field on its next idle.
    move.time = ForceField::down_ms;
    field->setCurrentMove(move);
    field->idle(ServerIdleMainLoop);
    ASSERT_TRUE(field->isFieldUp());
    update(field);
    EXPECT_EQ(rows(), std::vector<uint32_t>{SFXForceFieldUp});
    expectNear(sounds.played[0].position, vec2(0, 0));
    // A client predicting its own ship lets it through and changes nothing.
    EXPECT_FALSE(copy->collide(ship));
    EXPECT_TRUE(copy->isFieldUp());
    ship->setTeam(1);
    EXPECT_TRUE(copy->collide(ship));
}

TEST_F(MapObjectCopies, ATeleportShowsAndSoundsOnClients)
{
    // A pad at the origin with its destination at grid (2, 1), i.e. (512, 256).
    Teleporter* const pad = place<Teleporter>({"0", "0", "2", "1"});
    Teleporter* const copy = update(pad);
    ASSERT_NE(copy, nullptr);
    expectNear(copy->getExtent().max, vec2(75, 75));
    EXPECT_TRUE(effects.calls.empty()) << "the first update only places the pad";
    EXPECT_TRUE(sounds.played.empty());
    Ship* const ship = new(__FILE__, __LINE__) Ship(indexed_string(), 0, 0, vec2(10, 0), 1.0f);
    ship->addToGame(serverGame);
    Move move;
    move.time = 10;
    pad->setCurrentMove(move);
    pad->idle(ServerIdleMainLoop);
    // The ship keeps its 10-unit offset from the pad: (10, 0) becomes (512 + 10, 256).
    expectNear(ship->getActualPos(), vec2(522, 256));
    update(pad);
    EXPECT_EQ(effects.calls, std::vector<std::string>{"teleport in"});
    expectNear(effects.teleportAt, vec2(512, 256));
    // Arrival is sounded at the destination, then departure at the pad.
    ASSERT_EQ(rows(), (std::vector<uint32_t>{SFXTeleportIn, SFXTeleportOut}));
    expectNear(sounds.played[0].position, vec2(512, 256));
    expectNear(sounds.played[1].position, vec2(0, 0));
    EXPECT_EQ(copy->getRest(), 1500u);
}

TEST_F(MapObjectCopies, ClientsGetTheFirstTenCornersOfALoadoutZoneAndNeverActOnIt)
{
    // Team 1, then 12 corners in grid units: (0,0) (1,0) (2,0) (3,0) (4,0) (5,1) (5,2) (4,3) (3,3)
    // (2,3) (1,2) (0,1).
    LoadoutZone* const zone = place<LoadoutZone>(
        {"1", "0", "0", "1", "0", "2", "0", "3", "0", "4", "0", "5", "1", "5", "2", "4", "3", "3", "3", "2", "3", "1", "2",
         "0", "1"});
    ASSERT_EQ(zone->getPolygon().size(), 12u);
    LoadoutZone* const copy = update(zone);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getPolygon().size(), 10u);
    for(uint32_t i = 0; i < 10; i++)
        EXPECT_EQ(copy->getPolygon()[i], zone->getPolygon()[i]);
    EXPECT_EQ(copy->getTeam(), 1);
    // The first ten corners reach x = 5 and y = 3 grid units, i.e. (1280, 768).
    expectNear(copy->getExtent().max, vec2(1280, 768));
    TestBall* const ship = makeBall(serverGame, vec2(100, 100));
    ship->setTeam(1);
    // A same-team ship touching the copy gets nothing; the client leaves the zone to the server.
    EXPECT_FALSE(copy->collide(ship));
}

TEST_F(MapObjectCopies, AnomaliesAndTestItemsTurnOnClients)
{
    SpaceAnomaly* anomalies[4];
    for(uint32_t type = 0; type < 4; type++)
    {
        const std::string word = std::to_string(type);
        // Types 0 to 3, each placed at grid (1, 1).
        anomalies[type] = update(place<SpaceAnomaly>({word.c_str(), "1", "1"}));
        ASSERT_NE(anomalies[type], nullptr);
    }
    const float spins[4] = {0, -10, 0, 10};
    for(uint32_t type = 0; type < 4; type++)
    {
        SpaceAnomaly* const copy = anomalies[type];
        EXPECT_EQ(copy->getSpin(), spins[type]) << "type " << type;
        expectNear(copy->getOrientation(), vec2(-0.70710677f, -0.70710677f));
        expectNear(copy->getExtent().max, vec2(1956, 1956));
        Move move;
        // 4.5 s at 10 degrees per second turns the spinning types by 45 degrees. Types 0 and 2
        // stay put.
        move.time = 4500;
        copy->setCurrentMove(move);
        copy->idle(ClientIdleMainRemote);
    }
    // 45 degrees either way from the first corner's (-1, -1) direction.
    expectNear(anomalies[0]->getOrientation(), vec2(-0.70710677f, -0.70710677f));
    expectNear(anomalies[1]->getOrientation(), vec2(-1, 0));
    expectNear(anomalies[3]->getOrientation(), vec2(0, -1));

    TestItem* const item = place<TestItem>({"1", "1"});
    TestItem* const copy = update(item);
    ASSERT_NE(copy, nullptr);
    EXPECT_GE(std::fabs(copy->getSpin()), 10.0f);
    EXPECT_LE(std::fabs(copy->getSpin()), 30.0f);
    Move move;
    move.time = 1000;
    copy->setCurrentMove(move);
    copy->idle(ClientIdleMainRemote);
    // After one second the angle equals the spin in degrees. A negative spin wraps into 360 +
    // spin, so the angle stays in [0, 360).
    EXPECT_NEAR(copy->getAngle(), copy->getSpin() > 0 ? copy->getSpin() : 360 + copy->getSpin(), 1e-3f);
    item->setCurrentMove(move);
    item->idle(ServerIdleMainLoop);
    EXPECT_EQ(item->getAngle(), 0.0f) << "only clients turn the picture";
}

TEST_F(MapObjectCopies, ASpeedZoneLaunchesTheClientsOwnShipToo)
{
    // At the origin, pointing at grid (0, -1), which gives an angle of 270 degrees.
    SpeedZone* const zone = place<SpeedZone>({"0", "0", "0", "-1"});
    SpeedZone* const copy = update(zone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getAngle(), 270);
    expectNear(copy->getExtent().min, vec2(-25, -65));
    // The ship is never added to a game and is deleted by hand at the end.
    Ship* const ship = new(__FILE__, __LINE__) Ship(indexed_string(), 0, 0, vec2(0, 30), 1.0f);
    // Collision reports false, yet the ship's velocity is still set. A client can launch its own
    // ship without waiting for the server.
    EXPECT_FALSE(copy->collide(ship));
    expectNear(ship->getActualVel(), vec2(0, -2800));
    delete ship;
}

TEST_F(MapObjectCopies, ReplicatedPlacesThatAreNotFiniteAreRefused)
{
    TestTurret* const turret = new(__FILE__, __LINE__) TestTurret();
    turret->addToGame(serverGame);
    // Only the anchor's x is NaN; the normal is finite.
    turret->placeAt(vec2(std::numeric_limits<float>::quiet_NaN(), 0), vec2(1, 0));
    Turret* const copy = update<Turret>(turret);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->getAnchorPoint().isFinite());
    EXPECT_TRUE(copy->getAnchorNormal().isFinite());
    EXPECT_TRUE(std::isfinite(copy->getCurrentAngle()));
    EXPECT_TRUE(copy->getExtent().min.isFinite());
}

TEST_F(MapObjectCopies, AProjectorKeepsTheAttackPointsNearItAndTellsTheBots)
{
    ObjectiveGameType* const mode = new(__FILE__, __LINE__) ObjectiveGameType();
    mode->addToGame(serverGame);
    ForceFieldProjector* const projector = place<ForceFieldProjector>({"0", "0.2", "0"});
    Turret* const turret = place<Turret>({"0", "0.2", "2"});
    // The projector's centre: (8.5, 0).
    array<vec2> points;
    // Distances from the centre: 141.5, 199, 201, about 119.5 and 291.5. The limit lies between
    // 199 and 201, so the first, second and fourth points are kept.
    for(const vec2& point : {vec2(150, 0), vec2(8.5f, 199), vec2(8.5f, 201), vec2(-100, -50), vec2(300, 0)})
        points.push_back(point);
    projector->setupAttackPoints(points);
    // The same points given to a turret are all dropped.
    turret->setupAttackPoints(points);
    EXPECT_EQ(projector->getAttackPoints().size(), 3u);
    EXPECT_TRUE(turret->getAttackPoints().is_empty());
    vec2 nearest;
    // From (0, 300), (8.5, 199) is about 101 away, nearer than the others.
    ASSERT_TRUE(projector->getAttackPoint(vec2(0, 300), nearest));
    EXPECT_EQ(nearest, vec2(8.5f, 199));
    ASSERT_TRUE(projector->getAttackPoint(vec2(200, 0), nearest));
    EXPECT_EQ(nearest, vec2(150, 0));
    EXPECT_FALSE(turret->getAttackPoint(vec2(), nearest));

    // Goes through the game's type, which is the recording mode added above.
    projector->addBotObjective(serverGame);
    // A projector with no wall in reach leaves the level and is not handed on.
    ForceFieldProjector* const lost = place<ForceFieldProjector>({"0", "3", "0"});
    EXPECT_TRUE(lost->isDeleted());
    lost->addBotObjective(serverGame);
    EXPECT_EQ(mode->told, std::vector<ForceFieldProjector*>{projector});
}

} // namespace
