/*
 * Manages each object's life in a game: joining and leaving, its entry in the game's grid
 * database, deletion, area queries and blast damage. addToGame puts the object in the game's
 * object list, stamps its creation time and files it in the grid under its extent. removeFromGame,
 * which the destructor also runs, undoes both steps. mGame and mInDatabase together record where
 * the object is registered, and each helper checks them, so a repeated call does nothing. Queries
 * and damage go through the game's grid database and do nothing while the object has no game.
 */
#include "game/game_object.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "core/log_budget.h"
#include "core/type_database.h"
#include "game/collision_geometry.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/grid_database.h"

namespace orvane
{

GameObject::GameObject() = default;

// A copy takes the source's data but belongs to no game and has no grid entry. It must be added
// with addToGame before queries or damage act on it.
GameObject::GameObject(const GameObject& other)
    : net_object(other), mLastQueryId(other.mLastQueryId), mGame(nullptr), mCreationTime(other.mCreationTime),
      mControllingClient(other.mControllingClient), mOwner(other.mOwner),
      mDisableCollisionCount(other.mDisableCollisionCount), mInDatabase(false), mName(other.mName),
      mKeyValueList(other.mKeyValueList), mExtent(other.mExtent), mObjectTypeMask(other.mObjectTypeMask),
      mLastMove(other.mLastMove), mCurrentMove(other.mCurrentMove), mTeam(other.mTeam)
{
}

void GameObject::register_class(type_database& db)
{
    db.begin_class("GameObject", get_global_type_record<GameObject>(), get_global_type_record<net_object>(), false);
    db.end_class();
}

GameObject::~GameObject()
{
    removeFromGame();
}

bool GameObject::on_replicant_add(replicant_connection* connection)
{
    Game* const client_game = gameServices().clientGame;
    // Without a client game the replicant is not added and false is returned; otherwise it joins
    // that game.
    if(!client_game)
        return false;
    addToGame(client_game);
    return true;
}

void GameObject::render(uint32_t layer)
{
    // Only layer 1 draws, through the parameterless render.
    if(layer == 1)
        render();
}

void GameObject::addToGame(Game* game)
{
    // An object belongs to at most one game at a time.
    core_assert(mGame == nullptr);
    game->addToGameObjectList(this);
    mCreationTime = game->getCurrentTime();
    // mGame is set before addToDatabase, which returns early while it is null. onAddedToGame runs
    // last, so the hook sees the object already listed and filed.
    mGame = game;
    addToDatabase();
    onAddedToGame(game);
}

void GameObject::removeFromGame()
{
    if(!mGame)
        return;
    // The grid entry is removed while mGame still points at the game that owns the grid.
    removeFromDatabase();
    mGame->removeFromGameObjectList(this);
    mGame = nullptr;
}

void GameObject::addToDatabase()
{
    if(mInDatabase || !mGame)
        return;
    mInDatabase = true;
    mGame->getGridDatabase()->addToExtents(this, mExtent);
}

void GameObject::removeFromDatabase()
{
    if(!mInDatabase || !mGame)
        return;
    mInDatabase = false;
    mGame->getGridDatabase()->removeFromExtents(this, mExtent);
}

void GameObject::setExtent(const Rect& extent)
{
    // When the object is filed, it leaves the old extent's cells and joins the new ones. Otherwise
    // only the stored extent changes, and a later addToDatabase files it under that extent.
    if(mGame && mInDatabase)
    {
        GridDatabase* const grid = mGame->getGridDatabase();
        grid->removeFromExtents(this, mExtent);
        grid->addToExtents(this, extent);
    }
    mExtent = extent;
}

void GameObject::deleteObject(uint32_t delay)
{
    // The deleted mark is set before anything else. Without a game the object is freed at once, so
    // the caller must not touch it afterwards.
    mObjectTypeMask |= DeletedType;
    if(!mGame)
    {
        delete this;
        return;
    }
    mGame->addToDeleteList(this, delay);
}

void GameObject::findObjects(uint32_t type_mask, array<GameObject*>& result, const Rect& area)
{
    if(mGame)
        mGame->getGridDatabase()->findObjects(type_mask, result, area);
}

GameObject* GameObject::findObjectLOS(uint32_t type_mask, uint32_t state_index, const vec2& start, const vec2& end,
                                      float& hit_time, vec2& hit_normal)
{
    if(!mGame)
        return nullptr;
    return mGame->getGridDatabase()->findObjectLOS(type_mask, state_index, start, end, hit_time, hit_normal);
}

void GameObject::radiusDamage(const vec2& position, float inner_radius, float outer_radius, uint32_t type_mask,
                              const DamageInfo& damage, float force)
{
    if(!mGame)
        return;
    // The victims' damage hooks may set off further blasts that query again,
    // so the results live in a list of this call's own.
    GridDatabase::ScratchList found(mGame->getGridDatabase());
    // The search area is the square around outer_radius, and damageOneObject skips any object in
    // its corners farther than outer_radius.
    Rect area(position, position);
    area.expand(vec2(outer_radius, outer_radius));
    mGame->getGridDatabase()->findObjects(type_mask, found.objects(), area);

    DamageInfo record = damage;
    if(is_replicant())
        record.damageAmount = 0; // clients apply impulses only
    for(GameObject* victim : found.objects())
        damageOneObject(victim, position, inner_radius, outer_radius, record, force);
}

void GameObject::damageOneObject(GameObject* victim, const vec2& position, float inner_radius, float outer_radius,
                                 const DamageInfo& damage, float force)
{
    // A victim freed by an earlier victim's blast stays listed in its game
    // until its delete-list entry runs out, so the pointer is still good.
    const vec2 delta = victim->getActualPos() - position;
    const float distance = delta.len();
    if(distance > outer_radius)
        return;
    GameType* const game_type = mGame ? mGame->getGameType() : nullptr;
    // The game type can rule out damage from damagingObject to this victim.
    if(game_type && !game_type->objectCanDamageObject(damage.damagingObject, victim))
        return;
    float hit_time;
    vec2 hit_normal;
    // Any barrier on the line between the blast and the victim shields the victim completely.
    if(findObjectLOS(BarrierType, 0, position, victim->getActualPos(), hit_time, hit_normal))
        return;

    DamageInfo local = damage;
    local.impulseVector = delta;
    local.impulseVector.normalize();
    local.collisionPoint = victim->getActualPos() - damage.impulseVector;
    float falloff = 1;
    // Strength is full inside inner_radius and falls linearly to 0 at outer_radius. For example,
    // inner 10, outer 30 and distance 20 give 1 - 10/20 = 0.5. Equal radii keep full strength out
    // to the edge and avoid dividing by zero.
    if(distance >= inner_radius && outer_radius > inner_radius)
        falloff = 1 - (distance - inner_radius) / (outer_radius - inner_radius);
    local.impulseVector *= force * falloff;
    local.damageAmount *= falloff;
    victim->damageObject(&local);
}

bool GameObject::contains(GameObject* other)
{
    array<vec2> polygon;
    if(!getCollisionPoly(polygon))
        return false;
    return PolygonContains(polygon.begin(), polygon.size(), other->getActualPos());
}

Rect GameObject::getBounds(uint32_t state_index)
{
    vec2 center;
    float radius;
    // A collision circle takes precedence over a polygon, and an object with neither gets an empty
    // Rect.
    if(getCollisionCircle(state_index, center, radius))
        return Rect(center - vec2(radius, radius), center + vec2(radius, radius));
    array<vec2> polygon;
    if(getCollisionPoly(polygon) && !polygon.is_empty())
    {
        Rect bounds(polygon[0], polygon[0]);
        for(const vec2& point : polygon)
            bounds.unionPoint(point);
        return bounds;
    }
    return Rect();
}

void GameObject::setScopeAlways()
{
    if(mGame)
        mGame->setScopeAlwaysObject(this);
}

GameConnection* GameObject::getOwner() const
{
    return mOwner;
}

void GameObject::setOwner(GameConnection* owner)
{
    mOwner = owner;
}

GameConnection* GameObject::getControllingClient() const
{
    // Returns null when the controlling connection is gone or is not a GameConnection.
    return dynamic_cast<GameConnection*>(mControllingClient.get_pointer());
}

void GameObject::setControllingClient(ControlObjectConnection* client)
{
    mControllingClient = client;
}

bool GameObject::isControlled() const
{
    return mControllingClient.is_valid();
}

bool GameObject::acceptReplicatedMotion(const vec2& position, const vec2& velocity)
{
    // Finite values are accepted. A NaN or infinity is refused and logged within the one budget
    // that all objects share.
    if(position.isFinite() && velocity.isFinite())
        return true;
    // One budget for every replicated object: the server sends them all.
    static log_budget refusal_lines;
    uint64_t skipped = 0;
    if(!refusal_lines.allow(time(mGame ? mGame->getCurrentTime() : 0), skipped))
        return false;
    if(skipped)
        ORVANE_LOG("orvane_net", "%llu refusals of replicated values before this one went unlogged",
                   (unsigned long long)skipped);
    ORVANE_LOG("orvane_net", "%s: a position or velocity that is not finite was ignored",
               get_class_rep() ? get_class_rep()->name.c_str() : "object");
    return false;
}

array<GameObject*>& GameObject::getFillVector()
{
    // A single static list that every caller shares for the whole process.
    static array<GameObject*> fill_vector;
    return fill_vector;
}

} // namespace orvane
