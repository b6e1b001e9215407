/*
 * Looks up the client's server connection and clock through gameServices() on every call.
 * connectedServer needs a ClientGame that reports itself connected; connectionToServer asks the
 * session and accepts a connection in any state.
 */
#include "ui/server_connection.h"

#include "client/client_game.h"
#include "game/client_session.h"
#include "game/game_services.h"

namespace orvane
{

GameConnection* connectedServer()
{
    ClientGame* const game = dynamic_cast<ClientGame*>(gameServices().clientGame);
    return game && game->isConnectedToServer() ? game->getConnectionToServer() : nullptr;
}

GameConnection* connectionToServer()
{
    ClientSession* const session = gameServices().clientSession;
    return session ? session->getConnectionToServer() : nullptr;
}

uint32_t clientGameTime()
{
    const Game* const game = gameServices().clientGame;
    return game ? game->getCurrentTime() : 0;
}

} // namespace orvane
