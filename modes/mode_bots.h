#pragma once
// What the flag modes hand the bots, through the bot system's door: team
// tasks made from the level's flags, turrets and force-field projectors, the
// personal tasks of new bot ships, and the flag events each team's task
// manager follows. Nothing happens while the bots are off (or there is no
// bot system).

#include "game/game_services.h"

#include <cstdint>

namespace orvane
{

class GameObject;
class GameType;
class Ship;

// True while a bot system is there and switched on.
bool botsEnabled();

// A new task about target for team's task manager (none for a team without
// one).
void addTeamTask(GameType* gameType, int32_t team, AITeamTask task, GameObject* target);
// A new personal task for a bot ship.
void addShipTask(Ship* botShip, AIShipTask task);

// The task manager of the ship's team hears of the event.
enum class FlagEvent
{
    Took,
    Returned,
    Captured,
    Killed,
};
void tellTeamBots(GameType* gameType, Ship* ship, FlagEvent event);

// The turret tasks of the flag modes: for every team of the scoreboard, a
// destroy task for another team's turret, a repair task for its own, and
// both (destroy first) for a neutral one.
void addTurretTasks(GameType* gameType, GameObject* turret);
// The force-field tasks of the flag modes: a repair task for the
// projector's team, or for every team when the projector is neutral.
void addForceFieldTasks(GameType* gameType, GameObject* projector);

} // namespace orvane
