// The server game's clients: joining and leaving.
#include "game/server_game.h"

#include "core/log.h"
#include "game/client_ref.h"
#include "game/game_connection.h"
#include "game/game_type.h"

namespace orvane
{

// Only a human is sent the level list and the whole board, and only a human counts in
// mPlayerCount. That board goes out before this client's own record exists, so it learns of itself
// from the two RPCs posted further down.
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
    // The record stays on team -1 until the game type places it. The joined-team RPC then sends
    // whatever team serverAddClient set, cast to uint32_t.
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
    // Only a human's arrival rebalances. A bot that balanceAIs adds and that arrives here starts
    // no further pass.
    if(!connection->isBotAI())
        balanceAIs();
}

void ServerGame::removeClient(GameConnection* connection)
{
    // During shutdown, the game type is not told and mPlayerCount is left as it is.
    if(mShuttingDown)
        return;
    if(GameType* const game_type = getGameType())
        game_type->serverRemoveClient(connection);
    // removeBot comes through here for every bot it frees. Because only a human's leaving
    // rebalances, removing bots inside balanceAIs never re-enters it.
    if(!connection->isBotAI())
    {
        if(mPlayerCount > 0)
            mPlayerCount--;
        balanceAIs();
    }
}

} // namespace orvane
