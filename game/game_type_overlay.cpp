// The game type's heads-up overlay on the client.
#include "game/game_type.h"

#include "game/game.h"
#include "game/game_services.h"
#include "game/scoreboard.h"

namespace orvane
{

void GameType::renderInterfaceOverlay(bool scoreboardKey)
{
    Game* const game = gameServices().clientGame;
    if(!game || !(mGameOver || scoreboardKey))
        return;
    Scoreboard& board = game->getScoreboard();
    if(board.teamCount() > 0)
        board.render();
}

} // namespace orvane
