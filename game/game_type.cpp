#include "game/game_type.h"

#include "game/game.h"

namespace orvane
{

GameType::GameType()
{
    mObjectTypeMask = GameTypeType;
}

void GameType::onAddedToGame(Game* game)
{
    game->setGameType(this);
}

bool GameType::objectCanDamageObject(GameObject* damager, GameObject* victim)
{
    if(!damager)
        return true;
    if(damager->getOwner() == victim->getOwner())
        return true;
    if(!mGame || mGame->getScoreboard().teamCount() < 2)
        return true;
    return damager->getTeam() != victim->getTeam();
}

} // namespace orvane
