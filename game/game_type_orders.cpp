// What players and bots ask of the game type on the server: loadouts, voice
// orders, and the bots' questions about their tasks and flags.
#include "game/game_type.h"

#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/item.h"
#include "game/ship.h"

namespace orvane
{

namespace
{

// Health per second a loadout zone gives a ship inside it.
constexpr float loadout_zone_repair_rate = 0.08f;

// The quick-chat orders the game type acts on.
enum VoiceCommand : uint32_t
{
    // Compared with the number a client passes to processVOCommand; any other number makes the
    // game type do nothing for that order.
    VoiceNeedDefense = 10,
    VoiceDefendingBase = 14,
    VoiceIncomingEnemies = 22,
    VoiceHelp = 30,
    VoiceAttack = 32,
    VoiceRepairThis = 49,
    VoiceRepairMe = 50,
};

// True only while a bot system exists and has bots enabled; the ghost-always orders below check
// only that the system exists.
bool botsOn()
{
    BotSystem* const bots = gameServices().bots;
    return bots && bots->botsEnabled();
}

} // namespace

// ---- Loadouts -------------------------------------------------------------------------

void GameType::clientRequestLoadout(GameConnection* connection, const array<uint32_t>& loadout)
{
    // Each tracker entry for this connection whose control object exists gets the loadout the
    // connection already holds, through updateShipLoadout.
    for(uint32_t i = 0; i < mLoadoutTrackers.size(); i++)
    {
        GameConnection* const tracked = mLoadoutTrackers[i].connection;
        if(tracked == connection && tracked->getControlObject())
            updateShipLoadout(tracked->getControlObject());
    }
}

void GameType::updateShipLoadout(GameObject* ship)
{
    // A ship with no controlling client, or whose client has no record, keeps its loadout.
    GameConnection* const client = ship->getControllingClient();
    ClientRef* const record = client ? client->getClientRef() : nullptr;
    if(record)
        setClientShipLoadout(record, client->getLoadout());
}

void GameType::setClientShipLoadout(ClientRef* record, const array<uint32_t>& loadout)
{
    GameConnection* const connection = record->clientConnection;
    Ship* const ship = connection ? dynamic_cast<Ship*>(connection->getControlObject()) : nullptr;
    // Only a loadout of exactly five entries reaches the ship, in order; any other size, or a
    // control object that is not a Ship, is ignored.
    if(loadout.size() != 5 || !ship)
        return;
    ship->setLoadout(loadout[0], loadout[1], loadout[2], loadout[3], loadout[4]);
}

void GameType::clearClientLoadouts()
{
    // Each tracked connection that can still post events is told to close its loadout menu; the
    // trackers stay in the list.
    for(const LoadoutShipTracker& tracker : mLoadoutTrackers)
    {
        GameConnection* const connection = tracker.connection;
        if(connection && connection->canPostNetEvent())
            connection->call(&GameConnection::rpc_s2cCancelLoadoutMenu);
    }
}

void GameType::shipTouchLoadoutZone(GameObject* ship, GameObject* zone)
{
    GameConnection* const client = ship->getControllingClient();
    if(!client || mGameOver || zone->contains(ship))
        return;
    DamageInfo repair{};
    // Move time is in milliseconds, so a 32 ms move gives 0.08 × 32 × 0.001 = 0.00256; the amount
    // is negated so the damage call carries a repair.
    repair.damageAmount = -(loadout_zone_repair_rate * float(ship->getCurrentMove().time) * 0.001f);
    repair.damagingObject = ship;
    ship->damageObject(&repair);
    // The repair above runs on every touch, but only a client's first touch adds a tracker and
    // opens its loadout menu; later touches return here.
    for(const LoadoutShipTracker& tracker : mLoadoutTrackers)
        if(tracker.connection == client)
            return;
    LoadoutShipTracker tracker;
    tracker.connection = client;
    tracker.zone = zone;
    mLoadoutTrackers.push_back(tracker);
    if(client->canPostNetEvent())
        client->call(&GameConnection::rpc_s2cEnterLoadoutMenu);
}

// ---- Voice orders -----------------------------------------------------------------------

void GameType::processVOCommand(GameConnection* connection, uint32_t command)
{
    // A game whose mask is exactly the base or hunters mask acts on no voice order.
    if(mGameTypeMask == BaseGameTypeMask || mGameTypeMask == HuntersGameTypeMask)
        return;
    Ship* const ship = dynamic_cast<Ship*>(connection->getControlObject());
    if(!ship || !mGame)
        return;
    // An order is tried as a static waypoint first; only one that is not becomes a ghost-always
    // waypoint, and one that is neither does nothing.
    if(displayVOStaticWaypoint(ship, command))
    {
        // The team gets a fixed marker where the ship stood when the order came.
        const vec2 position = ship->getActualPos();
        ref_ptr<functor> call = GameConnection::call_prepare(&GameConnection::rpc_s2cAddVOStaticWaypoint,
                                                             position.x, position.y, command);
        getScoreboard().postRPCToTeam(call, ship->getTeam());
        return;
    }
    if(displayVOGhostAlwaysWaypoint(ship, command))
    {
        ship->setScopeAlways();
        ship->addVOWaypoint(command);
    }
}

// The orders that mark a place for the team.
bool GameType::displayVOStaticWaypoint(Ship* ship, uint32_t command)
{
    switch(command)
    {
    case VoiceIncomingEnemies:
    case VoiceRepairThis:
        // These orders refresh the repairable tasks of the ship's team only when bots are on, but
        // count as a waypoint either way.
        if(botsOn())
            gameServices().bots->updateRepairableTasks(getAITaskManager(ship->getTeam()));
        return true;
    case VoiceNeedDefense:
    case VoiceDefendingBase:
    case VoiceAttack:
        return true;
    default:
        return false;
    }
}

// The orders that call a bot to the ship and show the ship to everyone.
bool GameType::displayVOGhostAlwaysWaypoint(Ship* ship, uint32_t command)
{
    BotSystem* const bots = gameServices().bots;
    switch(command)
    {
    case VoiceHelp:
        // An escort is sent whenever a bot system exists, even with bots disabled.
        if(bots)
            bots->sendEscort(ship);
        return true;
    case VoiceRepairMe:
        // A repairer goes only to a ship whose health is below 1.
        if(bots && ship->getHealth() < 1)
            bots->sendRepairer(ship);
        return true;
    default:
        return false;
    }
}

// ---- Bots ----------------------------------------------------------------------------------

void GameType::registerGameTasks(Ship* botShip)
{
    if(BotSystem* const bots = gameServices().bots)
        bots->addBaseTasks(botShip);
}

AITaskManager* GameType::getAITaskManager(int32_t team)
{
    // A negative team or one past the managers list gives null, which makes the assignment calls
    // below do nothing.
    if(team < 0 || uint32_t(team) >= mBotTaskManagers.size())
        return nullptr;
    return mBotTaskManagers[uint32_t(team)];
}

void GameType::assignmentFailed(Ship* ship)
{
    AITaskManager* const manager = getAITaskManager(ship->getTeam());
    if(manager && gameServices().bots)
        gameServices().bots->assignmentFailed(manager, ship);
}

void GameType::assignmentComplete(Ship* ship)
{
    AITaskManager* const manager = getAITaskManager(ship->getTeam());
    if(manager && gameServices().bots)
        gameServices().bots->assignmentCompleted(manager, ship);
}

// A flag is an item of the class "FlagItem" or one derived from it; the
// hunters' flag counters are not.
bool GameType::shipHasFlag(Ship* ship)
{
    // Without a type database or a FlagItem class, no ship counts as having a flag.
    type_database* const db = gameServices().typeDatabase;
    type_database::type_rep* const flag = db ? db->find_type("FlagItem") : nullptr;
    if(!ship || !flag)
        return false;
    for(const safe_ptr<Item>& item : ship->getMountedItems())
    {
        if(!item)
            continue;
        // Walks from the item's class up through each super link, so a class two levels below
        // FlagItem matches on its second step.
        for(type_database::type_rep* rep = db->find_type(item->get_type_record()); rep; rep = rep->super)
            if(rep == flag)
                return true;
    }
    return false;
}

} // namespace orvane
