#include "ui/server_connection.h"

#include "client/client_game.h"
#include "game/game_services.h"

namespace orvane
{

GameConnection* connectedServer()
{
    ClientGame* const game = dynamic_cast<ClientGame*>(gameServices().clientGame);
    return game && game->isConnectedToServer() ? game->getConnectionToServer() : nullptr;
}

} // namespace orvane
