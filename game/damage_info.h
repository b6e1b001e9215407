#pragma once
// DamageInfo: one damage record, handed to GameObject::damageObject.

#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

class GameObject;

struct DamageInfo
{
    // Values of damageType.
    enum : uint32_t
    {
        // The impulse is added to the victim's velocity.
        ImpulseDamage = 1,
    };

    vec2 collisionPoint;
    vec2 impulseVector;
    // Negative values heal. Left to the caller.
    float damageAmount;
    uint32_t damageType;
    // May be null. Left to the caller.
    GameObject* damagingObject;
};

} // namespace orvane
