#pragma once
// What the flag modes' rules share: the record of a ship's player, team
// points, the flag list with reusable entries, the flags a ship carries, and
// the level lists of the bots.

#include "core/array.h"
#include "core/ref_object.h"

#include <cstdint>
#include <initializer_list>

namespace orvane
{

class ClientRef;
class FlagItem;
class GameType;
class Item;
class Ship;

// The record of the ship's controlling client, or null (no client, or a
// client that has just left).
ClientRef* shipRecord(Ship* ship);

// The team's score changes by points through setTeamScore (which may end the
// match); nothing for a team the level does not have.
void addTeamPoints(GameType* gameType, int32_t team, int32_t points);

// The flag goes into the first emptied entry, else at the end.
void storeFlag(array<safe_ptr<FlagItem>>& flags, FlagItem* flag);
// The entries whose flag lives and is still in the level.
uint32_t countFlags(const array<safe_ptr<FlagItem>>& flags);
bool isLiveFlag(FlagItem* flag);

// The FlagItems the ship carries, in its mounted order. Taken as a copy:
// dismounting one takes it out of the ship's own list.
array<safe_ptr<FlagItem>> carriedFlags(Ship* ship);
// The first item the ship carries with the flag type bit, or null.
Item* firstFlagBitItem(Ship* ship);

// The server's current level file is named exactly (letter case counts) one
// of names.
bool currentLevelIsOneOf(GameType* gameType, std::initializer_list<const char*> names);

} // namespace orvane
