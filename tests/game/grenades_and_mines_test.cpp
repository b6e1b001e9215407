// Grenades and mines: when they burst, whom a burst reaches, chain
// reactions, and how a mine arms.
#include "tests/game/ship_world.h"

using namespace game_test;

namespace
{

using Bursts = ShipWorld;

// Throws an ownerless grenade into game. The fuse is in milliseconds: a 32 ms tick takes 32 off
// it, and the default of 1000 runs out after 100 ticks of 10 ms.
GrenadeProjectile* throwGrenade(Game* game, vec2 at, vec2 velocity, uint32_t fuse = 1000)
{
    GrenadeProjectile* const grenade = new(__FILE__, __LINE__) GrenadeProjectile(at, velocity, fuse, nullptr);
    grenade->addToGame(game);
    return grenade;
}

// Lays a mine. With no layer, the mine has no team and its team reads -1.
Mine* layMine(Game* game, vec2 at, Ship* layer = nullptr)
{
    Mine* const mine = new(__FILE__, __LINE__) Mine(at, layer);
    mine->addToGame(game);
    return mine;
}

// Each grenade is thrown along x. A slow grenade bursts once its speed drops below 4, before its
// 1000 ms fuse runs out.
TEST_F(Bursts, AGrenadeBurstsWhenItsFuseRunsOutOrItAlmostStops)
{
    struct Case
    {
        float speed;
        uint32_t burstTick; // of 10 ms
    } const cases[] = {
        {500, 100}, // fuse: 500 × 0.99^100 ≈ 183, still rolling
        {5, 23},    // 5 × 0.99^23 ≈ 3.97 < 4
        {0, 1},     // thrown at rest
    };
    for(const Case& c : cases)
    {
        GrenadeProjectile* const grenade = throwGrenade(game, vec2(0, 0), vec2(c.speed, 0));
        uint32_t ticks = 0;
        // The cap of 200 ticks is twice the fuse, so a grenade that never bursts fails the case
        // instead of looping forever.
        while(!grenade->hasExploded() && ticks < 200)
        {
            tick(10);
            ticks++;
        }
        EXPECT_EQ(ticks, c.burstTick) << c.speed;
        EXPECT_FALSE(grenade->isCollisionEnabled());
        // Exploded grenades are freed 500 ms after the burst, so this clears each case's grenade
        // before the next one is thrown.
        game->processDeleteList(1000);
    }
}

TEST_F(Bursts, DragSlowsAGrenadeByItsShareOfASecond)
{
    GrenadeProjectile* const grenade = throwGrenade(game, vec2(0, 0), vec2(500, 0));
    tick(32);
    // Each tick scales the speed by 1 minus the tick's share of a second. A 32 ms tick gives 500 ×
    // 0.968 = 484, and the fuse drops to 968.
    EXPECT_FLOAT_EQ(grenade->getActualVel().x, 500 * (1 - 0.032f));
    EXPECT_EQ(grenade->getFuse(), 1000u - 32);
}

// Damage is 0.5 up to 100 from the victim's centre. Past that it falls linearly to 0 at 250: at
// 175, 0.5 × (1 − 75/150) = 0.25. At 260 the victim is not reached at all. The push along y is
// 2000 × damage / 0.5, so 1000 at 175.
TEST_F(Bursts, BurstDamageAndPushFallOffWithDistance)
{
    struct Case
    {
        float distance;
        bool reached;
        float damage;
    } const cases[] = {
        {50, true, 0.5f}, {100, true, 0.5f}, {125, true, 0.5f * (1 - 25.0f / 150)}, {175, true, 0.25f},
        {250, true, 0.0f}, {260, false, 0},
    };
    for(const Case& c : cases)
    {
        TestBall* const victim = makeBall(game, vec2(1000, 1000 + c.distance), 24);
        throwGrenade(game, vec2(1000, 1000), vec2())->explode(vec2(1000, 1000));
        ASSERT_EQ(victim->damages.size(), c.reached ? 1u : 0u) << c.distance;
        if(c.reached)
        {
            EXPECT_NEAR(victim->damages[0].damageAmount, c.damage, 1e-6f) << c.distance;
            EXPECT_EQ(victim->damages[0].damageType, uint32_t(DamageInfo::ImpulseDamage));
            EXPECT_NEAR(victim->damages[0].impulseVector.y, 2000 * c.damage / 0.5f, 1e-2f) << c.distance;
        }
        // The victim is freed so that the next case's burst reaches only its own ball.
        victim->removeFromGame();
        delete victim;
        game->processDeleteList(1000);
    }
}

// The grenades and mines sit 150 apart, inside the 250 reach, so each burst sets off the next one.
// Mines go into a list of grenades, so a Mine is a GrenadeProjectile. The grenade at 1000 is 400
// past the last mine.
TEST_F(Bursts, ChainReactionsSetOffEveryGrenadeAndMineInReachOnce)
{
    std::vector<GrenadeProjectile*> chain = {throwGrenade(game, vec2(0, 0), vec2()),
                                             throwGrenade(game, vec2(150, 0), vec2()),
                                             throwGrenade(game, vec2(300, 0), vec2()), layMine(game, vec2(450, 0)),
                                             layMine(game, vec2(600, 0))};
    GrenadeProjectile* const outOfReach = throwGrenade(game, vec2(1000, 0), vec2());
    TestBall* const witness = makeBall(game, vec2(300, 100), 24);
    chain[0]->explode(vec2(0, 0));
    for(GrenadeProjectile* burst : chain)
        EXPECT_TRUE(burst->hasExploded());
    EXPECT_FALSE(outOfReach->hasExploded());
    // Within 250 of the bursts at 150, 300 and 450 only.
    EXPECT_EQ(witness->damages.size(), 3u);
}

// A burst 50 away deals 0.5, which destroys a ship at 0.3. The second burst, equally close,
// reaches the wreck 100 ms later, yet only one kill is recorded.
TEST_F(Bursts, AWreckLeftByOneBurstIsNotKilledByTheNext)
{
    ref_ptr<RecordingConnection> pilot = new(__FILE__, __LINE__) RecordingConnection();
    TestShip* const ship = makeShip(vec2(0, 0));
    ship->setControllingClient(pilot);
    ship->setHealth(0.3f);
    throwGrenade(game, vec2(50, 0), vec2())->explode(vec2(50, 0));
    EXPECT_TRUE(ship->isDestroyed());
    game->idle(100);
    throwGrenade(game, vec2(-50, 0), vec2())->explode(vec2(-50, 0));
    EXPECT_EQ(gameType->kills.size(), 1u);
}

TEST_F(Bursts, AMineArmsOnceItsLayerHasLeftAndGoesOffWhenItReturns)
{
    TestShip* const layer = makeShip(vec2(0, 0));
    // The mine is placed at the shot offset along the aim (1, 0), which puts it at x = 22.
    createWeaponProjectiles(WeaponMine, vec2(1, 0), vec2(0, 0), vec2(), Ship::shot_offset, layer);
    Mine* const mine = objectsOf<Mine>().at(0);
    EXPECT_EQ(mine->getActualPos(), vec2(22, 0));
    tick(10);
    EXPECT_FALSE(mine->isArmed()) << "the layer is within 24 + 50";
    // The layer is now 75 from the mine, just past 24 + 50 = 74.
    layer->setActualPos(vec2(22 + 75, 0), false);
    tick(10);
    EXPECT_TRUE(mine->isArmed());
    // Back within 74 of the armed mine, the layer sets it off and takes damage from its own mine.
    layer->setActualPos(vec2(22 + 70, 0), false);
    tick(10);
    EXPECT_TRUE(mine->hasExploded()) << "no team test: its own layer sets it off";
    EXPECT_LT(layer->getHealth(), 1.0f);
}

TEST_F(Bursts, TwoArmedMinesSetEachOtherOff)
{
    // The two mines are 40 apart. They arm on the first tick and only set each other off on the
    // second, because an unarmed mine ignores other mines.
    Mine* const first = layMine(game, vec2(0, 0));
    Mine* const second = layMine(game, vec2(40, 0));
    tick(10);
    EXPECT_TRUE(first->isArmed()) << "an unarmed mine ignores other mines";
    EXPECT_TRUE(second->isArmed());
    EXPECT_FALSE(first->hasExploded());
    tick(10);
    EXPECT_TRUE(first->hasExploded());
    EXPECT_TRUE(second->hasExploded());
}

TEST_F(Bursts, AMineTakesItsLayersTeamOrNone)
{
    TestShip* const layer = makeShip(vec2(0, 0), 2);
    EXPECT_EQ(layMine(game, vec2(500, 0), layer)->getTeam(), 2);
    EXPECT_EQ(layMine(game, vec2(900, 0))->getTeam(), -1);
    // A mine carries the mine, projectile and moveable bits in its type mask.
    EXPECT_EQ(layMine(game, vec2(900, 0))->getObjectTypeMask(), uint32_t(MineType | ProjectileType | MoveableType));
}

TEST_F(Bursts, ExplodedGrenadesAreFreedHalfASecondLater)
{
    GrenadeProjectile* const grenade = throwGrenade(game, vec2(0, 0), vec2());
    // The safe_ptr becomes invalid once the grenade is freed. The grenade survives exactly 500 ms
    // of deletes and is gone after one more.
    safe_ptr<GrenadeProjectile> watch = grenade;
    grenade->explode(vec2(0, 0));
    game->processDeleteList(500);
    EXPECT_TRUE(watch.is_valid());
    game->processDeleteList(1);
    EXPECT_FALSE(watch.is_valid());
}

} // namespace
