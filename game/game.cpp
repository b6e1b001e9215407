#include "game/game.h"

#include "core/core_assert.h"
#include "core/memory_functions.h"
#include "game/game_net_interface.h"
#include "game/game_object.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/grid_database.h"
#include "game/master_server_connection.h"

namespace orvane
{

Game::Game(const address& bind_address) : mDatabase(nullptr)
{
    mNetInterface = new(__FILE__, __LINE__) GameNetInterface(this);
    mBound = mNetInterface->bind(bind_address) == bind_success;
    mDatabase = new(__FILE__, __LINE__) GridDatabase();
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

GameNetInterface* Game::getNetInterface() const
{
    return mNetInterface;
}

MasterServerConnection* Game::getConnectionToMaster() const
{
    return mConnectionToMaster;
}

void Game::checkConnectionToMaster(uint32_t dt)
{
    if(mConnectionToMaster.is_valid())
        return;
    const address& master = gameServices().settings.masterAddress;
    if(master == address(named_address::none, 0))
        return;
    if(mNextMasterTryTime >= dt)
    {
        mNextMasterTryTime -= dt;
        return;
    }
    // Held here until the interface takes its own reference; a connection it
    // refuses goes with this reference.
    ref_ptr<MasterServerConnection> connection = new(__FILE__, __LINE__) MasterServerConnection(isServer());
    mConnectionToMaster = connection;
    mNetInterface->connect(master, connection);
    mNextMasterTryTime = master_retry_ms;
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
    // Once is enough: a player repeating a voice order must not grow the list
    // every connection walks on every packet.
    for(const safe_ptr<GameObject>& listed : mScopeAlwaysList)
        if(listed.get_pointer() == object)
            return;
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
    // The game type goes last: a bot ship's end reports to its team's task
    // manager, which the game type holds.
    GameObject* const gameType = mGameType.get_pointer();
    while(!mGameObjects.is_empty())
    {
        GameObject* object = mGameObjects[0];
        if(object == gameType && mGameObjects.size() > 1)
            object = mGameObjects[1];
        delete object;
    }
}

} // namespace orvane
