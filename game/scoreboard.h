#pragma once
// Scoreboard: the teams of the current level. Every Game holds one by value.
// Lifetime: per game; the team list is emptied at the end of each level.
//
// Only the team list stands so far; the client records, the fan-out of remote
// calls to clients and the overlay join it with the game sessions.

#include "core/array.h"
#include "game/team.h"

#include <cstdint>

namespace orvane
{

class Scoreboard
{
public:
    void addTeam(const Team& team) { mTeams.push_back(team); }
    uint32_t teamCount() const { return mTeams.size(); }
    // index must be below teamCount().
    Team& getTeam(uint32_t index);

    // Empties the team list (end of a level).
    void clear() { mTeams.clear(); }

private:
    array<Team> mTeams;
};

} // namespace orvane
