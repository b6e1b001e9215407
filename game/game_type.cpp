#include "game/game_type.h"

#include "core/context.h"
#include "core/type_database.h"
#include "game/game.h"

namespace orvane
{

GameType::GameType() : mGameTypeString(context::get_current()->get_string_table(), "KrizzMatch")
{
    mObjectTypeMask = GameTypeType;
    set_replicable();
}

void GameType::register_class(type_database& db)
{
    db.begin_class("GameType", get_global_type_record<GameType>(), get_global_type_record<GameObject>(), true);
    db.end_class();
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
