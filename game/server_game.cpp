#include "game/server_game.h"

#include "core/byte_buffer.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "game/client_ref.h"
#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/game_object.h"
#include "game/game_services.h"
#include "game/game_type.h"

namespace orvane
{

ServerGame::ServerGame(const address& bind_address, uint32_t max_players, const char* host_name)
    : Game(bind_address), mMaxPlayers(max_players), mHostName(host_name)
{
    // Also what lets introduced clients in: their handshake starts with a
    // challenge request, which only a host that takes connections answers.
    getNetInterface()->set_allows_connections(true);
}

ServerGame::~ServerGame()
{
    mShuttingDown = true;
    disconnectRemoteClients();
    removeAllBots();
    processDeleteList(0xFFFFFFFF);
    deleteAllObjects();
}

void ServerGame::disconnectRemoteClients()
{
    for(GameConnection* connection = GameConnection::getClientList(); connection;)
    {
        // Disconnecting may free the connection, and with it its link.
        GameConnection* const next = connection->getNextClient();
        if(!connection->isBotAI())
        {
            ref_ptr<byte_buffer> reason = new(__FILE__, __LINE__) byte_buffer(shutdown_reason);
            getNetInterface()->disconnect(connection, reason);
        }
        connection = next;
    }
}

// The server tick, in this order: the clock, bans, the socket, the bots, the
// master-server link, the clients' move-time credit, every live object's
// idle, the delete list, the packets out, then the 1000 ms scoreboards and
// the level change after game over.
void ServerGame::idle(uint32_t dt)
{
    mCurrentTime += dt;
    getNetInterface()->checkBanlistTimeouts(dt);
    getNetInterface()->process_socket();
    if(BotSystem* const bots = gameServices().bots)
        bots->tick(float(dt));
    checkConnectionToMaster(dt);
    for(GameConnection* connection = GameConnection::getClientList(); connection;
        connection = connection->getNextClient())
        connection->addToTimeCredit(dt);

    // By index: objects added during the walk are idled in this tick too.
    for(uint32_t i = 0; i < mGameObjects.size(); i++)
    {
        GameObject* const object = mGameObjects[i];
        if(object->isDeleted())
            continue;
        Move move = object->getCurrentMove();
        move.time = dt;
        object->setCurrentMove(move);
        object->idle(ServerIdleMainLoop);
    }

    processDeleteList(dt);
    updatePlacesAfterScoring();
    getNetInterface()->check_for_packet_sends();
    if(mScoreboardTimer.update(dt))
    {
        mScoreboardTimer.reset(scoreboard_period);
        sendScoreboards();
    }
    if(mLevelSwitchTimer.update(dt))
        cycleLevel(-1);
}

void ServerGame::updatePlacesAfterScoring()
{
    bool scored = false;
    for(uint32_t i = 0; i < mScoreboard.getClientCount(); i++)
    {
        ClientRef* const record = mScoreboard.getClient(i);
        scored = scored || record->score != record->placedScore;
        record->placedScore = record->score;
    }
    if(scored)
        if(GameType* const gameType = getGameType())
            gameType->updateClientPlaces();
}

void ServerGame::gameEnded()
{
    mLevelSwitchTimer.reset(level_change_delay);
}

} // namespace orvane
