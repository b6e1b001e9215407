// The ship's construction, set-up and queries.
#include "game/ship.h"

#include "core/log.h"
#include "game/game.h"
#include "game/item.h"

namespace orvane
{

namespace
{
// A place within this much game time of a teleport counts as just teleported.
constexpr uint32_t just_teleported_ms = 4000;
} // namespace

// Energy per second for each module, in ShipModule order: shield 27000, boost 15000, sensor 8000,
// repair 15000, engineer 0, cloak 8000. At max_energy 100000, the shield alone empties a full ship
// in about 3.7 s.
const int32_t Ship::gEnergyDrain[ModuleCount] = {27000, 15000, 8000, 15000, 0, 8000};

Ship::Ship(indexed_string name, int32_t team, uint32_t colorIndex, const vec2& position, float mass)
    : MoveObject(position, ship_radius, 1.0f), mPlayerName(name), mass(mass), _net_pos(position)
{
    mObjectTypeMask = CommandMapVisType | TurretTargetType | MoveableType | ShipType;
    set_replicable();
    mTeam = team;
    // The colour lookup treats an index past the table as colour 0.
    mDefaultShipColor = colorIndex < 5 ? colorIndex : 0;
    mModule[0] = ModuleBoost;
    mModule[1] = ModuleShield;
    mWeapon[0] = WeaponPhaser;
    mWeapon[1] = WeaponMine;
    mWeapon[2] = WeaponBurst;
    for(uint32_t module = 0; module < ModuleCount; module++)
    {
        mModuleActive[module] = false;
        mLastModuleActive[module] = false;
    }
    updateExtent();
}

Ship::~Ship()
{
    stopModuleSounds();
}

void Ship::setSpawnFreeBee()
{
    mSpawnFreeBeeTimer.reset(spawn_protection_ms);
    mSpawnFreeBee = true;
    markDirty(ShipHealthState);
}

void Ship::setVelocity(const vec2& velocity)
{
    mMoveState[ActualState].vel = velocity;
    mMoveState[RenderState].vel = velocity;
    _net_vel = velocity;
}

void Ship::setActualPos(const vec2& position, bool teleport)
{
    mMoveState[ActualState].pos = position;
    mMoveState[RenderState].pos = position;
    _net_pos = position;
    // Both the position and teleport states are marked dirty on every call, teleport or not.
    set_dirty_mask_bits(bit_set((1u << ShipPositionState) | (1u << ShipTeleportState)));
    if(!teleport)
        return;
    // With no game the time is 0. A new ship's mTeleportTime is also 0, so it counts as just
    // teleported for the first 4000 ms of game time.
    mTeleportTime = mGame ? mGame->getCurrentTime() : 0;
    _recent_teleport = true;
    if(mIsAIShip)
        hasTeleported();
}

bool Ship::justTeleported()
{
    const uint32_t now = mGame ? mGame->getCurrentTime() : 0;
    // The subtraction is unsigned. For example, now 5000 and a teleport at 2000 give 3000, which
    // is under 4000, so the result is true.
    return now - mTeleportTime < just_teleported_ms;
}

void Ship::processArguments(int32_t argc, const char** argv)
{
    if(argc != 5)
        return;
    vec2 position;
    position.read(argv, argc);
    // The place is given in grid units. For example, "3 -2" with a grid size of 100 puts the ship
    // at (300, -200).
    position *= mGame ? mGame->getGridSize() : Game::default_grid_size;
    // The check comes after scaling, so a place that overflows when multiplied is refused too.
    if(!position.isFinite())
    {
        ORVANE_LOG("orvane_game", "Ship place %s %s is not finite; the ship stays where it is", argv[0], argv[1]);
        return;
    }
    // Every move state gets the place, so the actual and render positions agree from the start.
    for(MoveState& state : mMoveState)
    {
        state.pos = position;
        state.angle = 0;
    }
    _net_pos = position;
    updateExtent();
}

vec2 Ship::getAimVector()
{
    const float angle = mMoveState[ActualState].angle;
    return vec2(mCos(angle), mSin(angle));
}

void Ship::addVOWaypoint(uint32_t command)
{
    // A command at or past the enumeration's count is refused before anything is stored or marked
    // dirty.
    if(command >= decltype(mVOEnumWaypoint)::count)
    {
        ORVANE_LOG("orvane_game", "Voice-order marker %u has no row; ignored", command);
        return;
    }
    mRenderVOWaypoint = true;
    mVOEnumWaypoint = command;
    markDirty(ShipWaypointState);
}

} // namespace orvane
