#include "ai/ai_sort.h"

namespace orvane
{

vec2& gSortPosition()
{
    static vec2 position;
    return position;
}

int32_t flagOrderKey(Ship* ship)
{
    Game* const game = ship->getGame();
    GameType* const gameType = game ? game->getGameType() : nullptr;
    if((gameType && gameType->shipHasFlag(ship)) || ship->justTeleported())
        return 0;
    const float squared = (ship->getActualPos() - gSortPosition()).lenSquared();
    constexpr float largest = float(std::numeric_limits<int32_t>::max());
    // Also where the distance is not a number.
    if(!(squared < largest))
        return std::numeric_limits<int32_t>::max();
    return int32_t(squared);
}

} // namespace orvane
