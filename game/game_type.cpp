#include "game/game_type.h"

#include "core/context.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/intern.h"
#include "game/server_game.h"
#include "game/ship.h"

namespace orvane
{

GameType::GameType()
    : mGameTypeString(intern("KrizzMatch")), mInstructionString(intern("Krizz as many ships as you can!"))
{
    mObjectTypeMask = GameTypeType;
    set_replicable();
}

void GameType::register_class(type_database& db)
{
    db.begin_class("GameType", get_global_type_record<GameType>(), get_global_type_record<GameObject>(), true);
    db.end_class();
}

void GameType::onAddedToGame(Game* game)
{
    game->setGameType(this);
}

void GameType::perform_scope_query(replicant_connection* connection)
{
    connection->object_in_scope(this);
    if(!mGame || connection->get_replicant_index(this) == no_replicant_index)
        return;
    for(const safe_ptr<GameObject>& object : mGame->getScopeAlwaysList())
        if(object.is_valid() && object->is_replicable())
            connection->object_in_scope(object);
    GameConnection* const client = dynamic_cast<GameConnection*>(connection);
    ClientRef* const record = client ? client->getClientRef() : nullptr;
    GameObject* const controlled = client ? client->getControlObject() : nullptr;
    if(record && record->readyForRegularGhosts && controlled && controlled->is_replicable())
        connection->object_in_scope(controlled);
}

void GameType::serverAddClient(GameConnection* connection, int32_t)
{
    connection->set_scope_object(this);
}

bool GameType::objectCanDamageObject(GameObject* damager, GameObject* victim)
{
    if(!damager)
        return true;
    if(damager->getOwner() == victim->getOwner())
        return true;
    if(!mGame || mGame->getScoreboard().teamCount() < 2)
        return true;
    return damager->getTeam() != victim->getTeam();
}

void GameType::serverRemoveClient(GameConnection* connection)
{
    const indexed_string name = connection->getClientName();
    if(mGame)
        mGame->getScoreboard().removeClient(connection);
    if(Ship* const ship = dynamic_cast<Ship*>(connection->getControlObject()))
        ship->kill();
    if(mGame)
    {
        ref_ptr<functor> call = GameConnection::call_prepare(&GameConnection::rpc_s2cRemoveClient, name, true);
        mGame->getScoreboard().postRPCToAll(call);
    }
}

void GameType::changeClientTeam(GameConnection* connection, int32_t team)
{
    if(!mGame)
        return;
    Scoreboard& scoreboard = mGame->getScoreboard();
    const int32_t teams = int32_t(scoreboard.teamCount());
    ClientRef* const record = connection->getClientRef();
    if(teams < 2 || !record || (team != -1 && (team < 0 || team >= teams)))
        return;
    if(Ship* const ship = dynamic_cast<Ship*>(connection->getControlObject()))
        ship->kill();
    // A record's team from an earlier level may lie outside this one's teams.
    const int32_t current = record->team >= 0 && record->team < teams ? record->team : -1;
    record->team = team == -1 ? (current + 1) % teams : team;
    ref_ptr<functor> call = GameConnection::call_prepare(&GameConnection::rpc_s2cClientJoinedTeam,
                                                         connection->getClientName(), uint32_t(record->team), true);
    scoreboard.postRPCToAll(call);
    record->respawnTimer.reset(1500);
    if(ServerGame* const server = dynamic_cast<ServerGame*>(mGame))
        server->balanceAIs();
}

void GameType::serverAdvanceWeapon(GameConnection* connection, bool)
{
    if(Ship* const ship = dynamic_cast<Ship*>(connection->getControlObject()))
        ship->selectWeapon();
}

Color GameType::getShipColor(Ship* ship)
{
    if(mGame && mGame->getScoreboard().teamCount() == 1)
        return Ship::getDefaultShipColor(ship->getDefaultShipColorIndex());
    return getTeamColor(ship->getTeam());
}

Color GameType::getTeamColor(int32_t team)
{
    Team* const found = mGame ? mGame->getScoreboard().findTeam(team) : nullptr;
    return found ? found->color : Color(0.8f, 0.8f, 0.8f);
}

} // namespace orvane
