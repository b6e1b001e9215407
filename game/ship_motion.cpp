// The ship's tick: movement from the pilot's move, firing, and the modules'
// energy. The same code runs on the server, on the predicting client and for
// the replay after a correction, so every step depends only on the move and
// the ship's state.
#include "game/ship.h"

#include "game/game.h"
#include "game/grid_database.h"

#include <cmath>

namespace orvane
{

namespace
{
constexpr float two_pi = 2.0f * float_pi;
// Positions and velocities are rounded to 1/128 after each simulated move so
// that server and client replay identical values.
constexpr float quantum_scale = 128.0f;
constexpr float quantum_step = 1.0f / 128.0f;
// On the server, a spawn or teleport younger than these (ms) is shown.
constexpr uint32_t recent_spawn_ms = 300;
constexpr uint32_t recent_teleport_ms = 400;
// A client copy faster than this (squared) is drawn where it is.
constexpr float max_interpolated_speed_squared = 810000.0f;

bool isReplayOfMoves(IdleCallPath path)
{
    return path == ServerIdleControlFromClient || path == ClientIdleControlMain || path == ClientIdleControlReplay;
}

bool isServerPath(IdleCallPath path)
{
    return path == ServerIdleMainLoop || path == ServerIdleControlFromClient;
}

bool isClientTick(IdleCallPath path)
{
    return path == ClientIdleMainRemote || path == ClientIdleControlMain;
}

} // namespace

void Ship::idle(IdleCallPath path)
{
    if(hasExploded)
        return;
    const uint32_t dt = mCurrentMove.time;
    if(path == ServerIdleMainLoop && isControlled())
    {
        // Between the client's moves the server extrapolates what it shows.
        processMove(RenderState);
        _net_pos = mMoveState[RenderState].pos;
        _net_vel = mMoveState[RenderState].vel;
        markDirty(ShipPositionState);
    }
    else
    {
        processMove(ActualState);
        if(isReplayOfMoves(path))
        {
            mMoveState[ActualState].pos.scaleFloorDiv(quantum_scale, quantum_step);
            mMoveState[ActualState].vel.scaleFloorDiv(quantum_scale, quantum_step);
        }
        if(isServerPath(path))
            updateServerState(dt);
        if(isClientTick(path))
        {
            mInterpolating = mMoveState[ActualState].vel.lenSquared() < max_interpolated_speed_squared;
            updateInterpolation();
        }
    }
    updateExtent();

    if(path == ServerIdleControlFromClient && !mCurrentMove.isEqualMove(&mLastMove))
        markDirty(ShipMoveState);
    mLastMove = mCurrentMove;
    mSensorZoomTimer.update(dt);
    mCloakTimer.update(dt);
    if(isReplayOfMoves(path))
    {
        processWeaponFire();
        processEnergy();
    }
    if(path == ClientIdleMainRemote && isRepairActive())
        findRepairTargets();
    else if(path == ServerIdleControlFromClient && isRepairActive())
        repairTargets();
    if(isClientTick(path))
    {
        mWarpInTimer.update(dt);
        updateClientEffects();
    }
}

void Ship::updateServerState(uint32_t dt)
{
    mMoveState[RenderState] = mMoveState[ActualState];
    _net_pos = mMoveState[ActualState].pos;
    _net_vel = mMoveState[ActualState].vel;
    markDirty(ShipPositionState);
    mSpawnFreeBeeTimer.update(dt);
    const uint32_t now = mGame ? mGame->getCurrentTime() : 0;
    _recent_spawn = now - mCreationTime < recent_spawn_ms;
    _recent_teleport = now - mTeleportTime < recent_teleport_ms;
    if(mSpawnFreeBeeTimer.getCurrent() == 0)
    {
        mSpawnFreeBee = false;
        markDirty(ShipHealthState);
    }
}

void Ship::processMove(uint32_t stateIndex)
{
    MoveState& state = mMoveState[stateIndex];
    mMoveState[LastProcessState] = state;
    const bool boost = isBoostActive();
    const float top_speed = boost ? boost_max_speed : max_speed;
    const float seconds = mCurrentMove.time * 0.001f;

    vec2 requested(float(mCurrentMove.right) - float(mCurrentMove.left),
                   float(mCurrentMove.down) - float(mCurrentMove.up));
    requested *= top_speed;
    if(requested.len() > top_speed)
        requested.normalize(top_speed);

    vec2 need = requested - state.vel;
    const float max_change = (boost ? boost_acceleration : acceleration) * seconds;
    if(max_change < need.len())
    {
        need.normalize(max_change);
        state.vel += need;
    }
    else
        state.vel = requested;

    if(!requested.isZero())
        turnHeading(state, requested, seconds);
    state.angle = mCurrentMove.angle;
    move(seconds, stateIndex, false);
}

// The heading turns toward the thrust direction at turn_rate at most. It is
// kept within -pi..pi, so the turn stays one remainder however long a ship
// circles.
void Ship::turnHeading(MoveState& state, const vec2& requested, float seconds)
{
    const float wanted = mAtan(requested.y, requested.x);
    const float limit = turn_rate * seconds;
    const float turn = clamp(std::remainder(wanted - state.heading, two_pi), -limit, limit);
    state.heading = std::remainder(state.heading + turn, two_pi);
}

void Ship::processWeaponFire()
{
    const uint32_t dt = mCurrentMove.time;
    mFireTimer.update(dt);
    mWeaponFireDecloakTimer.update(dt);
    const uint32_t weapon = getActiveWeapon();
    if(!mCurrentMove.fire || mFireTimer.getCurrent() != 0)
        return;
    // Pressing fire ends spawn protection, energy or not.
    mSpawnFreeBee = false;
    const ShipWeaponInfo& row = gWeapons()[weapon];
    if(mEnergy < int32_t(row.minEnergy))
        return;
    mEnergy -= int32_t(row.drainEnergy);
    mFireTimer.reset(row.fireDelay);
    mWeaponFireDecloakTimer.reset(fire_decloak_ms);
    // The predicting client spends energy and time but makes no shots.
    if(!is_replicant())
        createWeaponProjectiles(weapon, getAimVector(), mMoveState[ActualState].pos, mMoveState[ActualState].vel,
                                shot_offset, this);
}

void Ship::processEnergy()
{
    const float seconds = mCurrentMove.time * 0.001f;
    bool previous[ModuleCount];
    for(uint32_t module = 0; module < ModuleCount; module++)
    {
        previous[module] = mModuleActive[module];
        mModuleActive[module] = false;
    }
    if(mEnergy > cooldown_energy)
        mCooldown = false;
    recomputeModules();

    bool any_active = false;
    for(uint32_t module = 0; module < ModuleCount; module++)
        if(mModuleActive[module])
        {
            mEnergy -= int32_t(gEnergyDrain[module] * seconds);
            any_active = true;
        }
    if(!any_active && mEnergy <= cooldown_energy)
        mCooldown = true;
    if(mEnergy < max_energy)
    {
        if(!any_active)
            mEnergy += int32_t(energy_recharge * seconds);
        if(mEnergy <= 0)
        {
            mEnergy = 0;
            for(uint32_t module = 0; module < ModuleCount; module++)
                mModuleActive[module] = false;
            mCooldown = true;
        }
    }
    if(mEnergy > max_energy)
        mEnergy = max_energy;
    noteModuleChanges(previous);
}

// The modules whose button the move holds, less those that cannot run now.
void Ship::recomputeModules()
{
    const bool pressed[module_slots] = {mCurrentMove.module0, mCurrentMove.module1};
    for(uint32_t slot = 0; slot < module_slots; slot++)
        if(pressed[slot] && !mCooldown)
            mModuleActive[mModule[slot]] = true;
    const Move& move = mCurrentMove;
    if(mModuleActive[ModuleBoost] && float(move.left) == 0 && float(move.right) == 0 && float(move.up) == 0 &&
       float(move.down) == 0)
        mModuleActive[ModuleBoost] = false;
    if(mModuleActive[ModuleRepair] && !findRepairTargets())
        mModuleActive[ModuleRepair] = false;
    if(mModuleActive[ModuleCloak] && (mWeaponFireDecloakTimer.getCurrent() != 0 || cloakCancelledBySensor()))
        mModuleActive[ModuleCloak] = false;
}

// An enemy ship with its sensor on near this one.
bool Ship::cloakCancelledBySensor()
{
    if(!mGame)
        return false;
    Rect area(mMoveState[ActualState].pos, mMoveState[ActualState].pos);
    area.expand(vec2(sensor_decloak_range, sensor_decloak_range));
    GridDatabase::ScratchList found(mGame->getGridDatabase());
    findObjects(ShipType, found.objects(), area);
    for(GameObject* object : found.objects())
    {
        Ship* const other = dynamic_cast<Ship*>(object);
        if(other && other->getTeam() != getTeam() && other->isSensorActive())
            return true;
    }
    return false;
}

void Ship::noteModuleChanges(const bool previous[ModuleCount])
{
    const uint32_t now = mGame ? mGame->getCurrentTime() : 0;
    bool changed = false;
    for(uint32_t module = 0; module < ModuleCount; module++)
    {
        if(mModuleActive[module] == previous[module])
            continue;
        changed = true;
        if(module == ModuleSensor)
        {
            mSensorZoomTimer.reset(fade_ms - mSensorZoomTimer.getCurrent(), fade_ms);
            mSensorStartTime = now;
        }
        else if(module == ModuleCloak)
            mCloakTimer.reset(fade_ms - mCloakTimer.getCurrent(), fade_ms);
    }
    if(changed)
        markDirty(ShipModuleActiveState);
}

} // namespace orvane
