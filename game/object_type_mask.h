#pragma once
// The object type mask: the u32 every game object carries and every spatial
// query filters on. Each class either assigns a whole mask in its constructor
// or adds bits to its base's mask.

#include <cstdint>

namespace orvane
{

enum ObjectTypeMask : uint32_t
{
    // Plain game and moving objects, teleporters, the nexus.
    GameObjectType = 0x1,
    ShipType = 0x2,
    BarrierType = 0x4,
    // What moving-object collision and projectile hits look for.
    MoveableType = 0x8,
    ProjectileType = 0x10,
    ItemType = 0x20,
    // Carried by no class; the mine's trigger query asks for it.
    MineTriggerType = 0x40,
    EngineeredType = 0x80,
    ForceFieldType = 0x100,
    LoadoutZoneType = 0x200,
    MineType = 0x400,
    TestItemType = 0x800,
    FlagType = 0x1000,
    TurretTargetType = 0x2000,
    SpeedZoneType = 0x4000,
    BotNavigationType = 0x8000,
    AttackPointType = 0x20000,
    TurretType = 0x40000,
    GraphPathType = 0x80000,
    SpaceAnomalyType = 0x100000,
    FlagHomePointType = 0x400000,
    GoalZoneType = 0x1000000,
    GameTypeType = 0x4000000,
    // Carried by no class; the game type's proxy scope query asks for it.
    ProxyScopeType = 0x20000000,
    // Set by deleteObject: the server tick skips the object's idle.
    DeletedType = 0x40000000,
    // Drawn on the commander map.
    CommandMapVisType = 0x80000000,

    AllObjectTypes = 0xFFFFFFFF,
    // What stops a moving object and bounces it off: walls, engineered
    // objects and force fields.
    BarrierResponseTypes = BarrierType | EngineeredType | ForceFieldType,
};

} // namespace orvane
