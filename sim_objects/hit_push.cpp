#include "sim_objects/hit_push.h"

#include "game/damage_info.h"

namespace orvane
{

namespace
{
// A hit nearer than this to the centre gives no direction to push in.
constexpr float min_push_distance = 1e-3f;
} // namespace

bool pushFromHit(const vec2& position, vec2& velocity, const DamageInfo& damage, float share)
{
    vec2 away = position - damage.collisionPoint;
    if(!(away.len() >= min_push_distance))
        return false;
    away.normalize();
    const vec2 difference = damage.impulseVector - velocity;
    velocity += away * (difference.dot(away) * share);
    return true;
}

} // namespace orvane
