/*
 * Wraps the bot system for game modes: each helper returns without effect unless bots are enabled.
 * Team tasks also need the team's task manager. The turret and force-field helpers loop over every
 * scoreboard team to choose which teams get destroy or repair tasks.
 */
#include "modes/mode_bots.h"

#include "game/game_object.h"
#include "game/game_type.h"
#include "game/scoreboard.h"
#include "game/ship.h"

namespace orvane
{

bool botsEnabled()
{
    BotSystem* const bots = gameServices().bots;
    // Returns false when no bot system is present, so callers need no separate null check.
    return bots && bots->botsEnabled();
}

void addTeamTask(GameType* gameType, int32_t team, AITeamTask task, GameObject* target)
{
    AITaskManager* const manager = gameType->getAITaskManager(team);
    // A team without a task manager gets no task.
    if(manager && botsEnabled())
        gameServices().bots->addTeamTask(manager, task, target);
}

void addShipTask(Ship* botShip, AIShipTask task)
{
    if(botsEnabled())
        gameServices().bots->addShipTask(botShip, task);
}

void tellTeamBots(GameType* gameType, Ship* ship, FlagEvent event)
{
    if(!botsEnabled())
        return;
    // Looks up the manager for the ship's team, so the event reaches only that team's bots.
    AITaskManager* const manager = gameType->getAITaskManager(ship->getTeam());
    if(!manager)
        return;
    BotSystem* const bots = gameServices().bots;
    switch(event)
    {
    case FlagEvent::Took:
        bots->shipTookFlag(manager, ship);
        break;
    case FlagEvent::Returned:
        bots->shipReturnedFlag(manager, ship);
        break;
    case FlagEvent::Captured:
        bots->shipCapturedFlag(manager, ship);
        break;
    case FlagEvent::Killed:
        bots->onClientKilled(manager, ship);
        break;
    }
}

void addTurretTasks(GameType* gameType, GameObject* turret)
{
    const int32_t owner = turret->getTeam();
    const int32_t teams = int32_t(gameType->getScoreboard().teamCount());
    // For example, with two teams and owner 0, team 1 gets the destroy task and team 0 the repair
    // task. With owner -1, every team gets both.
    for(int32_t team = 0; team < teams; team++)
    {
        if(owner != team)
            addTeamTask(gameType, team, AITeamTask::DestroyTurret, turret);
        if(owner == team || owner == -1)
            addTeamTask(gameType, team, AITeamTask::RepairTurret, turret);
    }
}

void addForceFieldTasks(GameType* gameType, GameObject* projector)
{
    const int32_t owner = projector->getTeam();
    const int32_t teams = int32_t(gameType->getScoreboard().teamCount());
    for(int32_t team = 0; team < teams; team++)
        if(owner == team || owner == -1)
            addTeamTask(gameType, team, AITeamTask::RepairForceField, projector);
}

} // namespace orvane
