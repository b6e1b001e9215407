// The bot system makes the bots' own tasks as the game types ask: the base
// three for every bot ship, the mode's own on top.
#include "ai/ai_system.h"

#include "ai/ai_ship.h"
#include "ai/ai_ship_tasks.h"
#include "core/memory_functions.h"

namespace orvane
{

void AISystem::addBaseTasks(Ship* botShip)
{
    AIShip* const bot = dynamic_cast<AIShip*>(botShip);
    if(!bot)
        return;
    bot->addTask(new(__FILE__, __LINE__) AIPatrolTask());
    bot->addTask(new(__FILE__, __LINE__) AIAttackShipTask());
    bot->addTask(new(__FILE__, __LINE__) AIRepairItemTask());
}

void AISystem::addShipTask(Ship* botShip, AIShipTask task)
{
    AIShip* const bot = dynamic_cast<AIShip*>(botShip);
    if(!bot)
        return;
    switch(task)
    {
    case AIShipTask::EscortShip:
        return bot->addTask(new(__FILE__, __LINE__) AIEscortShipTask());
    case AIShipTask::RepairShip:
        return bot->addTask(new(__FILE__, __LINE__) AIRepairShipTask());
    case AIShipTask::GatherHunterFlags:
        return bot->addTask(new(__FILE__, __LINE__) AIGatherHunterFlagsTask());
    case AIShipTask::OffensiveGamePoint:
        return bot->addTask(new(__FILE__, __LINE__) AIOffensiveGamePointTask());
    }
}

} // namespace orvane
