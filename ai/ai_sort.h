#pragma once
// The bots' sorting by distance: one process-wide sort position, which a
// caller sets right before it sorts, and comparators that measure from it.
// Every comparator fits array::sort (qsort): negative when its first element
// belongs first, positive when the second does, 0 for a tie. The sort is not
// stable, so tied elements end in no defined order.
//
//   gSortPosition() = asker->getActualPos();
//   ships.sort(cmpGameObjectDistSort<AIShip>);
//
// Main thread only.

#include "core/vector_math.h"
#include "game/game.h"
#include "game/game_type.h"
#include "game/ship.h"

#include <cstdint>
#include <limits>

namespace orvane
{

class HuntersFlagItem;

// (0, 0) until the first caller sets it.
vec2& gSortPosition();

// Negative, 0 or positive as a is below, equal to or above b.
template <class N> int compareKeys(N a, N b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Objects by the distance of their actual position, nearest first.
template <class T> int cmpGameObjectDistSort(const void* a, const void* b)
{
    T* const first = *static_cast<T* const*>(a);
    T* const second = *static_cast<T* const*>(b);
    const vec2& from = gSortPosition();
    return compareKeys((first->getActualPos() - from).len(), (second->getActualPos() - from).len());
}

// A ship's key for the flag ordering: 0 for a flag carrier or a ship that has
// just come through a teleporter, else its squared distance, as a whole
// number. Far ships all take the largest key rather than wrapping round.
int32_t flagOrderKey(Ship* ship);

// Ships by flagOrderKey, smallest first: flag carriers and ships just out of
// a teleporter come first, then the others nearest first.
template <class T> int cmpCTFPlayerFlagSort(const void* a, const void* b)
{
    return compareKeys(flagOrderKey(*static_cast<T* const*>(a)), flagOrderKey(*static_cast<T* const*>(b)));
}

// Points by their squared distance, nearest first.
int cmpPointDistFromGlobalSortPositionSort(const void* a, const void* b);

// The hunters flag a ship carries last among its mounted items; null for
// none.
HuntersFlagItem* lastHuntersFlag(Ship* ship);
// -1, 0 or 1: a ship with no hunters flag before one with a flag, then the
// smaller flag count first.
int compareHuntersFlags(Ship* first, Ship* second);

// Ships by the hunters flags they carry: those without a flag first, then
// the smaller count first. Measures nothing from the sort position.
template <class T> int cmpHunterPlayerFlagCountSort(const void* a, const void* b)
{
    return compareHuntersFlags(*static_cast<T* const*>(a), *static_cast<T* const*>(b));
}

} // namespace orvane
