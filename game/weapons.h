#pragma once
// The weapon table, the projectile table and the one function that turns a
// trigger pull into objects. Ships fire weapons 0..4 through their active
// slot; wall turrets fire weapon 5.

#include "core/color.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

class GameObject;

// Row of gWeapons().
enum WeaponType : uint32_t
{
    WeaponPhaser = 0,
    WeaponBouncer = 1,
    WeaponTriple = 2,
    WeaponBurst = 3,
    WeaponMine = 4,
    // Turrets only.
    WeaponTurret = 5,
    WeaponCount = 6,
};

// Row of gProjInfo().
enum ProjectileType : uint32_t
{
    ProjectilePhaser = 0,
    ProjectileBounce = 1,
    ProjectileTriple = 2,
    ProjectileTurret = 3,
    ProjectileTypeCount = 4,
};

struct ShipWeaponInfo
{
    // Shown to players; interned where it is sent.
    const char* name;
    // ms between shots.
    uint32_t fireDelay;
    // The energy a ship needs to fire, and the energy one shot takes.
    uint32_t minEnergy;
    uint32_t drainEnergy;
    // World units per second and ms of life (a grenade's fuse for Burst).
    uint32_t projVelocity;
    uint32_t projLiveTime;
    // Row of gProjInfo(); unused by Burst and Mine.
    uint32_t projectileType;
};

struct ProjectileInfo
{
    // Health taken by a hit (a ship's health runs 0..1).
    float damageAmount;
    // The colours of the impact's sparks.
    Color sparkColors[4];
    // The streak and inner star, then the outer star.
    Color projColors[2];
    float scaleFactor;
    // Game sound rows: when a client receives the shot, and of a hit.
    uint32_t projectileSound;
    uint32_t impactSound;
};

// WeaponCount rows, indexed by WeaponType.
const ShipWeaponInfo* gWeapons();
// ProjectileTypeCount rows, indexed by ProjectileType.
const ProjectileInfo* gProjInfo();

// Spawns the objects of one shot of weapon from the shooter's game: shots
// leave at position + direction × offset with the weapon's speed along the
// unit direction plus the shooter's own speed along it. A weapon above
// WeaponTurret spawns nothing.
void createWeaponProjectiles(uint32_t weapon, const vec2& direction, const vec2& position, const vec2& velocity,
                             float offset, GameObject* shooter);

} // namespace orvane
