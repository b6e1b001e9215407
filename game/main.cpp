#include "game/main.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "game/game_services.h"
#include "game/server_game.h"

namespace orvane
{

bool hostGame(bool dedicated, const address& bind_address)
{
    GameServices& services = gameServices();
    core_assert(!services.serverGame && "a game is hosted already: end it first");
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
    return true;
}

void endGame()
{
    GameServices& services = gameServices();
    Game* const game = services.serverGame;
    services.serverGame = nullptr;
    delete game;
}

} // namespace orvane
