#pragma once
// The order in which a flag task's candidates are asked: whoever would reach
// the task's flag first. A bot carrying a flag comes first; then the bots
// with a route to the reference point, by the length of that route; then
// those without one, by straight distance.
//
// Both teams of a mirrored level must see the same choice, so what the graph
// cannot tell apart is a tie: two lengths within one flood spacing of each
// other are equal, and a tie goes to the bot that joined its team first (its
// rank in the scoreboard's roster of the team). Nothing else (where a bot
// stands in the bot system's list, the sort's whims) decides.
//
// Main thread only; route searches go through the bots' navigation graph.

#include "core/array.h"
#include "core/vector_math.h"

namespace orvane
{

class AIShip;

// Reorders candidates, best first, for a flag task whose reference point is
// reference.
void orderFlagTaskCandidates(array<AIShip*>& candidates, const vec2& reference);

} // namespace orvane
