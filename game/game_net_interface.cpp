#include "game/game_net_interface.h"

#include "game/game_connection.h"
#include "game/master_server_connection.h"

namespace orvane
{

GameNetInterface::GameNetInterface(Game* game) : mGame(game)
{
    add_connection_type<GameConnection>(game_connection_type, incoming_connections::accepted);
    add_connection_type<MasterServerConnection>(master_connection_type, incoming_connections::refused);
}

void GameNetInterface::banHost(const address& host, uint32_t ms)
{
    BannedHost entry;
    entry.host = host;
    entry.remainingMs = ms;
    mBanList.push_back(entry);
    ban_host(host);
}

void GameNetInterface::checkBanlistTimeouts(uint32_t ms)
{
    // An ended entry takes the last one's place, which is looked at next.
    for(uint32_t i = 0; i < mBanList.size();)
    {
        if(mBanList[i].remainingMs < ms)
        {
            unban_host(mBanList[i].host);
            mBanList.erase_fast(i);
            continue;
        }
        mBanList[i].remainingMs -= ms;
        i++;
    }
}

bool GameNetInterface::isHostBanned(const address& host) const
{
    for(const BannedHost& entry : mBanList)
        if(entry.host.is_same_host(host))
            return true;
    return false;
}

} // namespace orvane
