/*
 * A shot moves each idle in one straight step, searching the line from its position to the step's
 * end for the first object that accepts the hit. A ship with an active shield reflects it, and so
 * does a wall for a bouncing shot; anything else takes damage on the server and ends the shot,
 * with sparks and sound on clients. The server counts the lifetime down and marks the shot dead,
 * sending that through ProjectileEndState. Clients restart flight from the sent position and
 * velocity, and explode when the sent collided flag turns true. _net_pos and _net_velocity copy
 * the flight state every idle.
 */
#include "game/projectile.h"

#include "game/net_field.h"

#include "core/type_database.h"
#include "game/game.h"
#include "game/game_effects.h"
#include "game/game_sound.h"
#include "game/move_object.h"
#include "game/object_drawing.h"
#include "game/ship.h"
#include "replicator/replicant_connection.h"

namespace orvane
{

namespace
{
// What a shot can hit: walls, moving objects, engineered objects, force
// fields.
constexpr uint32_t shot_hit_types = BarrierType | MoveableType | EngineeredType | ForceFieldType;
// Clients start a received shot this far (seconds) behind the position sent.
constexpr float client_start_lag = 0.02f;
// Size of the sparks of a hit.
constexpr float impact_size = 0.3f;
} // namespace

Projectile::Projectile(uint32_t type, const vec2& position, const vec2& velocity, uint32_t lifetime,
                       GameObject* shooter)
    : mPos(position), mVelocity(velocity), _net_pos(position), _net_velocity(velocity), mTimeRemaining(lifetime),
      mType(type), mShooter(shooter)
{
    // The whole mask is assigned, not added to a base mask.
    mObjectTypeMask = ProjectileType;
    set_replicable();
    // Without a shooter the owner and team stay at their defaults.
    if(shooter)
    {
        setOwner(shooter->getOwner());
        mTeam = shooter->getTeam();
    }
    setPointExtent();
}

void Projectile::register_class(type_database& db)
{
    db.begin_class("Projectile", get_global_type_record<Projectile>(), get_global_type_record<GameObject>(), true);
    db.add_public_slot("_net_pos", ORVANE_NET_FIELD(Projectile, _net_pos), ProjectileInitialState);
    db.add_public_slot("_net_velocity", ORVANE_NET_FIELD(Projectile, _net_velocity), ProjectileInitialState);
    db.add_public_slot("mType", ORVANE_NET_FIELD(Projectile, mType), ProjectileInitialState);
    db.add_public_slot("mShooter", ORVANE_NET_FIELD(Projectile, mShooter), ProjectileShooterState);
    db.add_public_slot("collided", ORVANE_NET_FIELD(Projectile, collided), ProjectileEndState);
    db.add_public_slot("alive", ORVANE_NET_FIELD(Projectile, alive), ProjectileEndState);
    db.end_class();
}

void Projectile::setPointExtent()
{
    // A zero-size extent at the shot's point.
    setExtent(Rect(mPos, mPos));
}

void Projectile::idle(IdleCallPath path)
{
    const uint32_t dt = mCurrentMove.time;
    // A shot that has hit or died stops moving, but its net fields and extent still refresh.
    if(!collided && alive)
        fly(dt * 0.001f);
    _net_pos = mPos;
    _net_velocity = mVelocity;
    setPointExtent();
    // Clients never count the life down: the server ends every shot.
    if(path == ServerIdleMainLoop && alive)
        countDownLife(dt);
}

void Projectile::fly(float seconds)
{
    const vec2 end = mPos + mVelocity * seconds;
    float fraction;
    vec2 normal;
    GameObject* const hit = findHit(end, fraction, normal);
    if(!hit)
    {
        mPos = end;
        return;
    }
    // For example, a step from (0, 0) to (10, 0) with fraction 0.3 hits at (3, 0).
    const vec2 point = mPos + (end - mPos) * fraction;
    if(!bouncesOff(hit))
    {
        handleCollision(hit, point);
        return;
    }
    // The rest of the step's travel is dropped.
    mVelocity -= normal * (2 * normal.dot(mVelocity));
    // Velocity was reflected above: (10, -5) off normal (0, 1) becomes (10, 5). The shot is set
    // off the surface by the normal so the next step starts clear of it.
    mPos = point + normal;
    // Only clients play the bounce sound.
    if(is_replicant())
        playGameSound(SFXBounceShield, point, vec2(), 1.0f);
}

GameObject* Projectile::findHit(const vec2& end, float& fraction, vec2& normal)
{
    // Objects whose collision this search turned off; never nested, since no
    // hook a search calls flies another shot.
    static array<GameObject*> disableVector;
    disableVector.clear();
    GameObject* const shooter = mShooter;
    // Within shooter_immunity_ms of creation the shooter is taken out of the search, so the shot
    // cannot hit whoever fired it.
    if(shooter && mGame && mGame->getCurrentTime() - mCreationTime < shooter_immunity_ms)
    {
        shooter->disableCollision();
        disableVector.push_back(shooter);
    }
    GameObject* hit;
    for(;;)
    {
        hit = findObjectLOS(shot_hit_types, MoveObject::RenderState, mPos, end, fraction, normal);
        // An object whose collide refuses the shot is switched off and the search runs again,
        // until one accepts or the line is clear. Every object switched off is switched back on
        // below.
        if(!hit || hit->collide(this))
            break;
        hit->disableCollision();
        disableVector.push_back(hit);
    }
    for(GameObject* object : disableVector)
        object->enableCollision();
    disableVector.clear();
    return hit;
}

bool Projectile::bouncesOff(GameObject* hit)
{
    const uint32_t mask = hit->getObjectTypeMask();
    // Only bouncing shots reflect off walls; any shot reflects off a shielded ship.
    if(mType == ProjectileBounce && (mask & BarrierType))
        return true;
    if(!(mask & ShipType))
        return false;
    Ship* const ship = dynamic_cast<Ship*>(hit);
    return ship && ship->isShieldActive();
}

void Projectile::countDownLife(uint32_t dt)
{
    // For example, with 40 ms remaining, a 50 ms tick deletes the shot after end_delay_ms, marks
    // it dead and sends the end, while a 30 ms tick leaves 10 ms.
    if(dt >= mTimeRemaining)
    {
        deleteObject(end_delay_ms);
        mTimeRemaining = 0;
        alive = false;
        set_dirty_state(ProjectileEndState);
        return;
    }
    mTimeRemaining -= dt;
}

void Projectile::handleCollision(GameObject* hit, const vec2& point)
{
    collided = true;
    // Only the server applies damage; clients only show the hit.
    if(!is_replicant())
    {
        DamageInfo damage;
        damage.collisionPoint = point;
        damage.impulseVector = mVelocity;
        damage.damageAmount = gProjInfo()[mType].damageAmount;
        damage.damageType = 0;
        damage.damagingObject = this;
        hit->damageObject(&damage);
    }
    // The next server tick ends the shot and tells the clients.
    mTimeRemaining = 0;
    explode(hit, point);
}

void Projectile::explode(GameObject* hit, const vec2& point)
{
    // On the server this returns at once; sparks and sound are client only.
    if(!is_replicant())
        return;
    const ProjectileInfo& info = gProjInfo()[mType];
    if(GameEffects* const effects = gameEffects())
        effects->emitExplosion(point, impact_size, info.sparkColors, 4);
    Ship* const ship = hit ? dynamic_cast<Ship*>(hit) : nullptr;
    // Hitting a shielded ship plays the shield sound instead of the projectile's impact sound.
    const uint32_t sound = ship && ship->isShieldActive() ? uint32_t(SFXBounceShield) : info.impactSound;
    playGameSound(sound, point, mVelocity, 1.0f);
}

void Projectile::render()
{
    if(collided || !alive)
        return;
    // Without a game the age is 0.
    const uint32_t now = mGame ? mGame->getCurrentTime() : mCreationTime;
    renderProjectile(mPos, mVelocity, mType, now - mCreationTime);
}

void Projectile::on_replicant_pre_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_pre_update(connection, mask);
    mPrevCollided = collided;
}

void Projectile::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_update(connection, mask);
    // The motion is taken only when the initial state arrives and acceptReplicatedMotion agrees.
    // The shot starts client_start_lag seconds back, so velocity (500, 0) places it 10 units
    // behind the sent point.
    if(mask.test_index(ProjectileInitialState) && acceptReplicatedMotion(_net_pos, _net_velocity))
    {
        mVelocity = _net_velocity;
        mPos = vec2(_net_pos) - mVelocity * client_start_lag;
        setPointExtent();
        playGameSound(gProjInfo()[mType].projectileSound, mPos, mVelocity, 1.0f);
    }
    // The server saw a hit this client did not fly into.
    if(collided && !mPrevCollided)
        explode(nullptr, mPos);
}

} // namespace orvane
