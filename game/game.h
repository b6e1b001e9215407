#pragma once
// Game: the world that client and server share: the live game objects, the
// spatial grid over them, the objects waiting to be freed, the objects every
// connection always sees, the game clock, this side's network interface, the
// optional link to the master server, the current game type and the
// scoreboard. ServerGame hosts; the client side plays.
//
// Lifetime: one per side per process, from hosting (server) or start-up
// (client) until the game ends. The object list does not own its objects: an
// object puts itself in and takes itself out. Level objects are freed by the
// level's end; whatever is still listed when the game goes is freed by the
// destructor, before the grid. Main thread only.

#include "core/array.h"
#include "core/ref_object.h"
#include "core/rect.h"
#include "game/scoreboard.h"
#include "notify_sockets/address.h"

#include <cstdint>

namespace orvane
{

class GameNetInterface;
class GameObject;
class GameType;
class GridDatabase;
class MasterServerConnection;

class Game
{
public:
    // One entry of the delete list: the object and the ms it still waits.
    struct DeleteRef
    {
        safe_ptr<GameObject> theObject;
        uint32_t delay = 0;
    };

    static constexpr float default_grid_size = 256.0f;
    // The wait between attempts to reach the master server.
    static constexpr uint32_t master_retry_ms = 60000;

    // Makes the network interface and binds it to bind_address (a failed
    // bind is logged by the interface), then the grid; needs a current
    // engine context.
    explicit Game(const address& bind_address);
    // Sets the shutting-down flag, frees every object still listed or
    // waiting on the delete list, then the grid, then the rest.
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    virtual bool isServer() = 0;
    virtual void idle(uint32_t milliseconds) = 0;

    // False when the bind address could not be bound: the game has no socket.
    bool isBound() const { return mBound; }

    // ---- Client walls ----------------------------------------------------------
    // The client game turns the barriers the server sent into the drawn wall
    // meshes once the level's first messages are complete, and forgets them
    // when the server clears the walls. A game that draws nothing ignores
    // both.
    virtual void constructWallMeshes() {}
    virtual void clearWallMeshes() {}
    // The client game adds the outline of each wall (width 0 or more) or void
    // (negative width) the server sent to the walls it draws: points in world
    // units, as the wall line gave them.
    virtual void addWallOutline(const array<vec2>& points, float width) {}

    // ---- The client's view (a game that draws nothing has none) ----------------
    // The canvas point of a world point in the current view; the point
    // itself here.
    virtual vec2 worldToScreenPoint(const vec2& point) const { return point; }
    // 0 in the normal view up to 1 with the commander map fully open.
    virtual float getCommanderZoomFraction() const { return 0; }

    uint32_t getCurrentTime() const { return mCurrentTime; }
    float getGridSize() const { return mGridSize; }
    uint32_t getBotsPerTeam() const { return mBotsPerTeam; }
    GridDatabase* getGridDatabase() { return mDatabase; }
    GameNetInterface* getNetInterface() const;
    // Null when there is none (never opened, failed or closed).
    MasterServerConnection* getConnectionToMaster() const;
    const array<GameObject*>& getGameObjectList() const { return mGameObjects; }
    const array<safe_ptr<GameObject>>& getScopeAlwaysList() const { return mScopeAlwaysList; }
    Scoreboard& getScoreboard() { return mScoreboard; }
    // Null when there is none.
    GameType* getGameType() const;
    void setGameType(GameType* game_type);
    bool shuttingDown() const { return mShuttingDown; }

    // Called only by GameObject::addToGame and removeFromGame. Removing an
    // object that is not listed is a programming error.
    void addToGameObjectList(GameObject* object) { mGameObjects.push_back(object); }
    void removeFromGameObjectList(GameObject* object);

    // Called by GameObject::deleteObject.
    void addToDeleteList(GameObject* object, uint32_t delay);
    // Frees every entry whose delay is below dt and counts the others down.
    void processDeleteList(uint32_t dt);
    // deleteObject(0) on every listed object whose mask shares a bit.
    void deleteObjects(uint32_t type_mask);

    // Lists the object once; a second call changes nothing.
    void setScopeAlwaysObject(GameObject* object);
    // onClientReady of every object, in list order.
    void clientReady();
    // The union of every listed object's extent; an empty Rect for none.
    Rect computeWorldObjectExtents();

    // Opens the link to the master server when there is none and one is
    // configured: at once on the first tick, then every master_retry_ms.
    void checkConnectionToMaster(uint32_t dt);

protected:
    // Frees every listed object, deleting the first until none is left; the
    // game type last.
    void deleteAllObjects();

    uint32_t mNextMasterTryTime = 0;
    float mGridSize = default_grid_size;
    uint32_t mBotsPerTeam = 0;
    GridDatabase* mDatabase;
    array<GameObject*> mGameObjects;
    array<DeleteRef> mPendingDeleteObjects;
    array<safe_ptr<GameObject>> mScopeAlwaysList;
    uint32_t mCurrentTime = 0;
    ref_ptr<GameNetInterface> mNetInterface;
    safe_ptr<MasterServerConnection> mConnectionToMaster;
    safe_ptr<GameType> mGameType;
    Scoreboard mScoreboard;
    bool mShuttingDown = false;
    bool mBound = false;
};

} // namespace orvane
