#pragma once
// GameObject: the base of everything that lives in a game (ships, shots,
// items, flags, walls, zones, turrets, the game type). It is a net_object, so
// the server can replicate it, and it ties the object to one Game: the object
// list, the spatial grid and the delete list. Its virtual hooks are how the
// game, the game type, the client and the network drive each object.
//
// Lifetime: made by its class's constructor (server: level load, spawning,
// weapons; client: replication), joins a game with addToGame, is marked with
// deleteObject and freed by the game's delete list, or freed at once when its
// level ends. The destructor takes it out of the grid and the object list.
// Never freed while a tick walks the object list: deleteObject only queues.
// Main thread only.

#include "core/array.h"
#include "core/bit_stream.h"
#include "core/ranged_values.h"
#include "core/rect.h"
#include "core/string.h"
#include "game/damage_info.h"
#include "game/move.h"
#include "game/object_type_mask.h"
#include "replicator/net_object.h"

#include <cstdint>

namespace orvane
{

class ControlObjectConnection;
class Game;
class GameConnection;

// Why an object's idle runs.
enum IdleCallPath : uint32_t
{
    ServerIdleMainLoop = 0,
    // The server replays a move received from the controlling client.
    ServerIdleControlFromClient = 1,
    // The client steps a replicated object.
    ClientIdleMainRemote = 2,
    // The client steps its own control object.
    ClientIdleControlMain = 3,
    // The client replays its pending moves after a correction.
    ClientIdleControlReplay = 4,
};

class GameObject : public net_object
{
public:
    struct KeyValue
    {
        string key;
        string value;
    };

    // Team -1 means none.
    using TeamIndex = int_ranged<-1, 15>;

    // The replication state whose bit is set in the update that creates a
    // client's copy (which carries every state), and only there.
    static constexpr uint32_t InitialState = 1;

    GameObject();
    // Member by member, except that the copy starts in no game and outside
    // the grid: the list and the grid hold the original, not the copy.
    GameObject(const GameObject& other);
    // Leaves the game first.
    ~GameObject() override;
    GameObject& operator=(const GameObject&) = delete;

    type_record* get_type_record() const override { return get_global_type_record(this); }
    // Registers the class, with no fields and no class index.
    static void register_class(type_database& db);
    // A replicated object arriving on a client joins the client game and is
    // accepted; refused when this process has no client game.
    bool on_replicant_add(replicant_connection* connection) override;

    // ---- Hooks -------------------------------------------------------------
    virtual void onAddedToGame(Game* game) {}
    virtual void addBotObjective(Game* game) {}
    virtual void onClientReady() {}
    // The client draws in ascending order.
    virtual int32_t getRenderSortValue() { return 0; }
    virtual void render() {}
    // Calls render() for layer 1.
    virtual void render(uint32_t layer);
    virtual bool getCollisionPoly(array<vec2>& polygon) { return false; }
    virtual bool getCollisionCircle(uint32_t state_index, vec2& center, float& radius) { return false; }
    virtual void idle(IdleCallPath path) {}
    virtual void writeControlState(bit_stream& stream) {}
    virtual void readControlState(bit_stream& stream) {}
    virtual float getHealth() { return 1.0f; }
    virtual bool isDestroyed() { return false; }
    virtual void controlMoveReplayComplete() {}
    // The centre of the extent.
    virtual vec2 getRenderPos() { return mExtent.getCenter(); }
    virtual vec2 getActualPos() { return mExtent.getCenter(); }
    virtual vec2 getRenderVel() { return vec2(); }
    virtual vec2 getActualVel() { return vec2(); }
    virtual void setActualPos(const vec2& position) {}
    // True: stop and respond as against a solid object. Both objects' hooks
    // are asked for every candidate contact; pickups and triggers act here.
    virtual bool collide(GameObject* other) { return false; }
    virtual void damageObject(DamageInfo* damage) {}
    // The rest of a level-file line (words after the class name).
    virtual void processArguments(int32_t argc, const char** argv) {}

    // ---- The game ----------------------------------------------------------
    // Joins the object list and the grid, stamps the creation time, then
    // calls onAddedToGame. The object must be in no game.
    void addToGame(Game* game);
    // Leaves the grid and the object list; nothing when in no game.
    void removeFromGame();
    void addToDatabase();
    void removeFromDatabase();
    bool isInDatabase() const { return mInDatabase; }

    // Moves the object in the grid (from under the old extent) and stores it.
    void setExtent(const Rect& extent);
    const Rect& getExtent() const { return mExtent; }

    // Marks the object deleted; in a game it is freed by the delete list once
    // delay ms have passed, otherwise at once.
    void deleteObject(uint32_t delay = 0);

    // The grid queries of the object's game; nothing (null) in no game.
    void findObjects(uint32_t type_mask, array<GameObject*>& result, const Rect& area);
    GameObject* findObjectLOS(uint32_t type_mask, uint32_t state_index, const vec2& start, const vec2& end,
                              float& hit_time, vec2& hit_normal);

    // Damages every object of type_mask within outer_radius of position that
    // no wall hides, scaled down from full at inner_radius to nothing at
    // outer_radius; pushes with force. On a client copy only the impulse acts.
    void radiusDamage(const vec2& position, float inner_radius, float outer_radius, uint32_t type_mask,
                      const DamageInfo& damage, float force);

    // True when this object has a collision polygon that holds the other
    // object's actual position.
    bool contains(GameObject* other);
    // The square around the collision circle of the state, else the bounding
    // box of the collision polygon, else (0, 0, 0, 0).
    Rect getBounds(uint32_t state_index);

    // Counted: two disables need two enables.
    void disableCollision() { mDisableCollisionCount++; }
    void enableCollision() { mDisableCollisionCount--; }
    bool isCollisionEnabled() const { return mDisableCollisionCount == 0; }

    // Puts the object on its game's scope-always list.
    void setScopeAlways();

    GameConnection* getOwner() const;
    void setOwner(GameConnection* owner);
    // The game connection whose player flies this object, or null (also for
    // a connection of another kind).
    GameConnection* getControllingClient() const;
    void setControllingClient(ControlObjectConnection* client);
    // A controlling client is alive.
    bool isControlled() const;

    int getTeam() const { return mTeam; }
    Game* getGame() const { return mGame; }
    uint32_t getObjectTypeMask() const { return mObjectTypeMask; }
    uint32_t getCreationTime() const { return mCreationTime; }
    const char* getName() const { return mName.c_str(); }
    void setName(const char* name) { mName = string(name); }
    const Move& getCurrentMove() const { return mCurrentMove; }
    void setCurrentMove(const Move& move) { mCurrentMove = move; }
    const Move& getLastMove() const { return mLastMove; }
    bool isDeleted() const { return (mObjectTypeMask & DeletedType) != 0; }

    // One shared scratch list for query results. A user clears it before its
    // query and consumes the results before anything else queries into it;
    // code that calls hooks while walking its results takes a list of its
    // own (GridDatabase::ScratchList) instead.
    static array<GameObject*>& getFillVector();

    // The grid's stamp of the query that last reported this object.
    uint32_t mLastQueryId = 0;

protected:
    Game* mGame = nullptr;
    uint32_t mCreationTime = 0;
    safe_ptr<ControlObjectConnection> mControllingClient;
    safe_ptr<GameConnection> mOwner;
    int32_t mDisableCollisionCount = 0;
    bool mInDatabase = false;
    string mName;
    // No operation adds entries.
    array<KeyValue> mKeyValueList;
    Rect mExtent;
    uint32_t mObjectTypeMask = GameObjectType;
    Move mLastMove;
    Move mCurrentMove;
    TeamIndex mTeam;

    // A client's check of a position and velocity its server sent: false,
    // with a rate-limited log line, when either is not finite; the caller
    // then keeps what it has.
    bool acceptReplicatedMotion(const vec2& position, const vec2& velocity);

private:
    void damageOneObject(GameObject* victim, const vec2& position, float inner_radius, float outer_radius,
                         const DamageInfo& damage, float force);
};

} // namespace orvane
