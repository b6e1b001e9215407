/*
 * Holds the one sort position the distance comparators measure from, and the parts of the
 * orderings that are not templates: the whole-number key that puts flag carriers and ships just
 * out of a teleporter first, the comparator for bare points, and the lookup and comparison of
 * hunters flags.
 */
#include "ai/ai_sort.h"

#include "modes/hunters_flag_item.h"

namespace orvane
{

vec2& gSortPosition()
{
    // A function-local static, so it exists and reads (0, 0) before any caller sets it.
    static vec2 position;
    return position;
}

int32_t flagOrderKey(Ship* ship)
{
    Game* const game = ship->getGame();
    GameType* const gameType = game ? game->getGameType() : nullptr;
    if((gameType && gameType->shipHasFlag(ship)) || ship->justTeleported())
        return 0;
    // The key is the squared distance, so a ship 300 units away keys as 90000; beyond about 46341
    // units the square passes the int32_t range and the largest key is returned instead.
    const float squared = (ship->getActualPos() - gSortPosition()).lenSquared();
    constexpr float largest = float(std::numeric_limits<int32_t>::max());
    // Also where the distance is not a number.
    if(!(squared < largest))
        return std::numeric_limits<int32_t>::max();
    return int32_t(squared);
}

int cmpPointDistFromGlobalSortPositionSort(const void* a, const void* b)
{
    const vec2& from = gSortPosition();
    return compareKeys((*static_cast<const vec2*>(a) - from).lenSquared(),
                       (*static_cast<const vec2*>(b) - from).lenSquared());
}

HuntersFlagItem* lastHuntersFlag(Ship* ship)
{
    const array<safe_ptr<Item>>& items = ship->getMountedItems();
    for(uint32_t i = items.size(); i-- > 0;)
        if(HuntersFlagItem* const flag = dynamic_cast<HuntersFlagItem*>(items[i].get_pointer()))
            return flag;
    return nullptr;
}

int compareHuntersFlags(Ship* first, Ship* second)
{
    HuntersFlagItem* const a = lastHuntersFlag(first);
    HuntersFlagItem* const b = lastHuntersFlag(second);
    // When either side lacks a flag the bools are compared, false before true: a ship without a
    // flag sorts first, and two flagless ships tie.
    if(!a || !b)
        return compareKeys(a != nullptr, b != nullptr);
    return compareKeys(a->getFlagCount(), b->getFlagCount());
}

} // namespace orvane
