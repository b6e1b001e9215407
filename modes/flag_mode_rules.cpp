/*
 * These are small helpers shared by the flag modes. They find a ship's client record, add team
 * points through setTeamScore, keep a flag list of safe pointers that reuses emptied entries, and
 * count live flags. They also copy the flags a ship carries and check the server's current level
 * file name.
 */
#include "modes/flag_mode_rules.h"

#include "game/client_ref.h"
#include "game/game_connection.h"
#include "game/game_type.h"
#include "game/scoreboard.h"
#include "game/server_game.h"
#include "game/ship.h"
#include "modes/flag_item.h"

#include <cstring>

namespace orvane
{

ClientRef* shipRecord(Ship* ship)
{
    GameConnection* const client = ship->getControllingClient();
    return client ? client->getClientRef() : nullptr;
}

void addTeamPoints(GameType* gameType, int32_t team, int32_t points)
{
    // Points are added to the team's current score. Example: a team at 5 getting 1 is set to 6.
    if(Team* const found = gameType->getScoreboard().findTeam(team))
        gameType->setTeamScore(team, found->score + points);
}

void storeFlag(array<safe_ptr<FlagItem>>& flags, FlagItem* flag)
{
    // The first emptied entry takes the new flag, so list order is slot order, not arrival order.
    for(safe_ptr<FlagItem>& entry : flags)
        if(entry.is_null())
        {
            entry = flag;
            return;
        }
    flags.push_back(safe_ptr<FlagItem>(flag));
}

bool isLiveFlag(FlagItem* flag)
{
    // A deleted flag counts as dead even while its pointer is still set.
    return flag && !flag->isDeleted();
}

uint32_t countFlags(const array<safe_ptr<FlagItem>>& flags)
{
    uint32_t count = 0;
    for(const safe_ptr<FlagItem>& flag : flags)
        if(isLiveFlag(flag))
            count++;
    return count;
}

array<safe_ptr<FlagItem>> carriedFlags(Ship* ship)
{
    array<safe_ptr<FlagItem>> flags;
    // The dynamic_cast keeps only FlagItems; other mounted items are skipped.
    for(const safe_ptr<Item>& item : ship->getMountedItems())
        if(FlagItem* const flag = dynamic_cast<FlagItem*>(item.get_pointer()))
            flags.push_back(safe_ptr<FlagItem>(flag));
    return flags;
}

Item* firstFlagBitItem(Ship* ship)
{
    for(const safe_ptr<Item>& item : ship->getMountedItems())
        if(item && (item->getObjectTypeMask() & FlagType))
            return item;
    return nullptr;
}

bool currentLevelIsOneOf(GameType* gameType, std::initializer_list<const char*> names)
{
    // A client's game is not a ServerGame, so this returns false there.
    ServerGame* const server = dynamic_cast<ServerGame*>(gameType->getGame());
    if(!server)
        return false;
    const int32_t index = server->getCurrentLevelIndex();
    // A negative index, or one past the level count, matches no name.
    if(index < 0 || uint32_t(index) >= server->getLevelCount())
        return false;
    const char* const current = server->getLevelFileName(uint32_t(index)).c_str();
    for(const char* name : names)
        if(strcmp(current, name) == 0)
            return true;
    return false;
}

} // namespace orvane
