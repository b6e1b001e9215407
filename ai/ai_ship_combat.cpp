// The bot's combat: the lead-aim solution, firing at its target ship and at
// a task's attack point, the attack on a blocking force field, and dodging
// shots and swerving round team mates.
#include "ai/ai_ship.h"

#include "ai/ai_profile.h"
#include "ai/ai_services.h"
#include "ai/ai_ship_tasks.h"
#include "ai/ai_system.h"
#include "core/random_generator.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/grenade_projectile.h"
#include "game/projectile.h"
#include "game/weapons.h"
#include "sim_objects/force_field_projector.h"

#include <cmath>

namespace orvane
{

namespace
{

// Full skill fires from this far, with an error of error_factor units at
// that range for no skill.
constexpr float fire_range = 1400.0f;
constexpr float error_factor = 60.0f;
// Close in, with energy to spare, the bot takes its third weapon.
constexpr float close_range = 150.0f;
constexpr int32_t close_weapon_energy = 50000;
constexpr uint32_t close_weapon_slot = 2;
// The Triple is led only above this skill.
constexpr float triple_lead_skill = 0.6f;
// The trigger's draw spans (1 - aggression) x trigger_span.
constexpr float trigger_span = 20.0f;
// Beyond this skill the bot fires whatever the trigger draw.
constexpr float sure_shot_skill = 0.5f;
// A forced re-plan of the force-field attack beyond this distance from its
// attack point.
constexpr float attack_point_reach = 60.0f;
// Dodging: bots at least this aggressive, shots closer than dodge_range.
constexpr float dodge_aggression = 0.5f;
constexpr float dodge_range = 80.0f;
// Swerving round a team mate closer than swerve_range.
constexpr float swerve_range = 120.0f;
// The evasion is a little shorter than the distance it comes from.
constexpr float evasion_shrink = 1.01f;
// What stops a shot on its way to the target.
constexpr uint32_t shot_blockers = BarrierType | ForceFieldType | TestItemType;
// |A| below this share of the speeds squared leaves no usable quadratic.
constexpr float aim_epsilon = 1e-6f;

// A whole number lo..hi from the program's generator (journaled), so a
// replay repeats every decision.
uint32_t draw(uint32_t lo, uint32_t hi)
{
    random_generator* const random = gameServices().random;
    return random ? random->random_in_range(lo, hi) : lo;
}

// How far from where its shot bursts a weapon still does damage; 0 for a
// weapon whose shots do not burst.
float blastReach(uint32_t weapon)
{
    return weapon == WeaponBurst || weapon == WeaponMine ? GrenadeProjectile::outer_radius : 0.0f;
}

bool failAim(vec2& dir1, float& time1, vec2& dir2, float& time2)
{
    dir1 = dir2 = vec2();
    time1 = time2 = -1.0f;
    return false;
}

} // namespace

// The shot and the target meet at time t when |D + W t| = s t: a quadratic
// A t^2 + B t + C = 0 with A = |W|^2 - s^2, B = 2 D.W, C = |D|^2. The
// smaller positive root is taken; the shot's direction is where the target
// will be at t, seen from the shooter, less the shooter's own motion.
bool calculateAim(const vec2& targetPos, const vec2& targetVel, const vec2& shooterPos, const vec2& shooterVel,
                  float projectileSpeed, vec2& dir1, float& time1, vec2& dir2, float& time2)
{
    const vec2 d = targetPos - shooterPos;
    const vec2 w = targetVel - shooterVel;
    const float s = projectileSpeed;
    const float a = w.lenSquared() - s * s;
    const float b = 2.0f * d.dot(w);
    const float c = d.lenSquared();
    const float discriminant = b * b - 4.0f * a * c;
    const float scale = w.lenSquared() + s * s;
    if(!(s > 0) || !(std::fabs(a) > aim_epsilon * scale) || !(discriminant >= 0))
        return failAim(dir1, time1, dir2, time2);
    const float root = std::sqrt(discriminant);
    const float t1 = (-b + root) / (2.0f * a);
    const float t2 = (-b - root) / (2.0f * a);
    const float t = t2 > 0 ? t2 : t1;
    if(!(t > 0))
        return failAim(dir1, time1, dir2, time2);
    vec2 direction = d / (s * t) + w / s;
    if(!direction.isFinite() || direction.isZero())
        return failAim(dir1, time1, dir2, time2);
    direction.normalize();
    dir1 = dir2 = direction;
    time1 = time2 = t;
    return true;
}

void AIShip::aiUpdateShipAttack(Move& move)
{
    move.fire = false;
    Ship* const target = mTargetedShip.get_pointer();
    if(!target)
        return;
    const float aim = mProfile->mAimSkill;
    const vec2 position = getActualPos();
    const vec2 targetPos = target->getActualPos();
    vec2 aimPoint = targetPos;
    const vec2 toTarget = aimPoint - position;
    const float distanceSquared = toTarget.lenSquared();

    // The error grows with the square of the distance and falls to one side
    // four times in five.
    const float error = error_factor * (distanceSquared / (fire_range * fire_range)) * (1.0f - aim);
    vec2 offset(toTarget.y, -toTarget.x);
    if(!offset.isZero())
        offset.normalize(error);
    if(draw(0, 4) == 4)
        aimPoint += offset;
    else
        aimPoint -= offset;
    move.setAngle(aimPoint - position);

    float hitTime;
    vec2 normal;
    if(findObjectLOS(shot_blockers, ActualState, position, targetPos, hitTime, normal))
        return;
    const float range = fire_range * aim;
    if(distanceSquared > range * range)
        return;
    const float distance = std::sqrt(distanceSquared);
    // The close weapon only where its burst, if it has one, stays clear of
    // the bot both at the target's distance and at the distance the bot
    // closes to.
    const bool closeIn = getEnergy() > close_weapon_energy && distanceSquared < close_range * close_range;
    const float closeReach = blastReach(getWeapon(close_weapon_slot));
    const bool closeIsSafe = closeReach < distance && closeReach < AIAttackShipTask::hold_distance;
    const uint32_t slot = closeIn && closeIsSafe ? close_weapon_slot : 0;
    if(getActiveWeaponSlot() != slot)
        selectWeapon(slot);

    const uint32_t weapon = getActiveWeapon();
    // A grenade goes only from outside its own burst.
    if(blastReach(weapon) >= distance)
        return;
    vec2 direction = aimPoint - position;
    if(weapon == WeaponPhaser || (weapon == WeaponTriple && aim > triple_lead_skill))
    {
        vec2 other;
        float time, otherTime;
        if(!calculateAim(aimPoint, target->getActualVel(), position, getActualVel() * 0.5f,
                         float(gWeapons()[weapon].projVelocity), direction, time, other, otherTime))
            return;
    }
    else
        direction.normalize();
    move.setAngle(direction);

    const uint32_t n = uint32_t((1.0f - mProfile->mAggression) * trigger_span);
    const uint32_t r = draw(0, n);
    move.fire = distanceSquared < close_range * close_range || r == n || aim > sure_shot_skill;
}

bool AIShip::aiUpdateTargetAttack(Move& move)
{
    if(!mAttackPointActive)
        return false;
    vec2 direction = mAttackPoint - getActualPos();
    direction.normalize();
    move.setAngle(direction);
    move.fire = true;
    return true;
}

bool AIShip::aiAttackForceField(Move& move)
{
    const vec2 position = getActualPos();
    float hitTime;
    vec2 normal;
    GameObject* const hit = findObjectLOS(EngineeredType, ActualState, position, mForceFieldTarget, hitTime, normal);
    ForceFieldProjector* const projector = dynamic_cast<ForceFieldProjector*>(hit);
    if(!projector || !projector->projectingField())
    {
        mPath.resetPathInfo();
        mAttackingForceField = false;
        return false;
    }
    bool moving = false;
    vec2 attackPoint;
    if(projector->getAttackPoint(position, attackPoint))
    {
        if(!mPath.working() || (attackPoint - position).lenSquared() > attack_point_reach * attack_point_reach)
            mPath.setPathGoal(attackPoint, position, true, false);
        moving = mPath.step(position, mGoal, getLastTeleportTime(), false);
    }
    vec2 direction = mForceFieldTarget - position;
    direction.normalize();
    move.setAngle(direction);
    if(getActiveWeaponSlot() != 0)
        selectWeapon(0);
    move.fire = true;
    return moving;
}

// ---- Evasion ------------------------------------------------------------------------------

bool AIShip::avoidProjectileThreat(vec2& out)
{
    AISystem* const system = aiSystem();
    if(mProfile->mAggression < dodge_aggression || !system)
        return false;
    const array<Projectile*>& threats = system->getFrameData().mThreatProjectiles;
    if(threats.is_empty())
        return false;
    const vec2 position = getActualPos();
    const vec2 shotPos = threats[0]->getActualPos();
    const vec2 d = shotPos - position;
    if(d.lenSquared() >= dodge_range * dodge_range)
        return false;
    float hitTime;
    vec2 normal;
    if(findObjectLOS(BarrierType, ActualState, shotPos, position, hitTime, normal))
        return false;
    out += vec2(-d.y / evasion_shrink, d.x / evasion_shrink);
    return true;
}

bool AIShip::avoidOtherPlayers(vec2& out)
{
    AISystem* const system = aiSystem();
    if(!system)
        return false;
    const array<Ship*>& mates = system->getFrameData().mFriendlyShips;
    if(mates.is_empty())
        return false;
    const vec2 position = getActualPos();
    const vec2 d = mates[0]->getActualPos() - position;
    if(d.lenSquared() >= swerve_range * swerve_range)
        return false;
    vec2 ahead = getActualVel();
    ahead.normalize(swerve_range);
    float hitTime;
    vec2 normal;
    disableCollision();
    GameObject* const hit = findObjectLOS(ShipType, ActualState, position, position + ahead, hitTime, normal);
    enableCollision();
    if(!hit)
        return false;
    vec2 sideways(d.y / evasion_shrink, -d.x / evasion_shrink);
    // A mate right on top of the bot (two ships put on one point) would give
    // a sideways push too short to thrust, and the two would stay there for
    // good; the swerve keeps its full thrust, sideways to the bot's own
    // heading when the two share one point exactly.
    if(sideways.lenSquared() < 1)
    {
        if(sideways.lenSquared() == 0)
            sideways = vec2(ahead.y, -ahead.x);
        sideways.normalize();
    }
    out += sideways;
    return true;
}

} // namespace orvane
