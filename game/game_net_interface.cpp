#include "game/game_net_interface.h"

#include "game/game_connection.h"
#include "game/master_server_connection.h"

namespace orvane
{

GameNetInterface::GameNetInterface(Game* game) : mGame(game)
{
    add_connection_type<GameConnection>(game_connection_type, incoming_connections::accepted);
    add_connection_type<MasterServerConnection>(master_connection_type, incoming_connections::refused);
}

} // namespace orvane
