/*
 * A thrown grenade that slows under drag and bursts when its speed falls below burst_speed, when
 * its fuse runs out, or when impulse damage reaches it. Only the server decides the burst: it sets
 * exploded, marks GrenadeExplodedState, schedules removal and deals radius damage. Replicants
 * apply the same drag and play the ripple and sound once the exploded state arrives. Other damage
 * pushes the grenade rather than hurting it.
 */
#include "game/grenade_projectile.h"

#include "game/net_field.h"

#include "core/type_database.h"
#include "game/game_effects.h"
#include "game/game_sound.h"
#include "game/object_drawing.h"
#include "game/weapons.h"

namespace orvane
{

namespace
{
constexpr float ripple_size = 0.75f;
} // namespace

GrenadeProjectile::GrenadeProjectile(const vec2& position, const vec2& velocity, uint32_t fuse,
                                     GameObject* thrower)
    : Item(position, true, grenade_radius, 1.0f), mTimeRemaining(fuse)
{
    mObjectTypeMask = ProjectileType | MoveableType;
    set_replicable();
    mMoveState[ActualState].vel = velocity;
    refreshNetState();
    set_dirty_state(ItemPositionState);
    updateExtent();
    if(thrower)
    {
        // Owner and team come from the thrower; without one the item's defaults stay.
        setOwner(thrower->getOwner());
        mTeam = thrower->getTeam();
    }
}

void GrenadeProjectile::register_class(type_database& db)
{
    db.begin_class("GrenadeProjectile", get_global_type_record<GrenadeProjectile>(), get_global_type_record<Item>(),
                   true);
    db.add_public_slot("exploded", ORVANE_NET_FIELD(GrenadeProjectile, exploded), GrenadeExplodedState);
    db.end_class();
}

void GrenadeProjectile::idle(IdleCallPath path)
{
    Item::idle(path);
    const uint32_t dt = mCurrentMove.time;
    MoveState& actual = mMoveState[ActualState];
    // Drag removes dt/1000 of the velocity each tick, on replicants too: a 50 ms tick leaves 95
    // percent.
    actual.vel -= actual.vel * (dt / 1000.0f);
    if(is_replicant())
        return;
    if(!exploded && actual.vel.len() < burst_speed)
        explode(actual.pos);
    if(exploded)
        return;
    // Compared before subtracting so the unsigned count never wraps: 30 ms left and a 32 ms tick
    // bursts.
    if(dt >= mTimeRemaining)
        explode(actual.pos);
    else
        mTimeRemaining -= dt;
}

void GrenadeProjectile::explode(const vec2& position)
{
    if(exploded)
        return;
    // Collision goes off on replicants as well; only the server marks, removes and deals damage.
    disableCollision();
    if(is_replicant())
        return;
    set_dirty_state(GrenadeExplodedState);
    deleteObject(freed_after_ms);
    // Set before the damage goes out: a chain of bursts that reaches this
    // grenade again stops here.
    exploded = true;
    DamageInfo burst;
    burst.collisionPoint = position;
    burst.impulseVector = vec2();
    burst.damageAmount = burst_damage;
    burst.damageType = DamageInfo::ImpulseDamage;
    burst.damagingObject = this;
    radiusDamage(position, inner_radius, outer_radius, burst_types, burst, burst_force);
}

void GrenadeProjectile::damageObject(DamageInfo* damage)
{
    MoveState& actual = mMoveState[ActualState];
    // Impulse damage, such as another grenade's burst, sets this one off.
    if(damage->damageType == DamageInfo::ImpulseDamage)
    {
        explode(actual.pos);
        return;
    }
    vec2 n = actual.pos - damage->collisionPoint;
    n.normalize();
    const vec2 relative = damage->impulseVector - actual.vel;
    // Only the part along the line from the hit point counts, scaled by shot_push_share: at rest
    // and hit from the left by impulse (10, 0), the velocity gains (10 × shot_push_share, 0).
    actual.vel += n * (relative.dot(n) * shot_push_share);
    refreshNetState();
    set_dirty_state(ItemPositionState);
}

void GrenadeProjectile::renderItem(const vec2& position)
{
    if(!exploded)
        renderGrenade(position);
}

void GrenadeProjectile::showBurst()
{
    const vec2 position = mMoveState[ActualState].pos;
    if(GameEffects* const effects = gameEffects())
        effects->emitRippleExplosion(position, ripple_size, gProjInfo()[ProjectileBounce].sparkColors, 4, false);
    playGameSound(SFXMineExplode, position, vec2(), 1.0f);
}

void GrenadeProjectile::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    Item::on_replicant_update(connection, mask);
    // The burst shows only when the exploded bit arrives set; the throw sound plays with the
    // initial state.
    if(mask.test_index(GrenadeExplodedState) && exploded)
        showBurst();
    if(mask.test_index(InitialState))
        playGameSound(SFXGrenade, mMoveState[ActualState].pos, mMoveState[ActualState].vel, 1.0f);
}

} // namespace orvane
