#include "game/move_object.h"

#include "core/type_database.h"
#include "game/collision_geometry.h"
#include "game/game.h"
#include "game/game_sound.h"
#include "game/grid_database.h"

#include <cmath>

namespace orvane
{

namespace
{
constexpr float min_remaining_time = 1e-6f;
constexpr float min_moving_speed = 1e-5f;
constexpr float min_wall_approach = 1e-5f;
// Extra time a pushed object gets beyond its separation time.
constexpr float displace_extra_time = 0.002f;
constexpr float max_separation_time = 100000.0f;
constexpr float extent_margin = 10.0f;
// Circles that overlap by more than this share of the smaller radius were put
// inside one another (ships spawned on one point or sent to one teleporter
// exit); sweeps never bring them there. Such an overlap does not block, so
// the two part whichever way they are flown: three ships on one point would
// otherwise hold one another in place for good.
constexpr float deep_overlap_share = 0.25f;
// Pushes nested deeper than this stop the mover instead: a ring of objects
// pushing one another must not run the stack out.
constexpr uint32_t max_displace_depth = 16;
uint32_t gDisplaceDepth = 0;
// Pushes left to the top-level move under way. Every push is a move of its
// own, with its own sweeps and pushes, so a crowd of touching objects could
// otherwise push one another without end; once the budget is spent, a mover
// stops at the contact as it does against a resting object.
uint32_t gPushesLeft = 0;
uint64_t gPushCount = 0;
} // namespace

uint64_t MoveObject::getPushCount()
{
    return gPushCount;
}

MoveObject::MoveObject(const vec2& position, float radius, float mass) : mRadius(radius), mMass(mass)
{
    for(MoveState& state : mMoveState)
        state.pos = position;
}

void MoveObject::register_class(type_database& db)
{
    db.begin_class("MoveObject", get_global_type_record<MoveObject>(), get_global_type_record<GameObject>(), false);
    db.end_class();
}

bool MoveObject::getCollisionCircle(uint32_t state_index, vec2& center, float& radius)
{
    center = mMoveState[state_index].pos;
    radius = mRadius;
    return true;
}

void MoveObject::move(float seconds, uint32_t state_index, bool displacing)
{
    MoveState& state = mMoveState[state_index];
    if(gDisplaceDepth == 0)
        gPushesLeft = max_pushes_per_move;
    for(uint32_t passes = 0; seconds > min_remaining_time && passes < max_contacts; passes++)
    {
        if(!displacing && state.vel.len() < min_moving_speed)
            return;
        float contact_time = seconds;
        vec2 contact;
        GameObject* const hit = findFirstCollision(state_index, contact_time, contact);
        if(!hit)
        {
            state.pos += state.vel * seconds;
            return;
        }
        state.pos += state.vel * contact_time;
        if(hit->getObjectTypeMask() & MoveableType)
        {
            MoveObject* const other = dynamic_cast<MoveObject*>(hit);
            if(other && !respondToMoveObject(state_index, other, seconds, seconds - contact_time, displacing))
                return;
        }
        else if(hit->getObjectTypeMask() & BarrierResponseTypes)
            computeCollisionResponseBarrier(state_index, contact);
        seconds -= contact_time;
    }
}

bool MoveObject::respondToMoveObject(uint32_t state_index, MoveObject* other, float remaining, float left_after_contact,
                                     bool displacing)
{
    MoveState& state = mMoveState[state_index];
    const MoveState& other_state = other->mMoveState[state_index];
    const vec2 dp = other_state.pos - state.pos;
    const vec2 dv = other_state.vel - state.vel;
    if(dp.dot(dv) < 0)
    {
        computeCollisionResponseMoveObject(state_index, other);
        return !displacing;
    }
    // The other rests or moves away: push it out of the way when its own
    // velocity can take it there.
    const vec2 target = state.pos + state.vel * remaining;
    const float separation = computeMinSeperationTime(state_index, other, target);
    if(separation <= 0 || gDisplaceDepth >= max_displace_depth || gPushesLeft == 0)
        return false;
    // A push never outlasts the mover's own move: what the other object
    // cannot clear in that time it clears in the moves to come.
    const float push_time = min(separation + displace_extra_time, left_after_contact);
    if(!(push_time > min_remaining_time))
        return false;
    gPushesLeft--;
    gPushCount++;
    gDisplaceDepth++;
    other->move(push_time, state_index, true);
    gDisplaceDepth--;
    return true;
}

GameObject* MoveObject::findFirstCollision(uint32_t state_index, float& seconds, vec2& contact)
{
    if(!mGame)
        return nullptr;
    const MoveState& state = mMoveState[state_index];
    vec2 sweep = state.vel * seconds;
    Rect area(state.pos, state.pos + sweep);
    area.expand(vec2(mRadius, mRadius));
    // The collide hooks may query again, so the results live in a list of
    // this call's own.
    GridDatabase::ScratchList found(mGame->getGridDatabase());
    mGame->getGridDatabase()->findObjects(AllObjectTypes, found.objects(), area);

    GameObject* result = nullptr;
    for(GameObject* object : found.objects())
    {
        if(object == this || !object->isCollisionEnabled())
            continue;
        found.polygon().resize(0);
        if(object->getCollisionPoly(found.polygon()))
        {
            if(sweepAgainstPolygon(state_index, object, found.polygon(), sweep, seconds, contact))
            {
                result = object;
                if(seconds == 0)
                    break;
            }
        }
        else if((object->getObjectTypeMask() & MoveableType) &&
                sweepAgainstCircle(state_index, object, sweep, seconds))
            result = object;
    }
    return result;
}

bool MoveObject::sweepAgainstPolygon(uint32_t state_index, GameObject* object, array<vec2>& polygon, vec2& sweep,
                                     float& seconds, vec2& contact)
{
    const MoveState& state = mMoveState[state_index];
    vec2 point;
    float fraction;
    if(!PolygonSweptCircleIntersect(polygon.begin(), polygon.size(), state.pos, sweep, mRadius, point, fraction))
        return false;
    // Only a contact the object moves toward counts.
    if(!((point - state.pos).dot(state.vel) > min_wall_approach))
        return false;
    if(!bothCollide(object))
        return false;
    contact = point;
    sweep *= fraction;
    seconds *= fraction;
    return true;
}

bool MoveObject::sweepAgainstCircle(uint32_t state_index, GameObject* object, vec2& sweep, float& seconds)
{
    vec2 c1, c2;
    float r1, r2;
    getCollisionCircle(state_index, c1, r1);
    if(!object->getCollisionCircle(state_index, c2, r2))
        return false;
    const vec2 v = mMoveState[state_index].vel;
    const vec2 d = c1 - c2;
    if(!(v.dot(d) < 0))
        return false; // not closing in
    const float reach = r1 + r2;
    const float apart = d.len();
    if(reach - apart > deep_overlap_share * min(r1, r2))
        return false;
    if(reach >= apart)
    {
        // Touching already: nothing can come sooner, but the search goes on
        // so that every candidate's hooks are asked.
        if(!bothCollide(object))
            return false;
        seconds = 0;
        sweep = vec2();
        return true;
    }
    float root;
    if(!FindLowestRootInInterval(v.dot(v), 2 * d.dot(v), d.dot(d) - reach * reach, seconds, root))
        return false;
    if(!bothCollide(object))
        return false;
    seconds = root;
    sweep = v * seconds;
    return true;
}

bool MoveObject::bothCollide(GameObject* other)
{
    const bool mine = collide(other);
    const bool theirs = other->collide(this);
    return mine && theirs;
}

} // namespace orvane

namespace orvane
{

void MoveObject::computeCollisionResponseMoveObject(uint32_t state_index, MoveObject* other)
{
    MoveState& state = mMoveState[state_index];
    MoveState& other_state = other->mMoveState[state_index];
    vec2 n = other_state.pos - state.pos;
    n.normalize();
    const float u1 = state.vel.dot(n);
    const float u2 = other_state.vel.dot(n);
    // Both masses count as equal.
    const float u2_after = (object_restitution * (u1 - u2) + u1 + u2) / 2;
    const float u1_after = u1 + u2 - u2_after;
    state.vel += n * (u1_after - u1);
    other_state.vel += n * (u2_after - u2);
    if(is_replicant() && u1 > 0.25f)
        playGameSound(SFXBounceObject, other_state.pos, vec2(), 1.0f);
}

void MoveObject::computeCollisionResponseBarrier(uint32_t state_index, const vec2& contact)
{
    MoveState& state = mMoveState[state_index];
    vec2 n = state.pos - contact;
    n.normalize();
    state.vel -= n * (wall_reflection * n.dot(state.vel));
    if(!is_replicant())
        return;
    const float strength = n.dot(state.vel) * 0.01f;
    if(strength > 0.5f)
        playGameSound(SFXBounceWall, contact, vec2(), min(1.0f, strength - 0.25f));
}

float MoveObject::computeMinSeperationTime(uint32_t state_index, MoveObject* other, const vec2& target)
{
    vec2 other_center;
    float other_radius;
    other->getCollisionCircle(state_index, other_center, other_radius);
    const vec2 v = other->mMoveState[state_index].vel;
    const vec2 d = other_center - target;
    const float reach = mRadius + other_radius;
    float t;
    if(FindLowestRootInInterval(v.dot(v), 2 * v.dot(d), d.dot(d) - reach * reach, max_separation_time, t))
        return t;
    return 0;
}

void MoveObject::updateInterpolation()
{
    MoveState& actual = mMoveState[ActualState];
    MoveState& render = mMoveState[RenderState];
    render.angle = actual.angle;
    if(!mInterpolating || actual.pos == render.pos)
    {
        snapRenderState();
        return;
    }
    const float t = mCurrentMove.time * 0.001f;
    // A tick of no time moves nothing.
    if(t == 0)
        return;
    const vec2 delta = actual.pos - render.pos;
    const float dist = delta.len();
    const vec2 dir = delta / dist;
    float speed = max(0.0f, max(dir.dot(render.vel), dir.dot(actual.vel)));
    if(!(speed * t <= dist))
    {
        snapRenderState();
        return;
    }
    float wanted = dist / t;
    const float cap = max(interpolation_speed, actual.vel.len());
    bool settle = true;
    if(wanted > cap)
    {
        wanted = cap;
        settle = false;
    }
    float accel = (wanted - speed) / t;
    if(accel > interpolation_accel)
    {
        accel = interpolation_accel;
        settle = false;
    }
    if(settle)
    {
        snapRenderState();
        return;
    }
    speed += accel * t;
    render.vel = dir * speed;
    render.pos += render.vel * t;
}

void MoveObject::snapRenderState()
{
    mInterpolating = false;
    mMoveState[RenderState] = mMoveState[ActualState];
}

void MoveObject::updateExtent()
{
    Rect extent(mMoveState[ActualState].pos, mMoveState[RenderState].pos);
    extent.expand(vec2(mRadius + extent_margin, mRadius + extent_margin));
    setExtent(extent);
}

} // namespace orvane
