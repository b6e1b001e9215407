/*
 * Runs a wall-mounted gun. On each server tick, idle counts down the reload, then findTarget,
 * aimAt and lineOfFireIsClear pick the nearest enemy that a led shot can reach. turnAndFire then
 * steps the barrel toward it and fires once the barrel is on target. mCurrentAngle is the shared
 * state: it is set from the anchor normal, stepped on the server, marked dirty for replication,
 * and restored on a client when the replicated motion is refused. render compares each draw's
 * enabled state with the last one to set off the sparks.
 */
#include "sim_objects/turret.h"

#include "game/net_field.h"

#include "core/type_database.h"
#include "game/collision_geometry.h"
#include "game/game.h"
#include "game/game_effects.h"
#include "game/game_type.h"
#include "game/grid_database.h"
#include "game/ship.h"
#include "game/weapons.h"
#include "sim_objects/map_object_drawing.h"

#include <cmath>

namespace orvane
{

namespace
{

// Used to wrap the turning difference into -pi..pi.
constexpr float two_pi = 6.2831855f;
// Handed to the drawing, which does not use it.
constexpr float muzzle_drawing_offset = 15;
// What stops a turret's shot at a friend: ships, walls, engineered objects.
constexpr uint32_t friendly_check_types = ShipType | BarrierType | EngineeredType;

// A cloaked ship shows only while it carries something; a wreck never.
bool isVisibleTarget(GameObject* object)
{
    // Anything that is not a ship counts as visible.
    if(!(object->getObjectTypeMask() & ShipType))
        return true;
    Ship* const ship = dynamic_cast<Ship*>(object);
    // An object flagged as a ship that is not a Ship class is treated as visible.
    if(!ship)
        return true;
    // A cloaked ship still shows while items are mounted. A destroyed ship never shows.
    return (!ship->isCloakActive() || ship->areItemsMounted()) && !ship->isDestroyed();
}

} // namespace

Turret::Turret()
{
    mObjectTypeMask |= TurretType;
    set_replicable();
}

void Turret::register_class(type_database& db)
{
    db.begin_class("Turret", get_global_type_record<Turret>(), get_global_type_record<EngineeredObject>(), true);
    db.add_public_slot("mCurrentAngle", ORVANE_NET_FIELD(Turret, mCurrentAngle), AngleState);
    db.end_class();
}

void Turret::onAddedToGame(Game* game)
{
    mCurrentAngle = mAtan(mAnchorNormal.y, mAnchorNormal.x);
}

void Turret::processArguments(int32_t argc, const char** argv)
{
    EngineeredObject::processArguments(argc, argv);
    // This runs after the base class has read the anchor, because the base sets mAnchorNormal.
    mCurrentAngle = mAtan(mAnchorNormal.y, mAnchorNormal.x);
}

bool Turret::getCollisionPoly(array<vec2>& polygon)
{
    const vec2& n = mAnchorNormal;
    // a is the normal turned a quarter turn, so it runs along the wall. The corners are ±25 along
    // it at the wall and ±10 at 45 units out.
    const vec2 a(n.y, -n.x);
    polygon.push_back(mAnchorPoint + a * 25);
    polygon.push_back(mAnchorPoint + a * 10 + n * 45);
    polygon.push_back(mAnchorPoint - a * 10 + n * 45);
    polygon.push_back(mAnchorPoint - a * 25);
    return true;
}

// ---- Targeting and firing (server) -------------------------------------------------------

void Turret::idle(IdleCallPath path)
{
    // Clients and disabled turrets neither count down the reload nor aim.
    if(path != ServerIdleMainLoop || !isEnabled())
        return;
    const uint32_t dt = mCurrentMove.time;
    // The reload is updated before targeting, so a reload that runs out this tick can fire at
    // once.
    mFireTimer.update(dt);
    const vec2 muzzle = getMuzzle();
    vec2 aim;
    if(findTarget(muzzle, aim))
        turnAndFire(muzzle, aim, dt);
}

bool Turret::findTarget(const vec2& muzzle, vec2& aim)
{
    const vec2& n = mAnchorNormal;
    const vec2 a(n.y, -n.x);
    // The box reaches 800 each way along the wall and 800 out from the muzzle. It reaches nothing
    // behind the muzzle.
    Rect area(muzzle, muzzle + a * search_reach);
    area.unionPoint(muzzle - a * search_reach);
    area.unionPoint(muzzle + n * search_reach);
    GridDatabase::ScratchList found(mGame->getGridDatabase());
    findObjects(TurretTargetType, found.objects(), area);

    // The comparison uses the length of the aim vector, which is the distance to the lead point,
    // not to where the target stands now. Candidates at 10000 or more are dropped.
    float best_distance = 10000;
    bool any = false;
    for(GameObject* object : found.objects())
    {
        vec2 candidate;
        if(!aimAt(object, muzzle, candidate))
            continue;
        // Ties keep the earlier object.
        if(candidate.len() < best_distance)
        {
            best_distance = candidate.len();
            aim = candidate;
            any = true;
        }
    }
    return any;
}

// Leads the target: the shot, at the weapon's speed, meets it on its present
// course within the weapon's lifetime.
bool Turret::aimAt(GameObject* target, const vec2& muzzle, vec2& aim)
{
    if(!isVisibleTarget(target) || target->getTeam() == getTeam())
        return false;
    const ShipWeaponInfo& weapon = gWeapons()[WeaponTurret];
    const float speed = float(weapon.projVelocity);
    // projLiveTime is converted from milliseconds to seconds, to match the root's time.
    const float lifetime = float(weapon.projLiveTime) * 0.001f;
    const vec2 v = target->getActualVel();
    const vec2 d = target->getRenderPos() - muzzle;
    float t;
    // Solves |d + v t| = speed × t, which gives (v·v − s²)t² + 2(v·d)t + d·d = 0. For example, a
    // still target 1000 away with shot speed 500 gives −250000 t² + 1000000 = 0, so t = 2 s. If
    // the lifetime is shorter than that, the target is refused.
    if(!FindLowestRootInInterval(v.dot(v) - speed * speed, 2 * v.dot(d), d.dot(d), lifetime, t))
        return false;
    aim = target->getRenderPos() + v * t - muzzle;
    vec2 direction = aim;
    direction.normalize();
    // The negated comparison also refuses a NaN dot product. A limit of -0.1 lets the aim lean
    // slightly behind the wall plane.
    if(!(direction.dot(mAnchorNormal) > min_aim_dot))
        return false;
    return lineOfFireIsClear(target, muzzle, direction);
}

bool Turret::lineOfFireIsClear(GameObject* target, const vec2& muzzle, const vec2& direction)
{
    float t;
    vec2 normal;
    // The wall check runs to the target's actual position, not to the lead point.
    if(findObjectLOS(BarrierType, 0, muzzle, target->getActualPos(), t, normal))
        return false;
    // Collision is switched off around the ray so the turret's own body is not reported as the
    // first object.
    disableCollision();
    GameObject* const first = findObjectLOS(friendly_check_types, 0, muzzle,
                                            muzzle + direction * friendly_check_reach, t, normal);
    enableCollision();
    // A clear ray, or an enemy first in line, both count as a clear line of fire.
    return !first || first->getTeam() != getTeam();
}

void Turret::turnAndFire(const vec2& muzzle, const vec2& aim, uint32_t dt)
{
    const float desired = mAtan(aim.y, aim.x);
    float difference = desired - mCurrentAngle;
    // For example, current 3.0 and desired -3.0 give a difference of -6.0, which becomes +0.283,
    // so the barrel turns the short way across ±pi.
    if(difference > float_pi)
        difference -= two_pi;
    if(difference < -float_pi)
        difference += two_pi;
    // At 4 radians per second, a 32 ms tick turns at most 0.128 radians.
    const float max_turn = float(dt) * turn_rate * 0.001f;
    // The angle is marked for replication whenever the barrel will move, including the capped
    // steps that return early.
    if(difference != 0)
        set_dirty_state(AngleState);
    // A capped step returns without firing, so a shot leaves only in the tick the barrel lands on
    // the aim.
    if(difference > max_turn)
    {
        mCurrentAngle += max_turn;
        return;
    }
    if(difference < -max_turn)
    {
        mCurrentAngle -= max_turn;
        return;
    }
    mCurrentAngle = desired;
    // A nonzero timer means the turret is still reloading.
    if(mFireTimer.getCurrent() != 0)
        return;
    vec2 direction = aim;
    direction.normalize();
    // The projectile inherits no velocity (vec2()) and starts shot_offset along the aim from the
    // muzzle.
    createWeaponProjectiles(WeaponTurret, direction, muzzle, vec2(), shot_offset, this);
    mFireTimer.reset(reload_ms);
}

// ---- Client -------------------------------------------------------------------------------

void Turret::on_replicant_pre_update(replicant_connection* connection, bit_set mask)
{
    EngineeredObject::on_replicant_pre_update(connection, mask);
    // The angle is saved before the update so a refused update can restore it.
    mPrevAngle = mCurrentAngle;
}

void Turret::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    EngineeredObject::on_replicant_update(connection, mask);
    // The angle travels as the x of a position so it can go through the shared motion check. If
    // the check refuses it, the old angle comes back.
    if(!acceptReplicatedMotion(vec2(mCurrentAngle, 0), vec2()))
        mCurrentAngle = mPrevAngle;
}

void Turret::render()
{
    const bool enabled = isEnabled();
    // White for a neutral turret, or while the client has no game type yet.
    const Color colour = getTeam() != -1 && mGame && mGame->getGameType()
                             ? mGame->getGameType()->getTeamColor(getTeam())
                             : Color(1, 1, 1);
    renderTurret(colour, mAnchorPoint, mAnchorNormal, enabled, float(mHealth), mCurrentAngle, muzzle_drawing_offset,
                 1);
    // Sparks come only when one draw saw the turret enabled and the next sees it disabled.
    // mDrawnEnabled starts false.
    if(mDrawnEnabled && !enabled)
        explode();
    mDrawnEnabled = enabled;
}

void Turret::explode()
{
    GameEffects* const effects = gameEffects();
    // Without an effects service nothing is emitted.
    if(!effects)
        return;
    struct Burst
    {
        Color color;
        float size;
    };
    static const Burst bursts[] = {
        {Color(1, 1, 0), 0.25f},
        {Color(1, 0.5f, 0), 0.35f},
        {Color(1, 0, 0), 0.4f},
        {Color(1, 1, 1), 0.3f},
    };
    // Four bursts are emitted at the anchor along the normal, with sizes from 0.25 to 0.4.
    for(const Burst& burst : bursts)
        effects->emitExplosion(this, mAnchorPoint, mAnchorNormal, burst.size, &burst.color, 1);
}

} // namespace orvane
