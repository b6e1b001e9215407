/*
 * Holds the weapon and projectile tables and turns one shot into game objects.
 * createWeaponProjectiles looks up the weapon's row, works out the launch point and velocity, and
 * builds one or more projectiles, a grenade or a mine according to the weapon; every object joins
 * the shooter's game through addShot.
 */
#include "game/weapons.h"

#include "core/core_assert.h"
#include "core/memory_functions.h"
#include "game/game_object.h"
#include "game/game_sound.h"
#include "game/grenade_projectile.h"
#include "game/mine.h"
#include "game/projectile.h"
#include "game/ship.h"

namespace orvane
{

namespace
{

// Side speed of the Triple's outer shots, world units per second.
constexpr float triple_spread_speed = 50.0f;

// The shot joins the shooter's game; the shooter must already be in a game.
void addShot(GameObject* shot, GameObject* shooter)
{
    shot->addToGame(shooter->getGame());
}

} // namespace

const ShipWeaponInfo* gWeapons()
{
    // Columns: name, fireDelay, minEnergy, drainEnergy, projVelocity, projLiveTime,
    // projectileType; Phaser fires every 100 ms, needs and drains 500 energy, and flies at 600 for
    // 1000 ms.
    static const ShipWeaponInfo table[WeaponCount] = {
        {"Phaser", 100, 500, 500, 600, 1000, ProjectilePhaser},
        {"Bouncer", 100, 1800, 1800, 540, 1500, ProjectileBounce},
        {"Triple", 200, 2100, 2100, 550, 850, ProjectileTriple},
        {"Burst", 700, 5000, 5000, 500, 1000, ProjectilePhaser},
        {"Mine", 900, 65000, 65000, 500, 1000, ProjectilePhaser},
        {"Turret", 0, 0, 0, 800, 800, ProjectileTurret},
    };
    return table;
}

const ProjectileInfo* gProjInfo()
{
    static const ProjectileInfo table[ProjectileTypeCount] = {
        {0.21f,
         {Color(1, 0, 1), Color(1, 1, 1), Color(0, 0, 1), Color(1, 0, 0)},
         {Color(1, 0, 0.5f), Color(0.5f, 0, 1)},
         1.0f,
         SFXPhaser,
         SFXPhaserImpact},
        {0.15f,
         {Color(1, 1, 0), Color(1, 0, 0), Color(1, 0.5f, 0), Color(1, 1, 1)},
         {Color(1, 1, 0), Color(1, 0, 0)},
         1.3f,
         SFXBounce,
         SFXBounceImpact},
        {0.14f,
         {Color(0, 0, 1), Color(0, 1, 0), Color(0, 0.5f, 1), Color(0, 1, 0.5f)},
         {Color(0, 0.5f, 1), Color(0, 1, 0.5f)},
         0.7f,
         SFXTriple,
         SFXTripleImpact},
        {0.11f,
         {Color(0, 1, 1), Color(1, 1, 0), Color(0, 1, 0.5f), Color(0.5f, 1, 0)},
         {Color(0.5f, 1, 0), Color(0, 1, 0.5f)},
         0.6f,
         SFXTurret,
         SFXTurretImpact},
    };
    return table;
}

void createWeaponProjectiles(uint32_t weapon, const vec2& direction, const vec2& position, const vec2& velocity,
                             float offset, GameObject* shooter)
{
    core_assert(shooter && shooter->getGame() && "a shot needs a shooter in a game");
    // Out-of-range weapon numbers spawn nothing.
    if(weapon >= WeaponCount)
        return;
    const ShipWeaponInfo& row = gWeapons()[weapon];
    // Only the shooter's speed along the aim carries over.
    const vec2 shot_velocity = direction * float(row.projVelocity) + direction * velocity.dot(direction);
    const vec2 start = position + direction * offset;
    switch(weapon)
    {
    case WeaponTriple: {
        // Perpendicular to the shot, rescaled to 50, so the two outer shots fan out at ±50 units
        // per second.
        vec2 side(shot_velocity.y, -shot_velocity.x);
        side.normalize(triple_spread_speed);
        addShot(new(__FILE__, __LINE__) Projectile(row.projectileType, start, shot_velocity + side, row.projLiveTime,
                                                   shooter),
                shooter);
        addShot(new(__FILE__, __LINE__) Projectile(row.projectileType, start, shot_velocity - side, row.projLiveTime,
                                                   shooter),
                shooter);
        // Triple falls through to add the centre shot as well, three shots in all.
        [[fallthrough]];
    }
    case WeaponPhaser:
    case WeaponBouncer:
    case WeaponTurret:
        addShot(new(__FILE__, __LINE__) Projectile(row.projectileType, start, shot_velocity, row.projLiveTime,
                                                   shooter),
                shooter);
        break;
    case WeaponBurst:
        addShot(new(__FILE__, __LINE__) GrenadeProjectile(start, shot_velocity, row.projLiveTime, shooter), shooter);
        break;
    case WeaponMine:
        // The mine takes a null owner when the shooter is not a Ship.
        addShot(new(__FILE__, __LINE__) Mine(start, dynamic_cast<Ship*>(shooter)), shooter);
        break;
    }
}

} // namespace orvane
