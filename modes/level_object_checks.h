#pragma once
// Checks the modes' level objects share: team numbers read from a level
// line, and the removal of an object the level may not keep.

#include <cstdint>

namespace orvane
{

class GameObject;

// The class name of the object as registered ("object" when unknown), for
// log lines.
const char* levelClassName(GameObject* object);

// A team number as the level writes it: a decimal integer read as atoi does
// (text that is no number reads 0). False when it lies outside -1..15, the
// teams an object can carry.
bool readLevelTeam(const char* text, int32_t& team);

// Takes the object out of the level at once: out of the grid, colliding with
// nothing, deleted on the next tick. Lists that hold it through safe
// pointers see it vanish then.
void removeFromLevel(GameObject* object);

} // namespace orvane
