/*
 * Carries out the bot system's side of the game: each tick it forwards time to the navigation
 * graph and, on a fixed period, has every team's task manager offer open tasks; at level start it
 * prepares the graph, hint paths and attack points. The list of live bot ships is the shared
 * state: makeBotShip adds to it, the offers hand it whole to each manager, and voice orders
 * re-sort it in place by distance to the asker. Flag events and task reports pass straight to a
 * team's task manager.
 */
#include "ai/ai_system.h"

#include "ai/ai_connection.h"
#include "ai/ai_nav_graph.h"
#include "ai/ai_profile.h"
#include "ai/ai_services.h"
#include "ai/ai_ship.h"
#include "ai/ai_sort.h"
#include "ai/ai_task_manager.h"
#include "core/memory_functions.h"
#include "game/game.h"
#include "game/game_type.h"
#include "game/scoreboard.h"
#include "game/grid_database.h"
#include "sim_objects/engineered_object.h"

namespace orvane
{

bool AISystem::botsEnabled()
{
    return gameServices().settings.botsEnabled;
}

void AISystem::tick(float milliseconds)
{
    if(AINavGraph* const graph = aiServices().navGraph)
        graph->tick(milliseconds);
    // Once the period has run out the timer restarts first, so with bots off the offer is skipped
    // but the period keeps running.
    if(mTaskOfferTimer.update(uint32_t(milliseconds)))
    {
        mTaskOfferTimer.reset();
        if(botsEnabled())
            offerTeamTasks();
    }
}

void AISystem::offerTeamTasks()
{
    Game* const game = gameServices().serverGame;
    GameType* const gameType = game ? game->getGameType() : nullptr;
    if(!gameType)
        return;
    // Teams are numbered 0 to teamCount minus 1; a team without a task manager is skipped, and
    // each manager is handed the whole list of bot ships.
    const int32_t teams = int32_t(game->getScoreboard().teamCount());
    for(int32_t team = 0; team < teams; team++)
        if(AITaskManager* const manager = gameType->getAITaskManager(team))
            manager->offerOpenTasks(mAIShips);
}

void AISystem::initialize(Game* game)
{
    // Only a server game is set up; otherwise nothing happens, not even a restart of the offer
    // period.
    if(!game || !gameServices().serverGame)
        return;
    mTaskOfferTimer.reset();
    AINavGraph* const graph = aiServices().navGraph;
    if(graph && botsEnabled())
        graph->generateNavGraph();
    if(graph)
        graph->collectHintPaths(game);
    setupAttackPoints(game);
}

// Every engineered object keeps the attack points it can be reached from.
void AISystem::setupAttackPoints(Game* game)
{
    // Both searches cover the world's full extents; the found array is reused, hence the clear
    // between them, and the attack-point markers give only their positions.
    const Rect extents = game->computeWorldObjectExtents();
    array<GameObject*> found;
    game->getGridDatabase()->findObjects(AttackPointType, found, extents);
    array<vec2> points;
    for(GameObject* marker : found)
        points.push_back(marker->getActualPos());

    found.clear();
    game->getGridDatabase()->findObjects(EngineeredType, found, extents);
    // Objects of EngineeredType that are not EngineeredObject are skipped by the cast.
    for(GameObject* object : found)
        if(EngineeredObject* const engineered = dynamic_cast<EngineeredObject*>(object))
            engineered->setupAttackPoints(points);
}

// ---- The live bot ships ------------------------------------------------------------------

void AISystem::addShip(AIShip* ship)
{
    mAIShips.push_back(ship);
}

void AISystem::removeShip(AIShip* ship)
{
    // Only the first match is removed; the list order is not kept.
    for(uint32_t i = 0; i < mAIShips.size(); i++)
        if(mAIShips[i] == ship)
        {
            mAIShips.erase_fast(i);
            return;
        }
}

// ---- Voice orders -------------------------------------------------------------------------

AIShip* AISystem::findAIEscorter(Ship* asker)
{
    return findFreeBot(asker, [](AIShip* bot) { return bot->canEscort(); });
}

AIShip* AISystem::findAIRepairer(Ship* asker)
{
    return findFreeBot(asker, [](AIShip* bot) { return bot->canRepair(); });
}

AIShip* AISystem::findFreeBot(Ship* asker, bool (*isFree)(AIShip*))
{
    // The sort reorders the shared list in place, so other code sees a new order after each voice
    // order; ties in distance end in no defined order. The first bot that passes every check is
    // therefore the nearest eligible one.
    gSortPosition() = asker->getActualPos();
    mAIShips.sort(cmpGameObjectDistSort<AIShip>);
    for(AIShip* bot : mAIShips)
        if(bot->getTeam() == asker->getTeam() && !bot->isDestroyed() && bot->getHealth() > 0 && isFree(bot))
            return bot;
    return nullptr;
}

bool AISystem::sendEscort(Ship* ship)
{
    AIShip* const bot = findAIEscorter(ship);
    // Only a found bot gets the request; the result tells the caller whether any bot answered.
    if(bot)
        bot->setShipEscort(ship);
    return bot != nullptr;
}

bool AISystem::sendRepairer(Ship* ship)
{
    AIShip* const bot = findAIRepairer(ship);
    if(bot)
        bot->setRepairShip(ship);
    return bot != nullptr;
}

// ---- Bots and their ships ------------------------------------------------------------------

bool AISystem::botChatEnabled()
{
    return gameServices().settings.botChat;
}

void AISystem::quickChatKilledSomeone(GameConnection* bot)
{
    if(AIConnection* const connection = dynamic_cast<AIConnection*>(bot))
        connection->quickChatKilledSomeone();
}

void AISystem::quickChatDied(GameConnection* bot)
{
    if(AIConnection* const connection = dynamic_cast<AIConnection*>(bot))
        connection->quickChatDied();
}

Ship* AISystem::makeBotShip(GameConnection* bot, int32_t team, const vec2& position)
{
    // A connection that is not a bot's gets no ship. The new ship is marked as a bot and listed,
    // which makes it reachable by voice orders and task offers.
    AIConnection* const connection = dynamic_cast<AIConnection*>(bot);
    if(!connection)
        return nullptr;
    AIShip* const ship = new(__FILE__, __LINE__)
        AIShip(connection->getProfile(), team, connection->getClientShipColor(), position);
    ship->setIsAIShip();
    addShip(ship);
    return ship;
}

GameConnection* AISystem::newBotConnection()
{
    AIProfileManager* const profiles = aiServices().profiles;
    // The difficulty setting picks the profile; without a profile manager or a profile, no
    // connection is made.
    AIProfile* const profile = profiles ? profiles->getProfile(gameServices().settings.botDifficulty) : nullptr;
    if(!profile)
        return nullptr;
    return new(__FILE__, __LINE__) AIConnection(profile);
}

// ---- Task managers ---------------------------------------------------------------------------

AITaskManager* AISystem::makeTaskManager(int32_t team)
{
    return new(__FILE__, __LINE__) AITaskManager(team);
}

void AISystem::freeTaskManager(AITaskManager* manager)
{
    // Managers made by makeTaskManager are freed here with delete, so the two calls go in pairs.
    delete manager;
}

void AISystem::assignmentFailed(AITaskManager* manager, Ship* ship)
{
    // Each forwarder from here on does nothing for a null manager.
    if(manager)
        manager->assignmentFailed(ship);
}

void AISystem::assignmentCompleted(AITaskManager* manager, Ship* ship)
{
    if(manager)
        manager->assignmentCompleted(ship);
}

void AISystem::updateRepairableTasks(AITaskManager* manager)
{
    if(manager)
        manager->updateRepairableTasks();
}

void AISystem::shipTookFlag(AITaskManager* manager, Ship* ship)
{
    if(manager)
        manager->shipTookFlag(ship);
}

void AISystem::shipReturnedFlag(AITaskManager* manager, Ship* ship)
{
    if(manager)
        manager->shipReturnedFlag(ship);
}

void AISystem::shipCapturedFlag(AITaskManager* manager, Ship* ship)
{
    if(manager)
        manager->shipCapturedFlag(ship);
}

void AISystem::onClientKilled(AITaskManager* manager, Ship* ship)
{
    if(manager)
        manager->onClientKilled(ship);
}

} // namespace orvane
