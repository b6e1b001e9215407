// A ship as clients see it: what reaches them by state, jumps and glides,
// the wreck and the explosion, weapon slots and loadouts from the server,
// the control state, and the client-only sounds and sparks.
#include "core/random_generator.h"
#include "game/game_effects.h"
#include "game/intern.h"
#include "game/net_class_registry.h"
#include "tests/game/control_pair.h"
#include "tests/game/ship_world.h"

#include <cmath>

using namespace game_test;
using test_connections::bits_of;
using test_connections::field;

namespace
{

class CountingEffects : public GameEffects
{
public:
    // Installs itself as the game's effects object for its lifetime, so every effect a ship emits
    // during a test lands in these counters. The fixture's destructor resets gameServices() before
    // this member is destroyed, so by then the pointer is already null.
    CountingEffects() { gameServices().effects = this; }
    ~CountingEffects() override { gameServices().effects = nullptr; }
    void emitExplosion(const vec2&, float, const Color*, uint32_t) override {}
    void emitRippleExplosion(const vec2&, float, const Color*, uint32_t, bool) override {}
    void emitImplosion(const vec2&, float, const Color*, uint32_t) override { implosions++; }
    void emitBurstImplosion(const vec2&, const vec2&, const Color&, const Color&) override {}
    void emitSpark(const vec2&, const vec2&, float, const Color& color, const SparkTweaks& tweaks, float,
                   GameObject*) override
    {
        // Whole tweaks are kept, not just a count, so the thruster test can check each spark's
        // blends and small flags.
        sparks.push_back(tweaks);
    }
    void createDebris(const Color&, const vec2*, uint32_t count, float, float, bool, const vec2&) override
    {
        // Adds the number of pieces, not the number of calls; one ship explosion is expected to
        // add 14.
        debris += count;
    }
    void emitTeleportInEffect(const vec2&, uint32_t) override { teleports++; }
    void addScreenTeleport() override { screenRipples++; }

    std::vector<SparkTweaks> sparks;
    int implosions = 0;
    uint32_t debris = 0;
    int teleports = 0;
    int screenRipples = 0;
};

// A server game from GameFixture joined to a client TestGame by a ControlPair. An object reaches
// the client only after it is pushed into pair->scope.objects and rounds are run; the copy is then
// found through its replicant index.
class ShipCopies : public GameFixture
{
protected:
    ShipCopies()
    {
        // The hook is set before the classes are registered into db. The destructor clears it only
        // after the pair and client game that used it are deleted.
        setNetClassRegistration("AIShip", &TestShip::register_class);
        register_orvane_net_classes(db);
        gameServices().random = &random;
        clientGame = new(__FILE__, __LINE__) TestGame();
        pair = new(__FILE__, __LINE__) ControlPair(db, clientGame);
        // Every test starts after three rounds with nothing yet in scope.
        for(int i = 0; i < 3; i++)
            pair->round();
    }
    ~ShipCopies() override
    {
        // Deleted in reverse order of creation, because the pair was built over clientGame.
        delete pair;
        delete clientGame;
        gameServices() = GameServices();
        setNetClassRegistration("AIShip", nullptr);
    }

    // Made on the server only and not in scope. A test that needs its copy pushes it into
    // pair->scope itself, as the loadout test does.
    TestShip* serverShip(vec2 at)
    {
        TestShip* const ship = new(__FILE__, __LINE__) TestShip(intern("pilot"), 0, 1, at, 1);
        ship->addToGame(game);
        return ship;
    }

    // The client's copy of a real Ship placed at at.
    Ship* shipAndCopy(vec2 at, Ship** original)
    {
        *original = new(__FILE__, __LINE__) Ship(intern("pilot"), 0, 1, at, 1);
        (*original)->addToGame(game);
        // Two rounds after entering scope, the copy exists on the client. dynamic_cast gives
        // nullptr if no copy arrived, which each test asserts against.
        pair->scope.objects.push_back(*original);
        for(int i = 0; i < 2; i++)
            pair->round();
        return dynamic_cast<Ship*>(pair->client->get_local_replicant(pair->server->get_replicant_index(*original)));
    }

    // Game time moves on by the move's duration first, then the ship runs the move as the server
    // would for a client-controlled ship.
    void tickServer(Ship* ship, const Move& move)
    {
        game->idle(move.time);
        ship->setCurrentMove(move);
        ship->idle(ServerIdleControlFromClient);
    }

    static indexed_string intern(const char* text) { return orvane::intern(text); }

    type_database db{&engine};
    random_generator random;
    TestGame* clientGame = nullptr;
    ControlPair* pair = nullptr;
    RecordingSounds sounds;
    CountingEffects effects;
};

TEST_F(ShipCopies, AGhostGlidesAfterAMoveAndJumpsAfterATeleport)
{
    Ship* original;
    Ship* const copy = shipAndCopy(vec2(100, 100), &original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getActualPos(), vec2(100, 100));
    EXPECT_EQ(copy->getPlayerName(), original->getPlayerName());

    Move right;
    right.right = 1;
    right.time = 100;
    right.prepare();
    tickServer(original, right);
    pair->round();
    EXPECT_TRUE(copy->isInterpolating()) << "a plain update glides";

    const int teleportsBefore = effects.teleports;
    // A true second argument marks the move as a teleport. The control-state test passes false to
    // place a ship without one.
    original->setActualPos(vec2(900, 900), true);
    pair->round();
    EXPECT_FALSE(copy->isInterpolating());
    EXPECT_EQ(copy->getRenderPos(), copy->getActualPos()) << "a teleport jumps";
    EXPECT_NEAR(copy->getActualPos().x, 900, 1);
    EXPECT_EQ(effects.teleports, teleportsBefore + 1);
    // The copy is not the client's control object, so it gets the teleport-in effect but no screen
    // ripple.
    EXPECT_EQ(effects.screenRipples, 0) << "not the client's own ship";
}

TEST_F(ShipCopies, AShipExplodingInViewShowsItOnceAndAWreckComingIntoScopeIsSilent)
{
    Ship* original;
    Ship* const copy = shipAndCopy(vec2(0, 0), &original);
    ASSERT_NE(copy, nullptr);
    // Cleared so that only sounds caused by the kill are counted.
    sounds.played.clear();
    original->kill();
    pair->round();
    pair->round();
    EXPECT_TRUE(copy->isDestroyed());
    EXPECT_FALSE(copy->isCollisionEnabled());
    EXPECT_EQ(std::count_if(sounds.played.begin(), sounds.played.end(),
                            [](const RecordingSounds::Played& p) { return p.row == SFXShipExplode; }),
              1);
    EXPECT_EQ(effects.implosions, 1);
    EXPECT_EQ(effects.debris, 14u);

    sounds.played.clear();
    Ship* wreck;
    Ship* const lateCopy = [&] {
        // Killed before it enters scope, so the client's first sight of it is already a wreck; the
        // implosion count must stay at 1.
        wreck = new(__FILE__, __LINE__) Ship(intern("late"), 0, 0, vec2(300, 0), 1);
        wreck->addToGame(game);
        wreck->kill();
        pair->scope.objects.push_back(wreck);
        for(int i = 0; i < 2; i++)
            pair->round();
        return dynamic_cast<Ship*>(pair->client->get_local_replicant(pair->server->get_replicant_index(wreck)));
    }();
    ASSERT_NE(lateCopy, nullptr);
    EXPECT_TRUE(lateCopy->isDestroyed());
    EXPECT_TRUE(sounds.played.empty()) << "no explosion for a wreck that comes into scope";
    EXPECT_EQ(effects.implosions, 1);
}

TEST_F(ShipCopies, ASlotPastTheThreeWeaponsKeepsThePreviousAndLoadoutsReachClients)
{
    TestShip* const original = serverShip(vec2(0, 0));
    pair->scope.objects.push_back(original);
    for(int i = 0; i < 2; i++)
        pair->round();
    Ship* const copy =
        dynamic_cast<Ship*>(pair->client->get_local_replicant(pair->server->get_replicant_index(original)));
    ASSERT_NE(copy, nullptr);

    // Two modules, then three weapons. selectWeapon(1) picks the second weapon, so the copy's
    // active weapon must be WeaponBouncer.
    original->setLoadout(ModuleCloak, ModuleSensor, WeaponTriple, WeaponBouncer, WeaponPhaser);
    original->selectWeapon(1);
    pair->round();
    EXPECT_EQ(copy->getModule(0), uint32_t(ModuleCloak));
    EXPECT_EQ(copy->getWeapon(0), uint32_t(WeaponTriple));
    EXPECT_EQ(copy->getWeapon(1), uint32_t(WeaponBouncer));
    EXPECT_EQ(copy->getActiveWeapon(), uint32_t(WeaponBouncer));

    for(uint32_t slot : {3u, 5u})
    {
        // Slots 3 and 5 lie past the three weapons, so the copy must keep slot 1 each time.
        original->forceActiveSlot(slot);
        pair->round();
        EXPECT_EQ(copy->getActiveWeaponSlot(), 1u) << slot;
    }
}

TEST_F(ShipCopies, TheControlStateIs161BitsAndReadsBackWithItsLimits)
{
    TestShip* const ship = serverShip(vec2(0, 0));
    ship->setActualPos(vec2(12.5f, -3), false);
    ship->setVelocity(vec2(-450, 0.25f));
    ship->setEnergy(65432);
    ship->selectWeapon(2);
    Move fire;
    fire.fire = true;
    fire.time = 10;
    ship->setCurrentMove(fire);
    ship->processWeaponFire();
    packet_stream stream(packet_stream::max_datagram_size);
    ship->writeControlState(stream);
    // Layout after the first 128 bits: 17 bits of energy, 1 bit, 12 bits of fire delay, 3 bits of
    // slot. 128 + 17 + 1 + 12 + 3 = 161.
    ASSERT_EQ(stream.get_bit_position(), 161u);
    const std::string bits = bits_of(stream.get_buffer(), 0, 161);
    // Firing the selected weapon cost energy before the write: 65432 - 5000 = 60432 is what goes
    // out.
    EXPECT_EQ(bits.substr(128, 17), field(65432 - 5000, 17));
    EXPECT_EQ(bits.substr(145, 1), "0");
    EXPECT_EQ(bits.substr(146, 12), field(700, 12)) << "the Burst's fire delay";
    EXPECT_EQ(bits.substr(158, 3), field(2, 3));

    TestShip* const reader = serverShip(vec2(500, 500));
    reader->selectWeapon(1);
    struct Case
    {
        uint32_t energy;
        uint32_t slot;
        int32_t energyAfter;
        uint32_t slotAfter;
    } const cases[] = {{60432, 2, 60432, 2}, {131071, 7, 100000, 2}, {0, 0, 0, 0}};
    for(const Case& c : cases)
    {
        // The first 128 bits are copied from the written state, so position and velocity must read
        // back unchanged. The flag bit is forced to 1 with a delay of 2048, which must leave the
        // reader cooling down with that timer.
        const std::string image = bits.substr(0, 128) + field(c.energy, 17) + "1" + field(2048, 12) + field(c.slot, 3);
        const std::vector<uint8_t> bytes = test_connections::bytes_of(image);
        bit_stream in(const_cast<uint8_t*>(bytes.data()), uint32_t(bytes.size()));
        reader->readControlState(in);
        EXPECT_FALSE(in.was_error_detected());
        EXPECT_EQ(reader->pos(), vec2(12.5f, -3));
        EXPECT_EQ(reader->vel(), vec2(-450, 0.25f));
        EXPECT_EQ(reader->getEnergy(), c.energyAfter);
        EXPECT_TRUE(reader->isCoolingDown());
        EXPECT_EQ(reader->getFireTimer().getCurrent(), 2048u);
        EXPECT_EQ(reader->getActiveWeaponSlot(), c.slotAfter) << c.slot;
    }
}

TEST_F(ShipCopies, AfterAReplayTheDrawnShipSnapsWhenCloseOrFarAndGlidesBetween)
{
    struct Case
    {
        float offset;
        bool glides;
    } const cases[] = {{0.5f, false}, {0.6f, true}, {150, true}, {200, true}, {200.5f, false}};
    for(const Case& c : cases)
    {
        TestShip* const ship = serverShip(vec2(0, 0));
        ship->getMoveState(MoveObject::RenderState).pos = vec2(c.offset, 0);
        ship->controlMoveReplayComplete();
        EXPECT_EQ(ship->isInterpolating(), c.glides) << c.offset;
        EXPECT_EQ(ship->getRenderPos(), c.glides ? vec2(c.offset, 0) : vec2(0, 0)) << c.offset;
    }
}

TEST_F(ShipCopies, ModuleSoundsLoopWhileTheModuleRunsAndSparksFollowThrust)
{
    TestShip* const ship = serverShip(vec2(0, 0));
    Move shieldAndThrust;
    shieldAndThrust.up = 1;
    shieldAndThrust.module1 = true;
    shieldAndThrust.time = 20;
    for(int i = 0; i < 3; i++)
    {
        game->idle(20);
        ship->setCurrentMove(shieldAndThrust);
        // Each tick advances game time and then runs the move as the client's own ship, which is
        // the path that starts module sounds and thruster sparks.
        ship->idle(ClientIdleControlMain);
    }
    ASSERT_EQ(sounds.started.size(), 1u);
    EXPECT_EQ(sounds.started[0].first, uint32_t(SFXShipShield));
    EXPECT_FALSE(sounds.started[0].second->stopped);
    ASSERT_EQ(effects.sparks.size(), 4u) << "four sparks per 32 ms of movement";
    EXPECT_TRUE(effects.sparks[0].blends) << "yellow to red without boost";
    EXPECT_TRUE(effects.sparks[0].small);

    Move boost;
    boost.up = 1;
    // Holding module0 without module1 must stop the shield's loop, and boost turns the sparks
    // plain red.
    boost.module0 = true;
    boost.time = 40;
    effects.sparks.clear();
    for(int i = 0; i < 2; i++)
    {
        game->idle(40);
        ship->setCurrentMove(boost);
        ship->idle(ClientIdleControlMain);
    }
    EXPECT_TRUE(sounds.started[0].second->stopped) << "the shield is off";
    ASSERT_FALSE(effects.sparks.empty());
    EXPECT_FALSE(effects.sparks.back().blends) << "plain red with boost";

    effects.sparks.clear();
    Move still;
    still.time = 40;
    // With zero velocity and no thrust, one more tick must emit no sparks.
    ship->setVelocity(vec2());
    game->idle(40);
    ship->setCurrentMove(still);
    ship->idle(ClientIdleControlMain);
    EXPECT_TRUE(effects.sparks.empty()) << "a ship at rest";
}

// The wreck stays for a while but is drawn as nothing: a module's loop must
// end with the explosion, not when the wreck is freed.
TEST_F(ShipCopies, AModuleLoopEndsWhenItsShipExplodes)
{
    Ship* original;
    Ship* const copy = shipAndCopy(vec2(0, 0), &original);
    ASSERT_NE(copy, nullptr);
    Move shield;
    shield.module1 = true;
    shield.time = 20;
    tickServer(original, shield);
    pair->round();
    game->idle(20);
    // Idling the remote copy is what starts its module loop. The loop must stop on the explosion
    // round, and a later idle of the wreck must start no new loop.
    copy->idle(ClientIdleMainRemote);
    ASSERT_EQ(sounds.started.size(), 1u);
    EXPECT_EQ(sounds.started[0].first, uint32_t(SFXShipShield));

    original->kill();
    pair->round();
    ASSERT_TRUE(copy->isDestroyed());
    EXPECT_TRUE(sounds.started[0].second->stopped) << "the shield's hum outlives the ship";
    copy->idle(ClientIdleMainRemote);
    EXPECT_EQ(sounds.started.size(), 1u) << "a wreck starts no loop";
}

TEST_F(ShipCopies, AnEnemyMineIsBrightOnlyToASensor)
{
    Ship* own;
    Ship* const ownCopy = shipAndCopy(vec2(0, 0), &own);
    ASSERT_NE(ownCopy, nullptr);
    // Only after the server names this ship its control object, and two rounds carry that to the
    // client, can the client copy act as the viewer's ship.
    pair->server->setControlObject(own);
    for(int i = 0; i < 2; i++)
        pair->round();
    ASSERT_EQ(pair->client->getControlObject(), ownCopy);
    Mine* const friendly = new(__FILE__, __LINE__) Mine(vec2(400, 0), own);
    TestShip* const enemy = serverShip(vec2(2000, 0));
    // The enemy ship is never put in scope; it only gives the hostile mine an owner on team 1.
    enemy->setTeam(1);
    Mine* const hostile = new(__FILE__, __LINE__) Mine(vec2(500, 0), enemy);
    for(Mine* mine : {friendly, hostile})
    {
        mine->addToGame(game);
        pair->scope.objects.push_back(mine);
    }
    for(int i = 0; i < 2; i++)
        pair->round();
    auto copyOf = [&](Mine* mine) {
        return dynamic_cast<Mine*>(pair->client->get_local_replicant(pair->server->get_replicant_index(mine)));
    };
    ASSERT_NE(copyOf(friendly), nullptr);
    ASSERT_NE(copyOf(hostile), nullptr);
    EXPECT_TRUE(copyOf(friendly)->isVisible());
    EXPECT_FALSE(copyOf(hostile)->isVisible());
    // The sensor is set directly on the client copy and runs for one client idle. It must make the
    // hostile mine visible without any round-trip to the server.
    ownCopy->setLoadout(ModuleSensor, ModuleShield, WeaponPhaser, WeaponMine, WeaponBurst);
    Move sensor;
    sensor.module0 = true;
    ownCopy->setCurrentMove(sensor);
    ownCopy->idle(ClientIdleControlMain);
    EXPECT_TRUE(copyOf(hostile)->isVisible());
}

} // namespace
