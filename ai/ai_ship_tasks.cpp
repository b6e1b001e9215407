// What the bot's own tasks share: the owner's game, the frame data, and
// keeping close to a ship.
#include "ai/ai_ship_tasks.h"

#include "ai/ai_services.h"
#include "ai/ai_ship.h"
#include "ai/ai_system.h"
#include "game/game.h"

namespace orvane
{

GameType* ownerGameType(AIShip* owner)
{
    Game* const game = owner ? owner->getGame() : nullptr;
    return game ? game->getGameType() : nullptr;
}

AIFrameData* thinkingFrameData()
{
    AISystem* const system = aiSystem();
    return system ? &system->getFrameData() : nullptr;
}

vec2 holdOrFollow(AIShip* owner, const vec2& shipPosition, float holdDistanceSquared)
{
    const vec2 position = owner->getActualPos();
    return (shipPosition - position).lenSquared() < holdDistanceSquared ? position : shipPosition;
}

} // namespace orvane
