// What the server sends about a ship and how a client applies it, and the
// control state that corrects the client's own ship.
#include "game/ship.h"

#include "game/net_field.h"

#include "core/log.h"
#include "core/type_database.h"
#include "game/control_object_connection.h"
#include "game/game.h"
#include "game/game_effects.h"
#include "game/game_sound.h"
#include "replicator/replicant_connection.h"

#include <cmath>

namespace orvane
{

namespace
{
// Top of the ranged energy field; negative energy is sent as 0 and a larger read value is clamped
// back to this.
constexpr uint32_t energy_bits_top = uint32_t(Ship::max_energy);
// Fire timers are sent capped here: 3000 ms left goes out as 2048.
constexpr uint32_t fire_timer_top = 2048;
// A correction within this distance of the drawn ship, or beyond the other,
// is shown at once.
constexpr float snap_near = 0.5f;
constexpr float snap_far = 200.0f;
// The waypoint timer runs this long after a waypoint update with mRenderVOWaypoint set; an unset
// flag resets it to 0.
constexpr uint32_t waypoint_ms = 20000;

// State index n gives mask bit n, so index 3 gives 8.
uint32_t stateBit(uint32_t state)
{
    return 1u << state;
}
} // namespace

// Each replicated field is filed under a state index, and the masks handed to the update callbacks
// test those same indexes.
void Ship::register_class(type_database& db)
{
    db.begin_class("Ship", get_global_type_record<Ship>(), get_global_type_record<MoveObject>(), true);
    db.add_public_slot("_recent_spawn", ORVANE_NET_FIELD(Ship, _recent_spawn), ShipInitialState);
    db.add_public_slot("mPlayerName", ORVANE_NET_FIELD(Ship, mPlayerName), ShipInitialState);
    db.add_public_slot("mass", ORVANE_NET_FIELD(Ship, mass), ShipInitialState);
    db.add_public_slot("mTeam", ORVANE_NET_FIELD(Ship, mTeam), ShipInitialState);
    db.add_public_slot("mDefaultShipColor", ORVANE_NET_FIELD(Ship, mDefaultShipColor), ShipInitialState);
    db.add_public_slot("mHealth", ORVANE_NET_FIELD(Ship, mHealth), ShipHealthState);
    db.add_public_slot("mSpawnFreeBee", ORVANE_NET_FIELD(Ship, mSpawnFreeBee), ShipHealthState);
    db.add_public_slot("mIsAIShip", ORVANE_NET_FIELD(Ship, mIsAIShip), ShipHealthState);
    db.add_public_slot("mModule", ORVANE_NET_FIELD(Ship, mModule), ShipLoadoutState);
    // The fitted weapons go with the modules: other players draw the right
    // turret, and the owner predicts the right delays and energy.
    db.add_public_slot("mWeapon", ORVANE_NET_FIELD(Ship, mWeapon), ShipLoadoutState);
    db.add_public_slot("mActiveWeapon", ORVANE_NET_FIELD(Ship, mActiveWeapon), ShipWeaponSlotState);
    db.add_public_slot("hasExploded", ORVANE_NET_FIELD(Ship, hasExploded), ShipExplodedState);
    db.add_public_slot("_recent_teleport", ORVANE_NET_FIELD(Ship, _recent_teleport), ShipTeleportState);
    db.add_public_slot("_net_pos", ORVANE_NET_FIELD(Ship, _net_pos), ShipPositionState);
    db.add_public_slot("_net_vel", ORVANE_NET_FIELD(Ship, _net_vel), ShipPositionState);
    db.add_public_slot("mCurrentMove", ORVANE_NET_FIELD(Ship, mCurrentMove), ShipMoveState);
    db.add_public_slot("mModuleActive", ORVANE_NET_FIELD(Ship, mModuleActive), ShipModuleActiveState);
    db.add_public_slot("mRenderVOWaypoint", ORVANE_NET_FIELD(Ship, mRenderVOWaypoint), ShipWaypointState);
    db.add_public_slot("mVOEnumWaypoint", ORVANE_NET_FIELD(Ship, mVOEnumWaypoint), ShipWaypointState);
    db.end_class();
}

// False for any connection that is not a ControlObjectConnection, and for one controlling another
// object.
bool Ship::isClientsOwnShip(replicant_connection* connection) const
{
    ControlObjectConnection* const control = dynamic_cast<ControlObjectConnection*>(connection);
    return control && control->getControlObject() == this;
}

bit_set Ship::filter_dirty_mask(replicant_connection* connection, bit_set mask)
{
    // The owner's own ship drops position, move and module-active updates, since its control state
    // corrects it; an update carrying the initial state keeps them so the first picture is
    // complete.
    if(!mask.test_index(ShipInitialState) && isClientsOwnShip(connection))
        mask = bit_set(uint32_t(mask) &
                       ~(stateBit(ShipPositionState) | stateBit(ShipMoveState) | stateBit(ShipModuleActiveState)));
    return mask;
}

// Keeps the module flags and weapon slot from before the update, so on_replicant_update can see
// which modules toggled and can restore an out-of-range slot.
void Ship::on_replicant_pre_update(replicant_connection* connection, bit_set mask)
{
    MoveObject::on_replicant_pre_update(connection, mask);
    for(uint32_t module = 0; module < ModuleCount; module++)
        mLastModuleActive[module] = mModuleActive[module];
    mLastActiveWeapon = mActiveWeapon;
}

void Ship::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    MoveObject::on_replicant_update(connection, mask);
    // The slot indexes the three fitted weapons; a larger one keeps the last.
    if(mActiveWeapon >= weapon_slots)
        mActiveWeapon = mLastActiveWeapon;
    // A flag counts only when its state arrived in this update, so a flag left set from an earlier
    // update does not trigger the warp-in again.
    const bool spawned = mask.test_index(ShipInitialState) && _recent_spawn;
    const bool teleported = mask.test_index(ShipTeleportState) && _recent_teleport;
    if(spawned || teleported)
        mWarpInTimer.reset(warp_in_ms);
    GameEffects* const effects = gameEffects();
    if(teleported && effects && isClientsOwnShip(connection))
        effects->addScreenTeleport();
    if(mask.test_index(ShipWaypointState))
        mVOWaypointTimer.reset(mRenderVOWaypoint ? waypoint_ms : 0);
    if(mask.test_index(ShipModuleActiveState))
    {
        bool previous[ModuleCount];
        for(uint32_t module = 0; module < ModuleCount; module++)
            previous[module] = mLastModuleActive[module];
        const uint32_t now = mGame ? mGame->getCurrentTime() : 0;
        if(mModuleActive[ModuleSensor] != previous[ModuleSensor])
        {
            // The fade restarts mirrored: with fade_ms - r left of period fade_ms, a fade reversed
            // while its fraction was 1 - r/fade_ms resumes at r/fade_ms, with no jump.
            mSensorZoomTimer.reset(fade_ms - mSensorZoomTimer.getCurrent(), fade_ms);
            mSensorStartTime = now;
        }
        if(mModuleActive[ModuleCloak] != previous[ModuleCloak])
            mCloakTimer.reset(fade_ms - mCloakTimer.getCurrent(), fade_ms);
    }
    mCurrentMove.holdAngle(mMoveState[ActualState].angle);
    mMoveState[ActualState].angle = mCurrentMove.angle;
    // Runs after the angle is settled, so processMove advances the ship with its current angle.
    if(mask.test_index(ShipPositionState))
        applyReplicatedMotion(connection, mask);
    // Collision still being on makes this run once: a later update with hasExploded still set
    // finds collision off and does nothing.
    if(mask.test_index(ShipExplodedState) && hasExploded && isCollisionEnabled())
    {
        disableCollision();
        // The wreck is drawn as nothing and no longer ticks: its module loops
        // end with it, not when it is freed.
        stopModuleSounds();
        // A wreck that comes into scope is silent.
        if(!mask.test_index(ShipInitialState))
            emitShipExplosion(mMoveState[ActualState].pos);
    }
    // Placed after applyReplicatedMotion so a teleport's effect and sound appear at the new
    // position, not the old one.
    if(spawned || teleported)
    {
        if(effects)
            effects->emitTeleportInEffect(mMoveState[ActualState].pos, 1);
        playGameSound(SFXTeleportIn, mMoveState[ActualState].pos, vec2(), 1.0f);
    }
}

// The sent position is where the ship was a one-way trip ago: the client
// runs the ship's move on from there. A teleport jumps; anything else glides.
void Ship::applyReplicatedMotion(replicant_connection* connection, bit_set mask)
{
    // A rejected position leaves the ship's state untouched.
    if(!acceptReplicatedMotion(_net_pos, _net_vel))
        return;
    // The move's duration is the one-way time, so processMove carries the sent state forward by
    // the trip, e.g. 80 ms.
    mCurrentMove.time = uint32_t(connection->get_one_way_time());
    mMoveState[ActualState].pos = _net_pos;
    mMoveState[ActualState].vel = _net_vel;
    processMove(ActualState);
    // A teleport copies the actual state into the render state so the ship does not glide across
    // the map.
    if(mask.test_index(ShipTeleportState))
    {
        mInterpolating = false;
        mMoveState[RenderState] = mMoveState[ActualState];
    }
    else
        mInterpolating = true;
}

// Clears every module flag before updating sounds so module loops stop when the ship leaves scope.
void Ship::on_replicant_remove()
{
    MoveObject::on_replicant_remove();
    for(uint32_t module = 0; module < ModuleCount; module++)
        mModuleActive[module] = false;
    updateModuleSounds();
}

// Field order and ranges must match readControlState exactly, or every later field reads wrong.
void Ship::writeControlState(bit_stream& stream)
{
    const MoveState& actual = mMoveState[ActualState];
    write(stream, actual.pos.x);
    write(stream, actual.pos.y);
    write(stream, actual.vel.x);
    write(stream, actual.vel.y);
    stream.write_ranged_uint32(uint32_t(mEnergy < 0 ? 0 : mEnergy), 0, energy_bits_top);
    stream.write_bool(mCooldown);
    const uint32_t fire = mFireTimer.getCurrent();
    stream.write_ranged_uint32(fire < fire_timer_top ? fire : fire_timer_top, 0, fire_timer_top);
    // The slot is sent over all weapon rows; readControlState drops values past the fitted slots.
    stream.write_ranged_uint32(mActiveWeapon, 0, WeaponCount - 1);
}

void Ship::readControlState(bit_stream& stream)
{
    vec2 position;
    vec2 velocity;
    read(stream, position.x);
    read(stream, position.y);
    read(stream, velocity.x);
    read(stream, velocity.y);
    // Every field is read before the error check, so one short stream is caught in one place and
    // nothing is half applied.
    const uint32_t energy = stream.read_ranged_uint32(0, energy_bits_top);
    const bool cooldown = stream.read_bool();
    const uint32_t fire = stream.read_ranged_uint32(0, fire_timer_top);
    const uint32_t slot = stream.read_ranged_uint32(0, WeaponCount - 1);
    if(stream.was_error_detected())
        return;
    // Non-finite floats mark the stream as failed and change nothing, keeping NaN out of the
    // ship's state.
    if(!position.isFinite() || !velocity.isFinite())
    {
        stream.raise_error();
        return;
    }
    mMoveState[ActualState].pos = position;
    mMoveState[ActualState].vel = velocity;
    mEnergy = int32_t(energy < energy_bits_top ? energy : energy_bits_top);
    mCooldown = cooldown;
    // Period 0 makes the received time the whole period.
    mFireTimer.reset(fire, 0);
    if(slot < weapon_slots)
        mActiveWeapon = slot;
}

// After the owner's moves are replayed, the drawn ship snaps when close or far and glides
// otherwise: 0.3 units snaps, 10 glides, 250 snaps.
void Ship::controlMoveReplayComplete()
{
    MoveState& actual = mMoveState[ActualState];
    MoveState& render = mMoveState[RenderState];
    const float distance = (actual.pos - render.pos).len();
    if(distance <= snap_near || distance > snap_far)
    {
        render.pos = actual.pos;
        render.vel = actual.vel;
        mInterpolating = false;
    }
    else
        mInterpolating = true;
}

} // namespace orvane
