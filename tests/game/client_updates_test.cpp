// What clients do with the shots, grenades, mines and items the server
// replicates to them: where a shot starts, the sounds and sparks, jumps and
// glides, and refusing motion that is not finite.
#include "game/game_effects.h"
#include "tests/game/replicated_copy.h"
#include "tests/game/ship_world.h"

using namespace game_test;

namespace
{

// Effects service for the tests: it installs itself for its lifetime, records where explosions and
// ripple explosions happen, and ignores every other effect.
class RecordingEffects : public GameEffects
{
public:
    RecordingEffects() { gameServices().effects = this; }
    ~RecordingEffects() override { gameServices().effects = nullptr; }
    void emitExplosion(const vec2& position, float size, const Color*, uint32_t count) override
    {
        explosions.push_back(position);
    }
    void emitRippleExplosion(const vec2& position, float size, const Color*, uint32_t, bool) override
    {
        ripples.push_back(position);
    }
    void emitImplosion(const vec2&, float, const Color*, uint32_t) override {}
    void emitBurstImplosion(const vec2&, const vec2&, const Color&, const Color&) override {}
    void emitSpark(const vec2&, const vec2&, float, const Color&, const SparkTweaks&, float, GameObject*) override {}
    void createDebris(const Color&, const vec2*, uint32_t, float, float, bool, const vec2&) override {}
    void emitTeleportInEffect(const vec2&, uint32_t) override {}
    void addScreenTeleport() override {}

    std::vector<vec2> explosions;
    std::vector<vec2> ripples;
};

class ClientUpdates : public ShipWorld
{
protected:
    // On top of ShipWorld, registers the net classes and makes a client game with a
    // ReplicatedCopies link. The destructor deletes the link before the client game.
    ClientUpdates()
    {
        register_orvane_net_classes(db);
        clientGame = new(__FILE__, __LINE__) TestGame();
        link = new(__FILE__, __LINE__) ReplicatedCopies(db, clientGame);
    }
    ~ClientUpdates() override
    {
        delete link;
        delete clientGame;
    }

    // The sound rows played so far, in play order.
    std::vector<uint32_t> rows() const
    {
        std::vector<uint32_t> played;
        for(const RecordingSounds::Played& sound : sounds.played)
            played.push_back(sound.row);
        return played;
    }

    type_database db{&engine};
    TestGame* clientGame = nullptr;
    ReplicatedCopies* link = nullptr;
    RecordingSounds sounds;
    RecordingEffects effects;
};

TEST_F(ClientUpdates, AShotStartsTwentyMillisecondsBehindAndEndsWithOneExplosion)
{
    Projectile* const shot = new(__FILE__, __LINE__) Projectile(ProjectileTriple, vec2(100, 0), vec2(500, 0), 1000);
    shot->addToGame(game);
    Projectile* const copy = link->copy_of(shot);
    ASSERT_NE(copy, nullptr);
    // Velocities travel as a whole speed and a 10-bit direction.
    EXPECT_NEAR(copy->getActualVel().x, 500, 0.1f);
    EXPECT_NEAR(copy->getActualVel().y, 0, 3.5f);
    // The copy starts 0.02 s back along the velocity it received, near (90, 0).
    EXPECT_EQ(copy->getActualPos(), vec2(100, 0) - copy->getActualVel() * 0.02f);
    EXPECT_EQ(rows(), std::vector<uint32_t>{SFXTriple});

    // The server sees a hit that the client did not fly into.
    TestBall* const target = makeBall(game, vec2(150, 0), 10);
    Move move;
    move.time = 100;
    // 100 ms at 500 carries the server shot 50, to x 150, through the ball whose edge is at 140.
    // Only the server shot idles, so the copy has not flown there.
    shot->setCurrentMove(move);
    shot->idle(ServerIdleMainLoop);
    shot->idle(ServerIdleMainLoop);
    ASSERT_TRUE(shot->hasCollided());
    ASSERT_EQ(target->damages.size(), 1u);
    // Resending the shot brings its collision over: the copy dies, one explosion is emitted, and
    // the impact sound follows the firing sound.
    link->copy_of(shot);
    EXPECT_TRUE(copy->hasCollided());
    EXPECT_FALSE(copy->isAlive());
    ASSERT_EQ(effects.explosions.size(), 1u);
    EXPECT_EQ(rows(), (std::vector<uint32_t>{SFXTriple, SFXTripleImpact}));
}

TEST_F(ClientUpdates, ClientsFlyShotsAndBounceThemOffShieldsWithTheShieldSound)
{
    Projectile* const shot = new(__FILE__, __LINE__) Projectile(ProjectilePhaser, vec2(-100, 0), vec2(600, 0), 1000);
    shot->addToGame(game);
    Projectile* const copy = link->copy_of(shot);
    ASSERT_NE(copy, nullptr);
    // A ship in the client game at the origin, in the phaser's path. Its first module is switched
    // on to raise the shield.
    TestShip* const shielded = new(__FILE__, __LINE__) TestShip(intern("local"), 0, 0, vec2(0, 0), 1.0f);
    shielded->addToGame(clientGame);
    Move shield;
    shield.module1 = true;
    shielded->setCurrentMove(shield);
    shielded->idle(ClientIdleControlMain);
    ASSERT_TRUE(shielded->isShieldActive());
    // Setup sounds are cleared so only the flight's sounds are compared.
    sounds.played.clear();
    Move move;
    move.time = 200;
    copy->setCurrentMove(move);
    // In 200 ms at 600 the copy covers 120 from x -100 and meets the shield. Its velocity flips to
    // about -600, only the shield bounce sounds, and the shot survives.
    copy->idle(ClientIdleMainRemote);
    EXPECT_NEAR(copy->getActualVel().x, -600, 1);
    EXPECT_EQ(rows(), std::vector<uint32_t>{SFXBounceShield});
    EXPECT_TRUE(copy->isAlive());
}

TEST_F(ClientUpdates, GrenadeSoundsOnArrivalAndOnItsBurst)
{
    GrenadeProjectile* const grenade =
        new(__FILE__, __LINE__) GrenadeProjectile(vec2(0, 0), vec2(300, 0), 1000, nullptr);
    grenade->addToGame(game);
    GrenadeProjectile* const copy = link->copy_of(grenade);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(rows(), std::vector<uint32_t>{SFXGrenade});
    grenade->explode(vec2(0, 0));
    // After the server grenade bursts, the update marks the copy exploded, emits one ripple
    // explosion and plays the mine explosion sound.
    link->copy_of(grenade);
    EXPECT_TRUE(copy->hasExploded());
    EXPECT_EQ(effects.ripples.size(), 1u);
    EXPECT_EQ(rows(), (std::vector<uint32_t>{SFXGrenade, SFXMineExplode}));
}

TEST_F(ClientUpdates, MineSoundsForItsLayingAndItsArming)
{
    Mine* const mine = new(__FILE__, __LINE__) Mine(vec2(0, 0));
    mine->addToGame(game);
    Mine* const copy = link->copy_of(mine);
    ASSERT_NE(copy, nullptr);
    // A laid mine arrives with two sounds: the grenade sound, then the deploy sound.
    EXPECT_EQ(rows(), (std::vector<uint32_t>{SFXGrenade, SFXMineDeploy}));
    // 10 ticks arm the server mine. The next update arms the copy and adds the arm sound.
    tick(10);
    ASSERT_TRUE(mine->isArmed());
    link->copy_of(mine);
    EXPECT_TRUE(copy->isArmed());
    EXPECT_EQ(rows(), (std::vector<uint32_t>{SFXGrenade, SFXMineDeploy, SFXMineArm}));
}

TEST_F(ClientUpdates, HealSoundWhenAPickupVanishesInViewNotWhenItArrivesHidden)
{
    TestShip* const ship = makeShip(vec2(5000, 5000));
    // Half health gives the repair item something to heal. The ship sits far off, so the pickup is
    // forced with collide.
    ship->setHealth(0.5f);
    RepairItem* const seen = new(__FILE__, __LINE__) RepairItem(vec2(0, 0));
    seen->addToGame(game);
    RepairItem* const copy = link->copy_of(seen);
    ASSERT_NE(copy, nullptr);
    seen->collide(ship);
    // The copy was visible when the pickup happened, so the update hides it and plays the heal
    // sound.
    link->copy_of(seen);
    EXPECT_FALSE(copy->isVisible());
    EXPECT_EQ(rows(), std::vector<uint32_t>{SFXShipHeal});

    ship->setHealth(0.5f);
    RepairItem* const hidden = new(__FILE__, __LINE__) RepairItem(vec2(300, 0));
    hidden->addToGame(game);
    // This item is collected before any copy of it exists, so the copy arrives hidden and no
    // second heal sound plays.
    hidden->collide(ship);
    ASSERT_NE(link->copy_of(hidden), nullptr);
    EXPECT_EQ(rows(), std::vector<uint32_t>{SFXShipHeal});
}

TEST_F(ClientUpdates, MovedItemsMakeClientsJumpAndDriftingItemsGlide)
{
    Item* const item = new(__FILE__, __LINE__) GrenadeProjectile(vec2(0, 0), vec2(), 5000, nullptr);
    item->addToGame(game);
    Item* const copy = link->copy_of(item);
    ASSERT_NE(copy, nullptr);
    item->setActualPos(vec2(400, 0));
    // A moved item makes the copy jump: the actual and render positions both land on (400, 0),
    // with no glide.
    link->copy_of(item);
    EXPECT_EQ(copy->getActualPos(), vec2(400, 0));
    EXPECT_EQ(copy->getRenderPos(), vec2(400, 0));
    EXPECT_FALSE(copy->isInterpolating());

    item->setActualVel(vec2(100, 0));
    link->copy_of(item);
    EXPECT_NEAR(copy->getActualVel().x, 100, 0.1f);
    EXPECT_FALSE(copy->isInterpolating()) << "a set velocity jumps too";

    // Drifting on the server: the client glides toward where it is sent.
    tick(100);
    // After 100 ticks of drifting at 100, the update makes the copy glide toward the sent position
    // instead of jumping.
    link->copy_of(item);
    EXPECT_TRUE(copy->isInterpolating());
}

TEST_F(ClientUpdates, MountingReachesTheClient)
{
    Ship* const ship = new(__FILE__, __LINE__) Ship(intern("carrier"), 0, 0, vec2(0, 0), 1.0f);
    ship->addToGame(game);
    // The ship needs its own copy first, so that the item's mount can point at it on the client.
    Ship* const shipCopy = link->copy_of<Ship>(ship);
    ASSERT_NE(shipCopy, nullptr);
    Item* const item = new(__FILE__, __LINE__) RepairItem(vec2(100, 0));
    item->addToGame(game);
    Item* const copy = link->copy_of(item);
    item->mountToShip(ship);
    link->copy_of(item);
    EXPECT_TRUE(copy->isMounted());
    // The copy mounts on the ship's copy, not on the server ship. Dismounting clears both sides.
    EXPECT_EQ(copy->getMount(), shipCopy);
    item->dismount();
    link->copy_of(item);
    EXPECT_FALSE(copy->isMounted());
    EXPECT_FALSE(shipCopy->areItemsMounted());
}

} // namespace
