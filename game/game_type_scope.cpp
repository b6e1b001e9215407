// What each connection sees: the items every team's ships spot, the scope
// query the game type answers for every client's connection, and the
// messages a client is sent once it holds the game type.
#include "game/game_type.h"

#include "game/client_ref.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/item.h"
#include "game/ship.h"

#include <cmath>

namespace orvane
{

namespace
{

// Half-sizes of the area a ship sees with its sensor on and off.
const vec2 sensor_scope_half_size(1210, 945);
const vec2 plain_scope_half_size(750, 600);
// Half-sizes of the area in which ships spot an item of interest.
const vec2 sensor_spotting_half_size(1060, 795);
const vec2 plain_spotting_half_size(600, 450);

bool sensorActive(GameObject* object)
{
    Ship* const ship = dynamic_cast<Ship*>(object);
    return ship && ship->isSensorActive();
}

Rect scopeRect(GameObject* object)
{
    const vec2 center = object->getActualPos();
    const vec2 half = sensorActive(object) ? sensor_scope_half_size : plain_scope_half_size;
    return Rect(center - half, center + half);
}

// A ship spots an item when the item lies strictly inside its plain box, or
// its sensor box while the sensor is on.
bool shipSpots(Ship* ship, const vec2& itemPosition)
{
    const vec2 shipPosition = ship->getActualPos();
    const float dx = std::fabs(shipPosition.x - itemPosition.x);
    const float dy = std::fabs(shipPosition.y - itemPosition.y);
    if(ship->isSensorActive() && dx < sensor_spotting_half_size.x && dy < sensor_spotting_half_size.y)
        return true;
    return dx < plain_spotting_half_size.x && dy < plain_spotting_half_size.y;
}

} // namespace

// ---- Items of interest ---------------------------------------------------------------

void GameType::addItemOfInterest(Item* item)
{
    ItemOfInterest record;
    record.item = item;
    mItemsOfInterest.push_back(record);
}

void GameType::queryItemsOfInterest()
{
    // The shared list: nothing here calls a hook while its results are read.
    array<GameObject*>& ships = GameObject::getFillVector();
    for(ItemOfInterest& record : mItemsOfInterest)
    {
        record.teamMask = 0;
        Item* const item = record.item;
        if(!item)
            continue;
        const vec2 position = item->getActualPos();
        ships.clear();
        findObjects(ShipType, ships, Rect(position - sensor_spotting_half_size, position + sensor_spotting_half_size));
        for(GameObject* found : ships)
        {
            Ship* const ship = dynamic_cast<Ship*>(found);
            const int32_t team = found->getTeam();
            if(ship && team >= 0 && team < 32 && shipSpots(ship, position))
                record.teamMask |= 1u << team;
        }
    }
}

// ---- Scope ------------------------------------------------------------------------------

void GameType::game_object_in_scope(replicant_connection* connection, GameObject* object)
{
    if(object->is_replicable())
        connection->object_in_scope(object);
}

void GameType::perform_scope_query(replicant_connection* connection)
{
    game_object_in_scope(connection, this);
    // Until the peer holds the game type, nothing else: the level's walls and
    // clock come first (on_replicant_available).
    if(connection->get_replicant_index(this) == net_object::no_replicant_index)
        return;
    for(const safe_ptr<GameObject>& object : mGame->getScopeAlwaysList())
        if(object)
            game_object_in_scope(connection, object);
    GameConnection* const client = dynamic_cast<GameConnection*>(connection);
    ClientRef* const record = client ? client->getClientRef() : nullptr;
    GameObject* const control = client ? client->getControlObject() : nullptr;
    if(!record || !record->readyForRegularGhosts || !control)
        return;
    performProxyScopeQuery(control, client);
    game_object_in_scope(connection, control);
}

void GameType::performProxyScopeQuery(GameObject* object, GameConnection* connection)
{
    // The shared list: putting objects in scope calls no hook.
    array<GameObject*>& found = GameObject::getFillVector();
    found.clear();
    const bool teams = getScoreboard().teamCount() > 1;
    if(teams)
        for(const ItemOfInterest& record : mItemsOfInterest)
        {
            Item* const item = record.item;
            const int32_t team = object->getTeam();
            if(!item || team < 0 || team >= 32 || !(record.teamMask & (1u << team)))
                continue;
            game_object_in_scope(connection, item);
            if(Ship* const carrier = item->getMount())
                game_object_in_scope(connection, carrier);
        }
    if(connection->isInCommanderMap() && teams)
        collectTeamView(connection, found);
    else
        findObjects(AllObjectTypes, found, scopeRect(object));
    for(GameObject* seen : found)
        if(!((seen->getObjectTypeMask() & ProxyScopeType) && seen->getOwner() == connection))
            game_object_in_scope(connection, seen);
}

// The commander map shows everything around the client's own ship and what
// the map shows around each teammate's ship.
void GameType::collectTeamView(GameConnection* connection, array<GameObject*>& found)
{
    Scoreboard& scoreboard = getScoreboard();
    ClientRef* const own = connection->getClientRef();
    if(!own)
        return;
    GameObject* const ownShip = connection->getControlObject();
    for(uint32_t i = 0; i < scoreboard.getClientCount(); i++)
    {
        ClientRef* const record = scoreboard.getClient(i);
        GameConnection* const teammate = record->clientConnection;
        GameObject* const ship = teammate ? teammate->getControlObject() : nullptr;
        if(record->team != own->team || !ship)
            continue;
        findObjects(ship == ownShip ? AllObjectTypes : CommandMapVisType, found, scopeRect(ship));
    }
}

// ---- A client that holds the game type ----------------------------------------------------

void GameType::on_replicant_available(replicant_connection* connection)
{
    GameConnection* const client = dynamic_cast<GameConnection*>(connection);
    if(!client)
        return;
    // The empty list clears the client's walls at once; the level's walls,
    // the clock, game over and the sync message follow as the connection
    // takes them.
    client->call(&GameConnection::rpc_s2cAddVoid, array<float>());
    client->sendLevelWalls(this);
}

} // namespace orvane
