/*
 * Engineered objects are placed from a level line, anchored to the nearest wall and given health
 * that repairs raise and damage lowers. placeFromLine reads team and point, then anchorToWall
 * casts rays to find the wall; any refusal removes the object with a logged reason. damageObject
 * keeps health within 0..1, and crossing enabled_health in either direction switches team and
 * calls onEnabled or onDisabled. At zero health an object holding a resource item is destroyed and
 * the item is dropped in front of its anchor. On a client, on_replicant_pre_update saves the
 * anchor and destroyed flag so that on_replicant_update can restore a rejected anchor and explode
 * only on a fresh destruction.
 */
#include "sim_objects/engineered_object.h"

#include "game/net_field.h"

#include "core/log.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/game_effects.h"
#include "game/game_services.h"
#include "game/game_sound.h"
#include "game/item.h"
#include "sim_objects/level_words.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

namespace
{

// The 16 anchor rays: from angle 0 in steps of pi / 8 while below 2 pi, in
// single precision as the rays have always been cast.
constexpr float anchor_ray_step = 0.39269909262657166f;
constexpr float anchor_ray_end = 6.2831855f;

// Passed whole to emitExplosion with the count 12, so the array length and that count must change
// together.
const Color explosion_colors[12] = {
    Color(1, 0, 0),    Color(0.9f, 0.5f, 0), Color(1, 1, 1), Color(1, 1, 0),
    Color(1, 0, 0),    Color(0.8f, 1, 0),    Color(1, 0.5f, 0), Color(1, 1, 1),
    Color(1, 0, 0),    Color(0.9f, 0.5f, 0), Color(1, 1, 1), Color(1, 1, 0),
};

} // namespace

EngineeredObject::EngineeredObject(int32_t team, const vec2& anchorPoint, const vec2& anchorNormal)
    : mAnchorPoint(anchorPoint), mAnchorNormal(anchorNormal), mHomeTeam(team)
{
    mTeam = team;
    mObjectTypeMask = EngineeredType | CommandMapVisType;
}

void EngineeredObject::register_class(type_database& db)
{
    db.begin_class("EngineeredObject", get_global_type_record<EngineeredObject>(),
                   get_global_type_record<GameObject>(), false);
    // Each field joins a state group; set_dirty_state on that group sends it. mIsDestroyed shares
    // HealthState with mHealth, so one update carries both.
    db.add_public_slot("mAnchorPoint", ORVANE_NET_FIELD(EngineeredObject, mAnchorPoint), AnchorState);
    db.add_public_slot("mAnchorNormal", ORVANE_NET_FIELD(EngineeredObject, mAnchorNormal), AnchorState);
    db.add_public_slot("mTeam", ORVANE_NET_FIELD(EngineeredObject, mTeam), TeamState);
    db.add_public_slot("mHealth", ORVANE_NET_FIELD(EngineeredObject, mHealth), HealthState);
    db.add_public_slot("mIsDestroyed", ORVANE_NET_FIELD(EngineeredObject, mIsDestroyed), HealthState);
    db.end_class();
}

// ---- Level line ------------------------------------------------------------------------

void EngineeredObject::processArguments(int32_t argc, const char** argv)
{
    // A non-null reason means the line was refused, and the object is then logged and removed.
    if(const char* const reason = placeFromLine(argc, argv))
        removeUnplaced(LevelLineText(this, argc, argv).c_str(), reason);
}

const char* EngineeredObject::placeFromLine(int32_t argc, const char** argv)
{
    int32_t team = -1;
    vec2 position;
    if(argc != 3)
        return "the line needs exactly three words after the name: team x y";
    if(!readLevelTeam(argv[0], team))
        return "the team lies outside -1..15";
    // Team and health are written only after these checks, but before anchoring; a failed anchor
    // leaves them changed, which is harmless because the object is removed.
    if(!readLevelPoint(argv[1], argv[2], mGame, position))
        return "a coordinate is not a finite number";
    mTeam = team;
    mHomeTeam = team;
    // A neutral object waits for a repairer.
    if(team == -1)
        mHealth = 0.0f;
    // Anchoring comes before onEnabled, so enabling sees the final anchor and extent.
    if(!anchorToWall(position))
        return "no wall lies within 100 units to stand on";
    // A neutral line set health to 0 above and so starts disabled; any other team starts enabled
    // with the health it already has.
    if(float(mHealth) != 0)
        onEnabled();
    return nullptr;
}

bool EngineeredObject::anchorToWall(const vec2& position)
{
    // t is a fraction of the ray, so any hit within anchor_reach has t <= 1 and beats this start.
    // If best is still above 1 afterwards, no ray hit a wall.
    float best = 1000;
    vec2 hit_point;
    vec2 hit_normal;
    for(float angle = 0; angle < anchor_ray_end; angle += anchor_ray_step)
    {
        const vec2 ray = vec2(mCos(angle), mSin(angle)) * anchor_reach;
        float t;
        vec2 normal;
        if(findObjectLOS(BarrierType, 0, position, position + ray, t, normal) && t < best)
        {
            hit_point = position + ray * t;
            hit_normal = normal;
            best = t;
        }
    }
    if(best > 1)
        return false;
    // The anchor sits one normal's length off the wall, on the side the ray came from.
    mAnchorPoint = hit_point + hit_normal;
    mAnchorNormal = hit_normal;
    computeExtent();
    return true;
}

void EngineeredObject::removeUnplaced(const char* line, const char* reason)
{
    ORVANE_LOG("orvane_game", "%s: %s; the object is removed", line, reason);
    // The object is taken out of the database and collision first, then deleted with no delay.
    removeFromDatabase();
    disableCollision();
    deleteObject(0);
}

void EngineeredObject::computeExtent()
{
    array<vec2> polygon;
    // An object with no polygon, or an empty one, keeps its previous extent.
    if(!getCollisionPoly(polygon) || polygon.is_empty())
        return;
    Rect extent(polygon[0], polygon[0]);
    for(const vec2& point : polygon)
        extent.unionPoint(point);
    setExtent(extent);
}

// ---- Health ---------------------------------------------------------------------------------

void EngineeredObject::damageObject(DamageInfo* damage)
{
    const float old = mHealth;
    const float amount = damage->damageAmount;
    // Kept within 0..1: several repairs in one tick, or one long move, would
    // otherwise carry the health past what the 6-bit field can send.
    const float health = clamp(amount > 0 ? old - damage_scale * amount : old - amount, 0.0f, 1.0f);
    // An unchanged value, such as a hit at 0, marks nothing dirty and fires no events.
    if(health == old)
        return;
    mHealth = health;
    set_dirty_state(HealthState);
    if(old >= enabled_health && health < enabled_health)
    {
        // Falling below enabled_health returns a captured object to its home team, so a neutral
        // one goes back to -1.
        if(mTeam != mHomeTeam)
        {
            mTeam = mHomeTeam;
            set_dirty_state(TeamState);
        }
        onDisabled();
    }
    else if(old < enabled_health && health >= enabled_health)
    {
        // Only a neutral object changes side when it is repaired up, taking the repairer's team; a
        // repair with no damaging object leaves it neutral.
        if(mTeam == -1 && damage->damagingObject)
        {
            mTeam = damage->damagingObject->getTeam();
            set_dirty_state(TeamState);
        }
        onEnabled();
    }
    // destroy reads mResourceItem, so it is reached only when an item is held.
    if(health == 0 && mResourceItem)
        destroy();
}

void EngineeredObject::destroy()
{
    mIsDestroyed = true;
    onDestroyed();
    Item* const item = mResourceItem;
    item->addToDatabase();
    // The item is pushed out by its radius along the normal, so it rests clear of the wall.
    item->setActualPos(mAnchorPoint + mAnchorNormal * item->getRadius());
    deleteObject(destroyed_delete_ms);
}

// ---- Attack points --------------------------------------------------------------------------

void EngineeredObject::addBotAttackPoint(const vec2& point)
{
    mAttackPoints.push_back(point);
}

bool EngineeredObject::getAttackPoint(const vec2& from, vec2& out)
{
    if(mAttackPoints.is_empty())
        return false;
    // The sort is done in place, so the stored list stays ordered by nearness to the last caller's
    // position.
    std::sort(mAttackPoints.begin(), mAttackPoints.end(), [&from](const vec2& a, const vec2& b) {
        return (a - from).lenSquared() < (b - from).lenSquared();
    });
    out = mAttackPoints[0];
    return true;
}

// ---- Client ---------------------------------------------------------------------------------

void EngineeredObject::on_replicant_pre_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_pre_update(connection, mask);
    // These values are saved before the update writes the new ones; on_replicant_update compares
    // against them.
    mPrevIsDestroyed = mIsDestroyed;
    mPrevAnchorPoint = mAnchorPoint;
    mPrevAnchorNormal = mAnchorNormal;
}

void EngineeredObject::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_update(connection, mask);
    const bool first = mask.test_index(AnchorState);
    if(first)
    {
        // A rejected anchor goes back to its previous values before the extent is rebuilt.
        if(!acceptReplicatedMotion(mAnchorPoint, mAnchorNormal))
        {
            mAnchorPoint = mPrevAnchorPoint;
            mAnchorNormal = mPrevAnchorNormal;
        }
        computeExtent();
    }
    // Not on the first update: an object that arrives destroyed does not
    // explode in front of the new client.
    if(mask.test_index(HealthState) && mIsDestroyed && !mPrevIsDestroyed && !first)
        explode();
}

void EngineeredObject::explode()
{
    const vec2 position = getActualPos();
    playGameSound(SFXShipExplode, position, vec2(), 1.0f);
    GameEffects* const effects = gameEffects();
    random_generator* const random = gameServices().random;
    if(effects && random)
    {
        // Drawn in this order, so a journal replays them.
        const float a = 0.5f + 0.4f * random->random_unit_float();
        const float b = 0.9f + 0.2f * random->random_unit_float();
        const float c = 0.125f + 0.15f * random->random_unit_float();
        const float e = 0.9f + 0.2f * random->random_unit_float();
        effects->emitExplosion(position, 0.65f, explosion_colors, 12);
        effects->emitBurst(position, vec2(a, c) * 0.6f, Color(1, 1, 0.25f), Color(1, 0, 0));
        effects->emitBurst(position, vec2(b, e) * 0.6f, Color(1, 1, 0), Color(0, 1, 1));
    }
    disableCollision();
}

} // namespace orvane
