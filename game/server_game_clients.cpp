// The server game's clients: joining, leaving, and the scoreboard a joining
// client is sent.
#include "game/server_game.h"

#include "core/log.h"
#include "game/client_ref.h"
#include "game/game_connection.h"
#include "game/game_type.h"

namespace orvane
{

void ServerGame::addClient(GameConnection* connection)
{
    if(!connection->isBotAI())
    {
        for(uint32_t i = 0; i < mLevelNames.size(); i++)
            connection->call(&GameConnection::rpc_s2cAddLevel, mLevelNames[i], mLevelTypes[i]);
        setupClientScoreboard(connection);
        mPlayerCount++;
    }
    ClientRef* const record = mScoreboard.addClient();
    record->name = connection->getClientName();
    record->clientConnection = connection;
    record->isBot = connection->isBotAI();
    record->team = -1;
    connection->setClientRef(record);
    if(GameType* const game_type = getGameType())
        game_type->serverAddClient(connection, connection->getTeamAffinity());

    const bool announce = connection->getAnnounce();
    ref_ptr<functor> added = GameConnection::call_prepare(&GameConnection::rpc_s2cAddClient, record->name, false,
                                                          announce, connection->isBotAI());
    mScoreboard.postRPCToAll(added);
    ref_ptr<functor> joined = GameConnection::call_prepare(&GameConnection::rpc_s2cClientJoinedTeam, record->name,
                                                           uint32_t(record->team), announce);
    mScoreboard.postRPCToAll(joined);
    if(!connection->isBotAI())
        balanceAIs();
}

void ServerGame::removeClient(GameConnection* connection)
{
    if(mShuttingDown)
        return;
    if(GameType* const game_type = getGameType())
        game_type->serverRemoveClient(connection);
    if(!connection->isBotAI())
    {
        if(mPlayerCount > 0)
            mPlayerCount--;
        balanceAIs();
    }
}

void ServerGame::removeBot(GameConnection* bot)
{
    removeClient(bot);
    if(mBotCount > 0)
        mBotCount--;
}

void ServerGame::setupClientScoreboard(GameConnection* connection)
{
    if(GameType* const game_type = getGameType())
        connection->call(&GameConnection::rpc_s2cResetScoreboard, game_type->getLevelName(),
                         game_type->getLevelDescription(), game_type->getGameTypeString(),
                         game_type->getInstructionString(), game_type->getGameTypeMask(),
                         game_type->getScoreLimit());
    for(uint32_t i = 0; i < mScoreboard.teamCount(); i++)
    {
        const Team& team = mScoreboard.getTeam(i);
        connection->call(&GameConnection::rpc_s2cAddTeam, team.name, team.color.r, team.color.g, team.color.b);
        connection->call(&GameConnection::rpc_s2cSetTeamScore, i, uint32_t(team.score));
    }
    for(uint32_t i = 0; i < mScoreboard.getClientCount(); i++)
    {
        ClientRef* const record = mScoreboard.getClient(i);
        GameConnection* const owner = record->clientConnection;
        const bool announce = owner ? owner->getAnnounce() : true;
        connection->call(&GameConnection::rpc_s2cAddClient, record->name, owner == connection, announce,
                         owner && owner->isBotAI());
        connection->call(&GameConnection::rpc_s2cClientJoinedTeam, record->name, uint32_t(record->team), announce);
    }
}

} // namespace orvane
