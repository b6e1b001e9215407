/*
 * Returns the one GameServices record, made on first use.
 */
#include "game/game_services.h"

namespace orvane
{

GameServices& gameServices()
{
    static GameServices services;
    return services;
}

} // namespace orvane
