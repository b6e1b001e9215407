/*
 * Connects the server browser to the running program. The clock and nonces come from the journaled
 * time and the installed random generator. Pings, queries, master requests and joins go to
 * whatever client game gameServices() holds at the moment of each call. Nothing is cached, so each
 * call sees the current client game, or finds none.
 */
#include "ui/server_browser_link.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "core/random_generator.h"
#include "game/game.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"
#include "game/main.h"
#include "game/master_server_connection.h"

namespace orvane
{

namespace
{
// Shared by ping and query: finds the client game's network interface, or logs the datagram's kind
// and the server when there is none, and the caller then sends nothing.
GameNetInterface* clientInterface(const char* what, const address& server)
{
    Game* const client = gameServices().clientGame;
    GameNetInterface* const network = client ? client->getNetInterface() : nullptr;
    if(!network)
        ORVANE_LOG("orvane_net", "no client game to send the %s to %s", what, server.to_string().c_str());
    return network;
}
} // namespace

time GameServerBrowserLink::now()
{
    return time::get_current();
}

uint64_t GameServerBrowserLink::newNonce()
{
    random_generator* const random = gameServices().random;
    core_assert(random); // the application installs its generator before any screen runs
    return random->random_nonce();
}

void GameServerBrowserLink::sendPing(const address& server, uint64_t nonce)
{
    if(GameNetInterface* const network = clientInterface("ping", server))
        network->sendPing(server, nonce);
}

void GameServerBrowserLink::sendQuery(const address& server, uint64_t nonce, uint32_t token)
{
    if(GameNetInterface* const network = clientInterface("query", server))
        network->sendQuery(server, nonce, token);
}

bool GameServerBrowserLink::queryMaster()
{
    Game* const client = gameServices().clientGame;
    MasterServerConnection* const master = client ? client->getConnectionToMaster() : nullptr;
    // With no client game or no master link, no request is made, and false tells the browser that
    // no lists will come back.
    if(!master)
        return false;
    master->startGameTypesQuery();
    return true;
}

void GameServerBrowserLink::joinServer(const address& server, uint32_t masterServerId, bool throughMaster)
{
    joinGame(server, masterServerId, throughMaster);
}

} // namespace orvane
