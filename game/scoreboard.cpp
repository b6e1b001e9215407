#include "game/scoreboard.h"

#include "core/core_assert.h"

namespace orvane
{

Team& Scoreboard::getTeam(uint32_t index)
{
    core_assert(index < mTeams.size());
    return mTeams[index];
}

} // namespace orvane
