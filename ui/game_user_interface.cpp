#include "ui/game_user_interface.h"

#include "client/client_game.h"
#include "game/game_services.h"

namespace orvane
{

void GameUserInterface::render()
{
    if(ClientGame* const game = dynamic_cast<ClientGame*>(gameServices().clientGame))
        game->render();
}

} // namespace orvane
