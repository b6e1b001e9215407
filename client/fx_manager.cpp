// The effects' pools and their life: taking spark slots, the tick of sparks,
// teleport effects and debris, wall bounces, and the trails.
#include "client/fx_manager.h"

#include "core/core_assert.h"
#include "core/memory_functions.h"
#include "core/random_generator.h"
#include "game/game.h"
#include "game/game_object.h"
#include "game/game_services.h"
#include "game/grid_database.h"
#include "game/object_type_mask.h"
#include "lumarc/surface_deformer.h"

#include <cmath>

namespace orvane
{

namespace
{
// The bounce time of a spark that slows at no rate: it never reaches a wall
// in its life.
constexpr float never_bounces = 9999999.0f;
} // namespace

// Each spark and each trail is drawn as six vertices (two triangles), so the vertex buffers get
// six entries per pool slot. Since mSparkCount never exceeds max_sparks and at most max_trails
// trails are active, the render passes never write past these buffers.
FXManager::FXManager()
{
    initTrails();
    mSparkVertices.resize(max_sparks * 6);
    mTrailVertices.resize(max_trails * 6);
}

// Debris and teleport effects are heap objects owned here; sparks and trails live in fixed arrays
// and need no freeing.
FXManager::~FXManager()
{
    for(Debris* debris : mDebris)
        delete debris;
    while(TeleporterEffect* const effect = mTeleporterEffects)
    {
        mTeleporterEffects = effect->next;
        delete effect;
    }
}

void FXManager::initTrails()
{
    mActiveTrails = nullptr;
    mActiveTrailCount = 0;
    mFreeTrails = nullptr;
    // Slots are pushed from the top index down, so the free list ends up running 0, 1, 2, … (with
    // three slots: push 2, then 1, then 0).
    for(uint32_t i = max_trails; i-- > 0;)
    {
        mTrails[i].next = mFreeTrails;
        mTrails[i].prev = nullptr;
        mFreeTrails = &mTrails[i];
    }
}

void FXManager::tick(float dt)
{
    tickSparks(dt);
    tickTeleporters(dt);
    tickDebris(dt);
}

// ---- Sparks ------------------------------------------------------------------

uint32_t FXManager::takeSparkSlot()
{
    // Until the pool is full, new sparks are appended. After that, a live spark at
    // mReplacementCursor is overwritten, and its trail goes back to the free list first so it
    // isn't lost. The cursor then moves by replacement_step, wrapping at max_sparks.
    if(mSparkCount < max_sparks)
        return mSparkCount++;
    const uint32_t slot = mReplacementCursor;
    if(Trail* const trail = mSparks[slot].trail)
        freeTrail(trail);
    mSparks[slot].trail = nullptr;
    mReplacementCursor = (mReplacementCursor + replacement_step) % max_sparks;
    return slot;
}

void FXManager::emitSpark(const vec2& position, const vec2& velocity, float speed, const Color& color,
                          const SparkTweaks& tweaks, float lifetime, GameObject* ignore)
{
    Spark& spark = mSparks[takeSparkSlot()];
    spark.pos = position;
    spark.vel = velocity;
    spark.color = color;
    spark.alpha = 1;
    spark.secondFactor = tweaks.secondFactor;
    spark.blends = tweaks.blends;
    // A lifetime of 0 asks for a random one: the product of two uniforms times 15, in [0, 15) and
    // weighted toward short lives; for example, 0.5 and 0.4 give 3.
    if(lifetime == 0)
    {
        const float u1 = random().random_unit_float();
        lifetime = 15 * u1 * random().random_unit_float();
    }
    if(spark.blends)
    {
        spark.blendStart = tweaks.blendStart;
        spark.blendEnd = tweaks.blendEnd;
        spark.blendTime = lifetime * tweaks.blendFraction;
    }

    // Explosions pass a signed speed, so only its magnitude is used. The acceleration works out to
    // -velocity / stopTime, so the spark comes to rest exactly at stopTime. For example, speed
    // 750, lifetime 2 and stopFraction 0.9 give a stop at 1.8 s.
    speed = std::fabs(speed);
    vec2 direction;
    spark.acc = vec2();
    if(speed > 0)
    {
        direction = velocity / speed;
        // A random lifetime can come out exactly 0: such a spark ends at the
        // next tick and must not slow at an infinite rate until then.
        const float stopTime = lifetime * tweaks.stopFraction;
        if(stopTime > 0)
            spark.acc = direction * (-speed / stopTime);
    }
    // Alpha stays 1 until the last 70% of the life, then falls linearly in tickSpark.
    spark.fadeTime = lifetime * 0.7f;
    spark.timeLeft = lifetime;
    // By default the bounce time equals the whole life, so a spark that finds no wall never
    // bounces.
    spark.timeToNextBounce = lifetime;

    spark.trail = nullptr;
    // getNewTrail returns null when every trail is taken; the spark then just has no trail.
    if(tweaks.trailLength != 0 && speed >= min_trail_speed)
        spark.trail = getNewTrail(ColorI(color, 1.0f), lifetime, tweaks.trailLength, direction);
    spark.collides = tweaks.collides;
    spark.small = tweaks.small;
    spark.ignore = nullptr;
    // The source object is skipped only for this first ray; computeFirstCollision then replaces
    // ignore with the wall it hit.
    if(spark.collides && !velocity.isZero())
    {
        spark.ignore = ignore;
        computeFirstCollision(&spark);
    }
}

// The spark casts a ray covering half its remaining life at its current velocity. It then solves
// distance = speed·t + a·t²/2 for the time of impact, with a being the deceleration along the
// motion. Example: speed 100, a = -50, distance 75 gives square 2500 and time (50 - 100) / -50 =
// 1, with speed 50 at impact.
void FXManager::computeFirstCollision(Spark* spark)
{
    spark->timeToNextBounce = spark->timeLeft;
    const float speed = spark->vel.len();
    Game* const game = gameServices().clientGame;
    if(speed == 0 || !game)
        return;
    const vec2 start = spark->pos;
    const vec2 end = start + spark->vel * (spark->timeLeft / 2);
    GameObject* const ignore = spark->ignore;
    if(ignore)
        ignore->disableCollision();
    float t = 0;
    vec2 normal;
    GameObject* const wall = game->getGridDatabase()->findObjectLOS(BarrierType, 0, start, end, t, normal);
    if(ignore)
        ignore->enableCollision();
    spark->ignore = wall;
    if(!wall)
        return;

    spark->nextBouncePos = start + (end - start) * t;
    const float distance = (spark->nextBouncePos - start).len();
    const float a = -spark->acc.len();
    float time = never_bounces;
    if(a != 0)
    {
        // A spark that comes to rest before the wall never reaches it.
        const float square = speed * speed + 2 * a * distance;
        if(square < 0)
            return;
        time = (std::sqrt(square) - speed) / a;
    }
    spark->timeToNextBounce = time;
    // The velocity at impact is scaled to the slowed speed and then reflected about the wall
    // normal. The acceleration is reflected too, so it still opposes the new motion.
    const vec2 hitVelocity = spark->vel / speed * (a * time + speed);
    normal.normalize();
    spark->nextBounceVel = hitVelocity - normal * (2 * normal.dot(hitVelocity));
    spark->nextBounceAcc = spark->acc - normal * (2 * normal.dot(spark->acc));
}

// Dead sparks are removed by moving the last spark into their slot. i is not advanced, so the
// moved spark is still ticked this frame. Clearing the old last slot leaves no second pointer to
// the trail that slot i now owns.
void FXManager::tickSparks(float dt)
{
    for(uint32_t i = 0; i < mSparkCount;)
    {
        if(tickSpark(mSparks[i], dt))
        {
            i++;
            continue;
        }
        if(mSparks[i].trail)
            freeTrail(mSparks[i].trail);
        mSparkCount--;
        mSparks[i] = mSparks[mSparkCount];
        mSparks[mSparkCount].trail = nullptr;
        mSparks[mSparkCount].ignore = nullptr;
    }
}

// False when the spark's time has run out.
bool FXManager::tickSpark(Spark& spark, float dt)
{
    // Velocity is updated before position. A bounce snaps the spark to the precomputed point and
    // velocity, then looks for the next wall.
    if(spark.timeLeft <= dt)
        return false;
    spark.timeLeft -= dt;
    spark.vel += spark.acc * dt;
    spark.pos += spark.vel * dt;
    if(spark.collides)
    {
        if(spark.timeToNextBounce <= dt)
            bounce(spark);
        else
            spark.timeToNextBounce -= dt;
    }
    if(spark.trail)
    {
        spark.trail->update(spark.pos, false, false);
        spark.trail->tick(dt);
    }
    // With a lifetime of 2, fadeTime is 1.4, so at 0.7 s left the alpha is 0.5.
    spark.alpha = spark.timeLeft > spark.fadeTime ? 1 : spark.timeLeft / spark.fadeTime;
    if(spark.blends)
    {
        // The blend factor falls from 1 to 0 over the last blendTime seconds.
        const float f = spark.timeLeft > spark.blendTime ? 1 : spark.timeLeft / spark.blendTime;
        spark.color.interp(f, spark.blendStart, spark.blendEnd);
    }
    return true;
}

void FXManager::bounce(Spark& spark)
{
    spark.pos = spark.nextBouncePos;
    spark.vel = spark.nextBounceVel;
    spark.acc = spark.nextBounceAcc;
    // The trail is reset and its cross vector turned to the new heading, with half-width 1 instead
    // of the 3 set at creation.
    if(spark.trail)
        spark.trail->setNewCrossVelVec(spark.vel);
    computeFirstCollision(&spark);
}

// ---- Teleport effects and debris ---------------------------------------------

void FXManager::tickTeleporters(float dt)
{
    // dt came from whole milliseconds (ms × 0.001), which this gives back.
    const int32_t elapsed = int32_t(dt * 1000);
    // Walking by link pointer lets the same code unlink the head or an inner effect. An effect
    // lasts one more tick when its age equals teleport_effect_ms exactly.
    for(TeleporterEffect** link = &mTeleporterEffects; *link;)
    {
        TeleporterEffect* const effect = *link;
        effect->age += elapsed;
        if(effect->age > teleport_effect_ms)
        {
            *link = effect->next;
            delete effect;
        }
        else
            link = &effect->next;
    }
}

void FXManager::tickDebris(float dt)
{
    // Erasing at i keeps i in place so the next fragment isn't skipped. The three points are
    // rebuilt from the moving pivot and the rotated directions, so each segment keeps its length.
    for(uint32_t i = 0; i < mDebris.size();)
    {
        Debris& debris = *mDebris[i];
        debris.timeLeft -= dt;
        if(debris.timeLeft <= 0)
        {
            delete mDebris[i];
            mDebris.erase(i);
            continue;
        }
        debris.firstDirection.rotate(debris.spin * dt);
        debris.secondDirection.rotate(debris.spin * dt);
        debris.vel += debris.acc * dt;
        debris.pivot += debris.vel * dt;
        debris.p0 = debris.pivot + debris.firstDirection * debris.split;
        debris.p1 = debris.pivot - debris.firstDirection * debris.rest;
        debris.p2 = debris.pivot + debris.secondDirection * debris.secondLength;
        i++;
    }
}

void FXManager::emitTeleportInEffect(const vec2& position, uint32_t kind)
{
    TeleporterEffect* const effect = new(__FILE__, __LINE__) TeleporterEffect();
    effect->pos = position;
    effect->kind = kind;
    effect->next = mTeleporterEffects;
    mTeleporterEffects = effect;
}

void FXManager::addScreenTeleport()
{
    if(mDeformer)
        mDeformer->addScreenTeleport();
}

// ---- Trails ------------------------------------------------------------------

FXManager::Trail* FXManager::allocTrail()
{
    // Pops a slot from the free list and pushes it on the front of the doubly linked active list;
    // null when the pool is exhausted.
    Trail* const trail = mFreeTrails;
    if(!trail)
        return nullptr;
    mFreeTrails = trail->next;
    trail->prev = nullptr;
    trail->next = mActiveTrails;
    if(mActiveTrails)
        mActiveTrails->prev = trail;
    mActiveTrails = trail;
    mActiveTrailCount++;
    trail->reset();
    return trail;
}

// The trail must be on the active list. It is unlinked there and pushed back on the singly linked
// free list.
void FXManager::freeTrail(Trail* trail)
{
    if(trail->prev)
        trail->prev->next = trail->next;
    else
    {
        core_assert(mActiveTrails == trail && "a trail without a previous one heads the active list");
        mActiveTrails = trail->next;
    }
    if(trail->next)
        trail->next->prev = trail->prev;
    mActiveTrailCount--;
    trail->prev = nullptr;
    trail->next = mFreeTrails;
    mFreeTrails = trail;
}

FXManager::Trail* FXManager::getNewTrail(const ColorI& color, float lifetime, uint32_t length, const vec2& direction)
{
    Trail* const trail = allocTrail();
    if(!trail)
        return nullptr;
    trail->color = color;
    // The ring keeps at most ring_size - 1 points (a full ring would read
    // as empty).
    trail->maxLength = length < Trail::ring_size ? length : Trail::ring_size - 1;
    trail->fadeTail = true;
    trail->timeLeft = lifetime;
    // A length of 0 gives 1 here, which avoids dividing by zero; such a trail records nothing
    // anyway, because update returns early.
    trail->invLength = length ? 1.0f / float(length) : 1.0f;
    trail->halfLife = lifetime * 0.5f;
    // The perpendicular of the heading, scaled to a half-width of 3 for the ribbon.
    trail->crossVec = vec2(direction.y * 3, -direction.x * 3);
    return trail;
}

void FXManager::Trail::update(const vec2& position, bool first, bool second)
{
    if(maxLength == 0)
        return;
    // New points go in going backward through the ring, with head stepping down and wrapping. Once
    // the length would exceed maxLength, tail steps back as well, dropping the oldest point.
    head = head ? head - 1 : ring_size - 1;
    if(getTrailLength() > maxLength)
        tail = tail ? tail - 1 : ring_size - 1;
    points[head].pos = position;
    points[head].first = first;
    points[head].second = second;
}

void FXManager::Trail::tick(float dt)
{
    if(head != tail)
        timeLeft -= dt;
}

void FXManager::Trail::setNewCrossVelVec(const vec2& velocity)
{
    reset();
    vec2 direction = velocity;
    direction.normalize();
    crossVec = vec2(direction.y, -direction.x);
}

void FXManager::Trail::outputTriangles(RenderVertex2CT* out, float) const
{
    // With maxLength 17 and fade 1, strength is 17 × (1/17 - 0.01) = 0.83, giving alpha 211. At
    // fade 0.5 it is 0.33, giving alpha 84.
    const float fade = timeLeft > halfLife ? 1 : timeLeft / halfLife;
    float strength = float(maxLength) * (invLength * fade - 0.01f);
    strength = strength < 0 ? 0 : strength > 1 ? 1 : strength;
    const uint8_t alpha = uint8_t(255 * strength);
    const vec2 h = points[head].pos;
    // At alpha 0 both ends collapse onto the head, so the quad has no area. Otherwise the ribbon
    // runs from the head to the point just before tail, fading to transparent there.
    const vec2 t = alpha ? points[tail ? tail - 1 : ring_size - 1].pos : h;
    const ColorI headColor(color.r, color.g, color.b, alpha);
    const ColorI tailColor(color.r, color.g, color.b, 0);
    out[0] = {h + crossVec, headColor, vec2(0, 0)};
    out[1] = {h - crossVec, headColor, vec2(1, 0)};
    out[2] = {t + crossVec, tailColor, vec2(0, 1)};
    out[3] = {h - crossVec, headColor, vec2(1, 0)};
    out[4] = {t - crossVec, tailColor, vec2(1, 1)};
    out[5] = {t + crossVec, tailColor, vec2(0, 1)};
}

} // namespace orvane
