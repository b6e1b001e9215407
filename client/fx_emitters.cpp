// The emitters: explosions and implosions from a point, bursts from an
// ellipse, the banded ripple of a grenade and the debris of a broken
// outline. Each draws its random numbers in a fixed order, per spark: the
// angle, the speed, then a colour index or a blend factor, then the
// lifetime where it has one.
#include "client/fx_manager.h"

#include "core/core_assert.h"
#include "core/memory_functions.h"
#include "core/random_generator.h"
#include "core/scalar_math.h"
#include "game/game_services.h"
#include "lumarc/surface_deformer.h"

namespace orvane
{

namespace
{

// An emitter's angle is u × 2 × effects_pi radians: 3.14, not pi, so the
// last sliver of the circle is never chosen.
constexpr float effects_pi = 3.14f;

float randomAngle(random_generator& random)
{
    return random.random_unit_float() * 2 * effects_pi;
}

} // namespace

random_generator& FXManager::random()
{
    random_generator* const random = gameServices().random;
    core_assert(random && "the effects draw from the game's generator: set gameServices().random first");
    return *random;
}

void FXManager::emitExplosion(const vec2& position, float size, const Color* colors, uint32_t count)
{
    emitPointExplosion(nullptr, position, vec2(), size, colors, count, false);
}

void FXManager::emitExplosion(GameObject* source, const vec2& position, const vec2& normal, float size,
                              const Color* colors, uint32_t count)
{
    emitPointExplosion(source, position, normal, size, colors, count, false);
}

void FXManager::emitImplosion(const vec2& position, float size, const Color* colors, uint32_t count)
{
    emitPointExplosion(nullptr, position, vec2(), size, colors, count, true);
}

void FXManager::emitImplosion(GameObject* source, const vec2& position, const vec2& normal, float size,
                              const Color* colors, uint32_t count)
{
    emitPointExplosion(source, position, normal, size, colors, count, true);
}

// 100 × size sparks in every direction (or, with a normal, all on its
// side), each a random colour of the list. An explosion's sparks fly far and
// bounce off walls; an implosion's are faster, stop sooner and pass walls.
void FXManager::emitPointExplosion(GameObject* source, const vec2& position, const vec2& normal, float size,
                                   const Color* colors, uint32_t count, bool implosion)
{
    core_assert(count > 0 && "an explosion needs at least one colour");
    random_generator& random = FXManager::random();
    SparkTweaks tweaks;
    tweaks.stopFraction = implosion ? 0.47f : 0.9f;
    tweaks.trailLength = 17;
    tweaks.collides = !implosion;
    const float speedScale = implosion ? 1250.0f : 750.0f;
    for(uint32_t i = 0; implosion ? double(i) < 100.0 * double(size) : float(i) < 100 * size; i++)
    {
        const float angle = randomAngle(random);
        const float speed = (2 * random.random_unit_float() - 1) * speedScale * size;
        vec2 velocity = vec2(mCos(angle), mSin(angle)) * speed;
        if(velocity.dot(normal) < 0)
            velocity = -velocity;
        const Color& color = colors[random.random_in_range(0, count - 1)];
        float lifetime = size * (2 + random.random_unit_float());
        if(implosion)
            lifetime *= 0.5f;
        emitSpark(position, velocity, speed, color, tweaks, lifetime, source);
    }
}

void FXManager::emitBurst(const vec2& center, const vec2& halfSize, const Color& first, const Color& second)
{
    emitEllipse(center, halfSize, first, second, false);
}

void FXManager::emitBurstImplosion(const vec2& center, const vec2& halfSize, const Color& first, const Color& second)
{
    emitEllipse(center, halfSize, first, second, true);
    if(mDeformer)
        mDeformer->addShipExplosion(center, 400);
}

// 100 sparks from an ellipse of the half size, flying outward in proportion
// to it, each a random mix of the two colours.
void FXManager::emitEllipse(const vec2& center, const vec2& halfSize, const Color& first, const Color& second,
                            bool implosion)
{
    random_generator& random = FXManager::random();
    SparkTweaks tweaks;
    tweaks.stopFraction = implosion ? 0.5f : 0.9f;
    tweaks.trailLength = implosion ? 17 : 8;
    tweaks.collides = !implosion;
    for(uint32_t i = 0; i < 100; i++)
    {
        const float angle = randomAngle(random);
        const vec2 reach(mCos(angle) * halfSize.x, mSin(angle) * halfSize.y);
        const float speed = float((0.9 + 0.1 * double(random.random_unit_float())) * 1000);
        Color color(0, 0, 0);
        color.interp(random.random_unit_float(), first, second);
        const float lifetime = implosion ? 1.5f : 1.5f + random.random_unit_float();
        emitSpark(center + reach, reach * speed, speed, color, tweaks, lifetime, nullptr);
    }
}

// 750 × size sparks in four bands: the first 12% short-lived in colour 0,
// up to 30% colour 1, up to 45% colour 2, the rest long-lived colour 3 (the
// edges in double precision, so that 30% of 750 is 225, not 225.00001). Not
// circular, the ring is a wobbling four-lobed shape turned by a random
// angle.
void FXManager::emitRippleExplosion(const vec2& position, float size, const Color* colors, uint32_t count,
                                    bool circular)
{
    random_generator& random = FXManager::random();
    const float turn = circular ? 0 : mDegToRad(random.random_unit_float() * 90);
    SparkTweaks tweaks;
    tweaks.stopFraction = 0.9f;
    tweaks.trailLength = 9;
    tweaks.collides = false;
    const float speed = 500 * size;
    const double sparks = 750.0 * size;
    for(uint32_t i = 0; double(i) < sparks; i++)
    {
        const float angle = randomAngle(random);
        vec2 velocity = vec2(mCos(angle), mSin(angle)) * speed;
        if(!circular)
            velocity = vec2(mCos(angle + turn) + mCos(3 * angle) / 3, mSin(angle + turn) - mSin(3 * angle) / 3) *
                       speed;
        uint32_t band = 3;
        float lifetime = 1.28f;
        if(double(i) < 0.12 * sparks)
            band = 0, lifetime = 0.24f;
        else if(double(i) < 0.30 * sparks)
            band = 1, lifetime = 0.60f;
        else if(double(i) < 0.45 * sparks)
            band = 2, lifetime = 0.90f;
        emitSpark(position, velocity, speed, colors[band], tweaks, lifetime * size, nullptr);
    }
    if(mDeformer)
        mDeformer->addBurstExplosion(position, 250);
}

// One fragment per three consecutive points (none for fewer than three),
// each turning about a random place on its first segment and drifting off
// in a random direction (away from outwardDirection's far side when asked).
void FXManager::createDebris(const Color& color, const vec2* points, uint32_t count, float lifeScale,
                             float speedScale, bool outward, const vec2& outwardDirection)
{
    random_generator& random = FXManager::random();
    for(int64_t i = 0; i < int64_t(count) - 2; i++)
    {
        Debris* const debris = new(__FILE__, __LINE__) Debris();
        debris->firstDirection = points[i + 1] - points[i];
        const float firstLength = debris->firstDirection.len();
        debris->firstDirection.normalize();
        debris->split = 2 + (firstLength - 2) * random.random_unit_float();
        debris->rest = firstLength - debris->split;
        debris->pivot = points[i] + debris->firstDirection * debris->split;
        debris->secondDirection = debris->pivot - points[i + 2];
        debris->secondLength = debris->secondDirection.len();
        debris->secondDirection.normalize();
        debris->spin = 20 + 250 * random.random_unit_float();
        debris->timeLeft = lifeScale * (0.25f + random.random_unit_float());
        const float speed = speedScale * (0.25f + random.random_unit_float());
        const float angle = randomAngle(random);
        vec2 direction(mCos(angle), mSin(angle));
        direction.normalize();
        debris->acc = direction * (-speed / debris->timeLeft);
        debris->vel = direction * speed;
        if(outward && debris->vel.dot(outwardDirection) < 0)
            debris->vel = -debris->vel;
        debris->p0 = points[i];
        debris->p1 = points[i + 1];
        debris->p2 = points[i + 2];
        debris->color = color;
        mDebris.push_back(debris);
    }
}

} // namespace orvane
