// Shots: how they leave a ship, what they hit, when they bounce, and how
// long they live.
#include "tests/game/ship_world.h"

#include <cmath>

using namespace game_test;

namespace
{

using Shots = ShipWorld;

// Runs one shot (or any object) alone for ms on the server tick.
void step(GameObject* object, uint32_t ms, IdleCallPath path = ServerIdleMainLoop)
{
    // Only the move's time changes, so idle advances the object by exactly ms while the rest of
    // its current move stays as it was.
    Move move = object->getCurrentMove();
    move.time = ms;
    object->setCurrentMove(move);
    object->idle(path);
}

// life is in ms; a null shooter makes an unowned shot.
Projectile* shoot(Game* game, uint32_t type, vec2 from, vec2 velocity, GameObject* shooter = nullptr,
                  uint32_t life = 1000)
{
    Projectile* const shot = new(__FILE__, __LINE__) Projectile(type, from, velocity, life, shooter);
    shot->addToGame(game);
    return shot;
}

TEST_F(Shots, OnlyTheShootersSpeedAlongTheAimCarriesOver)
{
    // The aim is (1, 0) and a phaser leaves at 600. A ship speed of 300 along the aim gives 900,
    // -300 gives 300, and 300 across the aim adds nothing, leaving 600.
    struct Case
    {
        vec2 shipVelocity;
        vec2 shotVelocity;
    } const cases[] = {
        {vec2(300, 0), vec2(900, 0)},
        {vec2(0, 300), vec2(600, 0)},
        {vec2(-300, 0), vec2(300, 0)},
    };
    for(const Case& c : cases)
    {
        TestShip* const ship = makeShip(vec2(0, 0));
        createWeaponProjectiles(WeaponPhaser, vec2(1, 0), vec2(0, 0), c.shipVelocity, Ship::shot_offset, ship);
        std::vector<Projectile*> shots = objectsOf<Projectile>();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0]->getActualVel(), c.shotVelocity);
        // The shot spawns 22 units along the aim from the ship's origin.
        EXPECT_EQ(shots[0]->getActualPos(), vec2(22, 0));
        EXPECT_EQ(shots[0]->getTimeRemaining(), 1000u);
        EXPECT_EQ(shots[0]->getType(), uint32_t(ProjectilePhaser));
        // Each row removes its shot and ship, so the next row's objectsOf finds a single shot.
        shots[0]->removeFromGame();
        delete shots[0];
        ship->deleteObject();
    }
}

TEST_F(Shots, TripleSideShotsDriftFiftyUnitsASecondApart)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    createWeaponProjectiles(WeaponTriple, vec2(1, 0), vec2(0, 0), vec2(), Ship::shot_offset, ship);
    std::vector<Projectile*> shots = objectsOf<Projectile>();
    ASSERT_EQ(shots.size(), 3u);
    std::vector<float> sideways;
    for(Projectile* shot : shots)
    {
        // All three shots keep the same forward speed of 550.
        EXPECT_EQ(shot->getActualVel().x, 550.0f);
        sideways.push_back(shot->getActualVel().y);
        EXPECT_EQ(shot->getType(), uint32_t(ProjectileTriple));
    }
    std::sort(sideways.begin(), sideways.end());
    // The side speeds are compared within a bound, while the middle shot's sideways speed must be
    // exactly zero.
    EXPECT_NEAR(sideways[0], -50, 1e-4f);
    EXPECT_EQ(sideways[1], 0.0f);
    EXPECT_NEAR(sideways[2], 50, 1e-4f);
    // 50 sideways against 550 forward is a spread of about 5.19 degrees per side shot.
    EXPECT_NEAR(std::atan2(50.0f, 550.0f) * 180 / float_pi, 5.19f, 0.01f);
}

TEST_F(Shots, ShotsTakeTheShootersTeamAndOwnerAndAWeaponPastTheTableSpawnsNothing)
{
    ref_ptr<RecordingConnection> owner = new(__FILE__, __LINE__) RecordingConnection();
    TestShip* const ship = makeShip(vec2(0, 0), 3);
    ship->setOwner(owner);
    const size_t before = game->getGameObjectList().size();
    // WeaponCount is past the weapon table: no object is added.
    createWeaponProjectiles(WeaponCount, vec2(1, 0), vec2(), vec2(), Ship::shot_offset, ship);
    EXPECT_EQ(game->getGameObjectList().size(), before);
    createWeaponProjectiles(WeaponBurst, vec2(1, 0), vec2(), vec2(), Ship::shot_offset, ship);
    createWeaponProjectiles(WeaponMine, vec2(1, 0), vec2(), vec2(), Ship::shot_offset, ship);
    // Every object but the ship and the game type came from the two weapons, and each carries team
    // 3 and the owner.
    for(GameObject* object : game->getGameObjectList())
        if(object != ship && object != gameType)
        {
            EXPECT_EQ(object->getTeam(), 3);
            EXPECT_EQ(object->getOwner(), owner.get_pointer());
        }
    ASSERT_EQ(objectsOf<Mine>().size(), 1u);
    // The mine is found among grenade projectiles too, hence two; their fuses add up to 1000 ms.
    EXPECT_EQ(objectsOf<GrenadeProjectile>().size(), 2u) << "the grenade and the mine";
    EXPECT_EQ(objectsOf<GrenadeProjectile>()[0]->getFuse() + objectsOf<GrenadeProjectile>()[1]->getFuse(), 1000u);
}

TEST_F(Shots, AYoungShotPassesItsShooterAndAnOlderOneHitsIt)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    // The shot starts at -50 and moves at 600; in 100 ms it travels 60 to x = 10, passing through
    // its own ship at the origin.
    Projectile* const young = shoot(game, ProjectilePhaser, vec2(-50, 0), vec2(600, 0), ship);
    step(young, 100);
    EXPECT_FALSE(young->hasCollided());
    EXPECT_EQ(young->getActualPos(), vec2(10, 0));
    // The shooter's collision is switched off only during the shot's search.
    EXPECT_TRUE(ship->isCollisionEnabled()) << "enabled again after the search";

    Projectile* const old = shoot(game, ProjectilePhaser, vec2(-50, 0), vec2(600, 0), ship);
    // Aging the game by 500 ms makes the second shot old enough to hit its shooter, and health
    // falls from 1 to 0.79.
    game->idle(500);
    step(old, 100);
    EXPECT_TRUE(old->hasCollided());
    EXPECT_NEAR(ship->getHealth(), 0.79f, 1e-6f);
    EXPECT_EQ(ship->vel(), vec2()) << "a shot's impulse never moves a ship";
}

TEST_F(Shots, BouncerReflectsOffWallsAndPhaserStops)
{
    // The wall spans x 100 to 120. In 250 ms the phaser would reach 150 and the bouncer 135, so
    // both meet it.
    makeBox(game, vec2(100, -100), vec2(120, 100));
    Projectile* const phaser = shoot(game, ProjectilePhaser, vec2(0, 0), vec2(600, 0));
    Projectile* const bouncer = shoot(game, ProjectileBounce, vec2(0, 5), vec2(540, 0), nullptr, 1500);
    step(phaser, 250);
    step(bouncer, 250);
    EXPECT_TRUE(phaser->hasCollided());
    EXPECT_FALSE(bouncer->hasCollided());
    EXPECT_EQ(bouncer->getActualVel(), vec2(-540, 0));
    EXPECT_NEAR(bouncer->getActualPos().x, 99, 1e-3f) << "one unit off the wall; the rest of the step dropped";

    step(phaser, 10);
    EXPECT_FALSE(phaser->isAlive()) << "the next server tick ends a shot that hit";
    EXPECT_TRUE(phaser->isDeleted());
    // The bouncer has used 250 of its 1500 ms; 124 steps of 10 bring it to 1490 ms, still alive,
    // and the next step ends it.
    for(int i = 0; i < 124; i++)
        step(bouncer, 10);
    EXPECT_TRUE(bouncer->isAlive());
    step(bouncer, 10);
    EXPECT_FALSE(bouncer->isAlive()) << "1500 ms of life";
}

TEST_F(Shots, AShieldReflectsEveryShotAndTakesNoDamage)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    Move shield = thrust(0, 0, 0, 0);
    // module1 turns the shield on; one flown tick makes it active.
    shield.module1 = true;
    fly(ship, shield, 1);
    ASSERT_TRUE(ship->isShieldActive());
    for(uint32_t type : {uint32_t(ProjectilePhaser), uint32_t(ProjectileTriple), uint32_t(ProjectileTurret)})
    {
        // Each shot starts 100 units off and covers 120 in 200 ms, so it reaches the ship and
        // comes back reversed.
        Projectile* const shot = shoot(game, type, vec2(-100, 0), vec2(600, 0));
        step(shot, 200);
        EXPECT_FALSE(shot->hasCollided()) << type;
        EXPECT_EQ(shot->getActualVel(), vec2(-600, 0)) << type;
    }
    EXPECT_EQ(ship->getHealth(), 1.0f);
}

TEST_F(Shots, ShotsPassPickupsAndCarriedItemsAndSetOffMinesOnTheirWay)
{
    // A pickup at 50, a carried item at 150 and a mine at 250 all lie on the shot's path; 600 for
    // 500 ms ends it at 300.
    RepairItem* const pickup = new(__FILE__, __LINE__) RepairItem(vec2(50, 0));
    pickup->addToGame(game);
    TestShip* const carrier = makeShip(vec2(5000, 5000));
    Item* const carried = new(__FILE__, __LINE__) Item(vec2(5000, 5000), true, 10, 1);
    carried->addToGame(game);
    carried->mountToShip(carrier);
    // updateExtent after the move lets the collision search find the item at its new place.
    carried->setActualPos(vec2(150, 0));
    carried->updateExtent();
    Mine* const mine = new(__FILE__, __LINE__) Mine(vec2(250, 0));
    mine->addToGame(game);

    Projectile* const shot = shoot(game, ProjectilePhaser, vec2(0, 0), vec2(600, 0));
    step(shot, 500);
    EXPECT_FALSE(shot->hasCollided());
    EXPECT_EQ(shot->getActualPos(), vec2(300, 0));
    EXPECT_TRUE(mine->hasExploded());
    EXPECT_TRUE(pickup->isVisible()) << "a shot takes no pickup";
    EXPECT_TRUE(pickup->isCollisionEnabled());
    EXPECT_TRUE(carried->isCollisionEnabled());
}

TEST_F(Shots, FivePhaserShotsDestroyAShip)
{
    TestShip* const target = makeShip(vec2(0, 0));
    for(int i = 0; i < 5; i++)
    {
        // Checked before each shot, so the ship survives four hits and falls to the fifth.
        EXPECT_FALSE(target->isDestroyed()) << i;
        // From -100 at 600, each shot reaches the ship at the origin within its 200 ms.
        step(shoot(game, ProjectilePhaser, vec2(-100, 0), vec2(600, 0)), 200);
    }
    EXPECT_TRUE(target->isDestroyed());
}

TEST_F(Shots, AShotPushesAGrenadeButNeverSetsItOff)
{
    GrenadeProjectile* const grenade = new(__FILE__, __LINE__) GrenadeProjectile(vec2(100, 0), vec2(), 1000, nullptr);
    grenade->addToGame(game);
    Projectile* const shot = shoot(game, ProjectilePhaser, vec2(0, 0), vec2(600, 0));
    step(shot, 200);
    EXPECT_TRUE(shot->hasCollided());
    EXPECT_FALSE(grenade->hasExploded());
    // 0.3 of the shot's 600 along the line is 180.
    EXPECT_NEAR(grenade->getActualVel().x, 180, 1e-3f) << "0.3 of the shot's velocity along the line";
}

} // namespace
