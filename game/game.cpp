#include "game/game.h"

#include "core/core_assert.h"
#include "core/memory_functions.h"
#include "game/game_object.h"
#include "game/game_type.h"
#include "game/grid_database.h"

namespace orvane
{

namespace
{
Game* gClientGame = nullptr;
} // namespace

Game::Game() : mDatabase(new(__FILE__, __LINE__) GridDatabase())
{
}

Game::~Game()
{
    mShuttingDown = true;
    processDeleteList(0xFFFFFFFF);
    deleteAllObjects();
    mPendingDeleteObjects.clear();
    delete mDatabase;
    mDatabase = nullptr;
}

Game* Game::getClientGame()
{
    return gClientGame;
}

void Game::setClientGame(Game* game)
{
    gClientGame = game;
}

GameType* Game::getGameType() const
{
    return mGameType;
}

void Game::setGameType(GameType* game_type)
{
    mGameType = game_type;
}

void Game::removeFromGameObjectList(GameObject* object)
{
    for(uint32_t i = 0; i < mGameObjects.size(); i++)
        if(mGameObjects[i] == object)
        {
            mGameObjects.erase_fast(i);
            return;
        }
    core_assert(!"object not in the game's object list");
}

void Game::addToDeleteList(GameObject* object, uint32_t delay)
{
    DeleteRef entry;
    entry.theObject = object;
    entry.delay = delay;
    mPendingDeleteObjects.push_back(entry);
}

void Game::processDeleteList(uint32_t dt)
{
    for(uint32_t i = 0; i < mPendingDeleteObjects.size();)
    {
        DeleteRef& entry = mPendingDeleteObjects[i];
        if(entry.delay >= dt)
        {
            entry.delay -= dt;
            i++;
            continue;
        }
        GameObject* const object = entry.theObject;
        mPendingDeleteObjects.erase_fast(i);
        // Deleting may queue further objects; the entry is gone already.
        delete object;
    }
}

void Game::deleteObjects(uint32_t type_mask)
{
    // deleteObject only queues in a game, so the list holds still.
    for(GameObject* object : mGameObjects)
        if(object->getObjectTypeMask() & type_mask)
            object->deleteObject(0);
}

void Game::setScopeAlwaysObject(GameObject* object)
{
    mScopeAlwaysList.push_back(safe_ptr<GameObject>(object));
}

void Game::clientReady()
{
    for(uint32_t i = 0; i < mGameObjects.size(); i++)
        mGameObjects[i]->onClientReady();
}

Rect Game::computeWorldObjectExtents()
{
    if(mGameObjects.is_empty())
        return Rect();
    Rect extents = mGameObjects[0]->getExtent();
    for(uint32_t i = 1; i < mGameObjects.size(); i++)
        extents.unionRect(mGameObjects[i]->getExtent());
    return extents;
}

void Game::deleteAllObjects()
{
    while(!mGameObjects.is_empty())
        delete mGameObjects[0];
}

} // namespace orvane
