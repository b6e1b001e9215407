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

// What the runner's bots are asked by the flag modes, after the base door's
// questions.
class FlagModeBots : public RecordingBots
{
public:
    void addTeamTask(AITaskManager* manager, AITeamTask task, GameObject* target) override
    {
        static const char* const names[] = {"CTFFlag",     "CTFFlagReturn", "RetrieveFlag", "BustInFlag",
                                            "ZoneFlag",    "DestroyTurret", "RepairTurret", "RepairForceField"};
        asked.push_back("team " + std::to_string(manager->team) + " " + names[uint32_t(task)] + " of team " +
                        std::to_string(target->getTeam()));
    }
    void addShipTask(Ship* ship, AIShipTask task) override
    {
        static const char* const names[] = {"EscortShip", "RepairShip", "GatherHunterFlags", "OffensiveGamePoint"};
        asked.push_back(std::string(names[uint32_t(task)]) + " " + ship->getPlayerName().c_str());
    }
    void shipTookFlag(AITaskManager* manager, Ship* ship) override { event("took", manager, ship); }
    void shipReturnedFlag(AITaskManager* manager, Ship* ship) override { event("returned", manager, ship); }
    void shipCapturedFlag(AITaskManager* manager, Ship* ship) override { event("captured", manager, ship); }
    void onClientKilled(AITaskManager* manager, Ship* ship) override { event("killed", manager, ship); }

private:
    void event(const char* what, AITaskManager* manager, Ship* ship)
    {
        asked.push_back(std::string(what) + " " + ship->getPlayerName().c_str() + " team " +
                        std::to_string(manager->team));
    }
};

// A colour's parts, for comparisons.
inline std::tuple<float, float, float> rgb(const Color& color) { return {color.r, color.g, color.b}; }

template <class Mode>
class FlagModeRunner : public MatchRunner
{
public:
    // The level's game type frees its task managers through the bots, which
    // go before the runner's own teardown.
    ~FlagModeRunner() override
    {
        clients.clear();
        delete server;
        server = nullptr;
    }

    // Hosts one level of text.
    void hostLevel(const std::string& text)
    {
        writeLevel("level.txt", text);
        host("level.txt");
    }
    // Bots on before hosting, so that the level's teams get task managers.
    void useFlagModeBots() { gameServices().bots = &flagBots; }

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

    static void touch(MatchClient* client, GameObject* object) { object->collide(client->ship()); }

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
    static void place(MatchClient* client, const vec2& position)
    {
        client->ship()->setActualPos(position, false);
        client->ship()->setVelocity(vec2());
    }

    FlagModeBots flagBots;
};

} // namespace match_test
