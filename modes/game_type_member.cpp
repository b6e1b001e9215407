#include "modes/game_type_member.h"

#include "core/log.h"
#include "game/game.h"
#include "game/game_type.h"
#include "modes/level_object_checks.h"

namespace orvane
{

namespace
{

// The server's level has no game type yet: the object leaves the level.
void refuseWithoutGameType(GameObject* object)
{
    ORVANE_LOG("orvane_game", "%s comes before the level's game type; the line is ignored",
               levelClassName(object));
    removeFromLevel(object);
}

} // namespace

void GameTypeMember::joinGameType(GameObject* self)
{
    Game* const game = self->getGame();
    GameType* const gameType = game ? game->getGameType() : nullptr;
    if(!gameType)
    {
        // A client's copy waits for the game type's copy.
        if(game && !self->is_replicant())
            refuseWithoutGameType(self);
        return;
    }
    if(hasJoined(gameType))
        return;
    mJoined = gameType;
    registerWith(gameType);
}

bool GameTypeMember::hasJoined(const GameType* gameType) const
{
    return gameType && mJoined.get_pointer() == gameType;
}

void joinWaitingMembers(Game* game)
{
    // Joining adds nothing to the object list, so it holds still.
    for(GameObject* object : game->getGameObjectList())
        if(GameTypeMember* const member = dynamic_cast<GameTypeMember*>(object))
            if(!object->isDeleted())
                member->joinGameType(object);
}

} // namespace orvane
