#pragma once
// The push a hit gives a loose round item (the test item, the soccer ball):
// a share of the hit's impulse, less the item's own velocity, along the line
// from the hit point to the item's centre.

#include "core/vector_math.h"

namespace orvane
{

struct DamageInfo;

// Adds the push of damage to velocity, for an item at position. A hit at the
// centre gives no direction: velocity stays as it is and the answer is
// false.
bool pushFromHit(const vec2& position, vec2& velocity, const DamageInfo& damage, float share);

} // namespace orvane
