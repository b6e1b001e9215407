/*
 * Returns the effects engine installed in the game services, or null.
 */
#include "game/game_effects.h"

#include "game/game_services.h"

namespace orvane
{

GameEffects* gameEffects()
{
    return gameServices().effects;
}

} // namespace orvane
