#include "game/main.h"

#include "core/byte_buffer.h"
#include "core/core_assert.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "game/client_screens.h"
#include "game/client_session.h"
#include "game/connection_end_text.h"
#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"
#include "game/master_server_connection.h"
#include "game/server_game.h"
#include "notify_sockets/notify_socket.h"

#include <cstdio>

namespace orvane
{

namespace
{

// The client game holds a connection to a server: a game played, or an
// attempt to join one.
bool playsOrJoins()
{
    ClientSession* const session = gameServices().clientSession;
    return session && session->getConnectionToServer();
}

// The client's half of ending a game: an arranged connection asked of the
// master is cancelled and the connection to the server (established or
// still connecting) ends and is forgotten.
void leaveServer()
{
    GameServices& services = gameServices();
    Game* const client = services.clientGame;
    if(!client)
        return;
    if(MasterServerConnection* const master = client->getConnectionToMaster())
        master->cancelArrangedConnectionAttempt();
    ClientSession* const session = services.clientSession;
    if(GameConnection* const server = session ? session->getConnectionToServer() : nullptr)
    {
        // A connection that has ended already (refused, timed out, or ended
        // by either side with its reason) is only forgotten.
        if(server->get_connection_state() < connection_rejected)
        {
            ref_ptr<byte_buffer> reason = new(__FILE__, __LINE__) byte_buffer("");
            client->getNetInterface()->disconnect(server, reason);
        }
        session->setConnectionToServer(nullptr);
    }
}

} // namespace

bool hostGame(bool dedicated, const address& bind_address)
{
    GameServices& services = gameServices();
    if(services.serverGame || playsOrJoins())
    {
        ORVANE_LOG("orvane_game", "A game is still running: it ends before the new one is hosted");
        endGame();
    }
    const GameSettings& settings = services.settings;
    ServerGame* const game =
        new(__FILE__, __LINE__) ServerGame(bind_address, settings.maxPlayers, settings.hostName);
    if(!game->isBound())
    {
        ORVANE_LOG("orvane_game", "Cannot host a game on %s: the address cannot be bound",
                   bind_address.to_string().c_str());
        delete game;
        return false;
    }
    services.serverGame = game;
    game->setLevelList(settings.levelList);
    if(!dedicated)
    {
        // Bound to any address on a machine whose only interface is the
        // loopback, the host joins over the loopback: the server answers
        // from 127.0.0.1, never from host 0.
        address own = game->getNetInterface()->get_socket()->get_first_bound_interface_address();
        if(own.get_host() == 0)
            own = address(named_address::localhost, own.get_port());
        joinGame(own, 0, false);
    }
    return true;
}

void joinGame(const address& server, uint32_t serverId, bool throughMaster)
{
    GameServices& services = gameServices();
    Game* const client = services.clientGame;
    core_assert(client && services.clientSession && "joining a game needs the client game");
    if(playsOrJoins())
    {
        ORVANE_LOG("orvane_game", "The game or attempt to join one still running ends before the new join");
        leaveServer();
    }
    MasterServerConnection* const master = client->getConnectionToMaster();
    bool started = true;
    if(throughMaster && master)
        master->requestArrangedConnection(serverId);
    else
    {
        ref_ptr<GameConnection> connection = makeConnectionToServer();
        started = client->getNetInterface()->connect(server, connection);
        if(!started)
            ORVANE_LOG("orvane_net", "Cannot start a connection to %s", server.to_string().c_str());
    }
    ClientScreens* const screens = services.screens;
    if(screens && started)
        screens->showGameScreen();
    else if(screens)
    {
        char reason[connection_end_text_size];
        snprintf(reason, sizeof reason, "Cannot connect to %s: the player name and the server password are too "
                 "long to send.", server.to_string().c_str());
        screens->showMainMenu(reason);
    }
}

void hostFailureText(char* text, uint32_t capacity, const address& bind_address)
{
    snprintf(text, capacity,
             "Cannot host a game on %s: the address cannot be bound. Another game or a server may be using the port.",
             bind_address.to_string().c_str());
}

ref_ptr<GameConnection> makeConnectionToServer()
{
    GameServices& services = gameServices();
    core_assert(services.clientSession && "a connection to a server needs the client game");
    const char* const typed = services.screens ? services.screens->getPlayerName() : nullptr;
    ref_ptr<GameConnection> connection = new(__FILE__, __LINE__) GameConnection(true);
    connection->setClientName(typed && typed[0] ? typed : default_player_name);
    connection->set_simulated_net_params(services.settings.simulatedLoss, services.settings.simulatedLag);
    services.clientSession->setConnectionToServer(connection);
    return connection;
}

// The client's half first, so that a host playing in its own game leaves it
// as any player would before the game goes.
void endGame()
{
    GameServices& services = gameServices();
    leaveServer();
    Game* const game = services.serverGame;
    services.serverGame = nullptr;
    delete game;
}

} // namespace orvane
