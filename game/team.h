#pragma once
// Team: one team of a level, as the scoreboard keeps it. Copies are member by
// member.

#include "core/array.h"
#include "core/color.h"
#include "core/indexed_string.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

struct Team
{
    indexed_string name;
    Color color = Color(1, 1, 1);
    // World units; filled by the level's "Spawn" lines.
    array<vec2> spawnPoints;
    // Recounted from the client records.
    int32_t numPlayers = 0;
    int32_t score = 0;
};

} // namespace orvane
