#pragma once
// Checks the modes' level objects share: the class name for log lines and
// the removal of an object the level may not keep. Team words are read with
// readLevelTeam (sim_objects/level_words.h).

#include <cstdint>

namespace orvane
{

class GameObject;

// The class name of the object as registered ("object" when unknown), for
// log lines.
const char* levelClassName(GameObject* object);

// Takes the object out of the level at once: out of the grid, colliding with
// nothing, deleted on the next tick. Lists that hold it through safe
// pointers see it vanish then.
void removeFromLevel(GameObject* object);

} // namespace orvane
