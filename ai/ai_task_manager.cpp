/*
 * Keeps one team's list of team tasks and moves them between bots. Tasks enter by addTask and go
 * out through offer, called from offerOpenTasks after the dead have released theirs, or through
 * shipTookFlag. They come back through removeAssignment, reached from assignmentFailed and
 * assignmentCompleted. The task a bot holds is read from the bot itself, its flag-return task
 * before its team task, and this list is searched by pointer for that task's slot. The flag events
 * finish or hand over flag tasks by their type bits.
 */
#include "ai/ai_task_manager.h"

#include "ai/ai_services.h"
#include "ai/ai_ship.h"
#include "ai/ai_task.h"
#include "core/core_assert.h"
#include "core/log.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/grid_database.h"
#include "game/item.h"
#include "modes/flag_item.h"

namespace orvane
{

namespace
{

AIShip* asBot(Ship* ship)
{
    // The isAIShip test comes before the cast. A null ship or a human ship gives null.
    return ship && ship->isAIShip() ? dynamic_cast<AIShip*>(ship) : nullptr;
}

// The first flag among the ship's carried items, or null.
FlagItem* carriedFlag(Ship* ship)
{
    for(const safe_ptr<Item>& item : ship->getMountedItems())
        if(FlagItem* const flag = dynamic_cast<FlagItem*>(item.get_pointer()))
            return flag;
    return nullptr;
}

} // namespace

AITaskManager::~AITaskManager()
{
    // Headers hold raw pointers, so the tasks are deleted here and nowhere else in this class.
    for(const AITeamTaskHeader& header : mTeamTasks)
        delete header.task;
}

void AITaskManager::addTask(AITask* task)
{
    task->setTeam(mTeamIndex);
    AITeamTaskHeader header;
    header.task = task;
    mTeamTasks.push_back(header);
}

int32_t AITaskManager::findWorkersTaskHeaderIdx(AIShip* bot)
{
    // When the bot holds neither task, held is null, nothing matches and the result is -1.
    AITask* const held = bot->assignedReturnFlagTask() ? bot->assignedReturnFlagTask() : bot->assignedTeamTask();
    for(uint32_t i = 0; i < mTeamTasks.size(); i++)
        if(held && mTeamTasks[i].task == held)
            return int32_t(i);
    return -1;
}

AITask* AITaskManager::heldTask(Ship* ship)
{
    AIShip* const bot = asBot(ship);
    if(!bot)
        return nullptr;
    return bot->assignedReturnFlagTask() ? bot->assignedReturnFlagTask() : bot->assignedTeamTask();
}

void AITaskManager::removeAssignment(Ship* ship)
{
    if(!heldTask(ship))
        return;
    const int32_t taskIdx = findWorkersTaskHeaderIdx(asBot(ship));
    core_assert(taskIdx >= 0 && "taskIdx >= 0: a bot's task is reported to its own team's manager");
    AITask* const task = mTeamTasks[uint32_t(taskIdx)].task;
    // Only the task's side is cleared. With the owner reset, tasks whose isAssignable tests
    // mTaskOwner become offerable again.
    task->assigned(false);
    task->setOwner(nullptr);
}

void AITaskManager::assignmentFailed(Ship* ship)
{
    reportAssignment(ship, "failed");
}

void AITaskManager::assignmentCompleted(Ship* ship)
{
    reportAssignment(ship, "completed");
}

void AITaskManager::reportAssignment(Ship* ship, const char* outcome)
{
    AITask* const held = heldTask(ship);
    if(!held)
        return;
    if(aiDebugLog())
        ORVANE_LOG("orvane_ai", "TaskManager(%d): %s %s assignment %s", mTeamIndex, ship->getPlayerName().c_str(),
                   outcome, held->getTaskString());
    // The log line uses the held task before its assignment is cleared.
    removeAssignment(ship);
}

void AITaskManager::observedObject(GameObject* object)
{
    for(const AITeamTaskHeader& header : mTeamTasks)
    {
        AITask* const task = header.task;
        // Only repair tasks about this very object are marked. Other task types about it are left
        // alone.
        if((task->getType() & (AIRepairTurretTaskBit | AIRepairForceFieldTaskBit)) && task->getObjective() == object)
            task->spotted(true);
    }
}

void AITaskManager::updateRepairableTasks()
{
    Game* const game = gameServices().serverGame;
    if(!game)
        return;
    array<GameObject*> objects;
    // Each call searches the whole world's extent. Only engineered objects are reported onward.
    game->getGridDatabase()->findObjects(AllObjectTypes, objects, game->computeWorldObjectExtents());
    for(GameObject* object : objects)
        if(object->getObjectTypeMask() & EngineeredType)
            observedObject(object);
}

void AITaskManager::offerOpenTasks(const array<AIShip*>& bots)
{
    releaseTasksOfTheDead(bots);
    // Ranks 0 and 1 are offered in turn. A task of rank -1 never matches, so it is never offered.
    for(int32_t rank = 0; rank < AITeamPlayTask::offer_ranks; rank++)
        for(const AITeamTaskHeader& header : mTeamTasks)
            if(header.task->getOfferRank() == rank && header.task->isAssignable())
                offer(header.task, bots);
}

// A wreck lingers in the game for a while before it goes (and its tasks with
// it); its tasks go back to the team at once.
void AITaskManager::releaseTasksOfTheDead(const array<AIShip*>& bots)
{
    for(AIShip* bot : bots)
        if(bot->getTeam() == mTeamIndex && (bot->isDestroyed() || bot->getHealth() <= 0))
            while(bot->assignedReturnFlagTask() || bot->assignedTeamTask())
                bot->cantCompleteAssignment();
}

void AITaskManager::offer(AITask* task, const array<AIShip*>& bots)
{
    array<AIShip*> candidates;
    // Candidates are the team's live bots without a flag-return task. The list is rebuilt for each
    // task.
    for(AIShip* bot : bots)
        if(bot->getTeam() == mTeamIndex && !bot->isDestroyed() && bot->getHealth() > 0 &&
           !bot->assignedReturnFlagTask())
            candidates.push_back(bot);
    // findCandidate may reorder or shrink the list. On true the chosen bot is at the front.
    if(!task->findCandidate(candidates))
        return;
    AIShip* const chosen = candidates[0];
    if(aiDebugLog())
        ORVANE_LOG("orvane_ai", "TaskManager(%d): %s offered %s", mTeamIndex, chosen->getPlayerName().c_str(),
                   task->getTaskString());
    task->assigned(true);
    if(task->getType() & AIFlagReturnTaskBit)
        chosen->receiveFlagReturnAssignment(task);
    else
        chosen->receiveTeamAssignment(task);
}

void AITaskManager::shipTookFlag(Ship* ship)
{
    AIShip* const bot = asBot(ship);
    Game* const game = gameServices().serverGame;
    GameType* const gameType = game ? game->getGameType() : nullptr;
    if(!bot || !gameType)
        return;
    const uint8_t mask = gameType->getGameTypeMask();
    // When both mode bits are set, retrieve wins. Otherwise the bust-in bit is used, or 0, which
    // ends the call.
    const uint8_t mode = (mask & RetrieveGameTypeMask) ? RetrieveGameTypeMask : (mask & BustInGameTypeMask);
    if(!mode)
        return;
    // The taker gives up what it held before it receives the flag's task.
    bot->cantCompleteAssignment();
    FlagItem* const flag = carriedFlag(ship);
    for(const AITeamTaskHeader& header : mTeamTasks)
    {
        AITeamPlayTask* const task = dynamic_cast<AITeamPlayTask*>(header.task);
        if(!task || !(task->getType() & AIFlagTaskBit) || task->getFlagPickupMode() != mode ||
           task->getObjective() != flag)
            continue;
        AIShip* const previous = task->getOwner();
        // The previous holder loses the task unless it is this same bot.
        if(previous && previous != bot)
            previous->cantCompleteAssignment();
        bot->receiveTeamAssignment(task);
        // Only the first matching task is handed over.
        return;
    }
}

void AITaskManager::shipCapturedFlag(Ship* ship)
{
    completeOwnedTasks(ship, AIFlagTaskBit);
}

void AITaskManager::shipReturnedFlag(Ship* ship)
{
    completeOwnedTasks(ship, AIFlagReturnTaskBit);
}

void AITaskManager::completeOwnedTasks(Ship* ship, uint32_t mask)
{
    AIShip* const bot = asBot(ship);
    if(!bot)
        return;
    for(const AITeamTaskHeader& header : mTeamTasks)
        if((header.task->getType() & mask) && header.task->getOwner() == bot)
            bot->assignmentComplete();
}

void AITaskManager::onClientKilled(Ship* ship)
{
    if(AIShip* const bot = asBot(ship))
        bot->cantCompleteAssignment();
}

} // namespace orvane
