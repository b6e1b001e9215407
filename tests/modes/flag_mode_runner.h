#pragma once
// The match runner for the flag modes: levels of one mode, its flags and
// zones in the order the mode lists them, and touches as the collision code
// makes them (the flag's or the zone's collide hook with the client's ship).

#include "modes/flag_item.h"
#include "game/intern.h"
#include "modes/flag_mode_rules.h"
#include "modes/goal_zone.h"
#include "tests/modes/match_runner.h"

namespace match_test
{

// A colour's parts, for comparisons.
inline std::tuple<float, float, float> rgb(const Color& color) { return {color.r, color.g, color.b}; }

template <class Mode>
class FlagModeRunner : public MatchRunner
{
public:
    // Hosts one level of text.
    void hostLevel(const std::string& text)
    {
        writeLevel("level.txt", text);
        host("level.txt");
    }
    Mode* mode() const { return dynamic_cast<Mode*>(gameType()); }
    FlagItem* flag(uint32_t index) const { return mode()->getFlags()[index]; }

    // A client with a ship, on a team.
    MatchClient* player(const char* name, int32_t team)
    {
        MatchClient* const client = join(name, team);
        runFor(100);
        EXPECT_NE(client->ship(), nullptr) << name;
        return client;
    }

    static void touch(GameConnection* client, GameObject* object) { object->collide(shipOf(client)); }

    int32_t teamScore(uint32_t team) const { return scoreboard().getTeam(team).score; }
    // A log line holds part.
    bool logged(const std::string& part) const
    {
        for(const std::string& line : log.lines)
            if(line.find(part) != std::string::npos)
                return true;
        return false;
    }
    // The client's ship at position, at rest.
    static void place(GameConnection* client, const vec2& position)
    {
        shipOf(client)->setActualPos(position, false);
        shipOf(client)->setVelocity(vec2());
    }
};

} // namespace match_test
