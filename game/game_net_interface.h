#pragma once
// GameNetInterface: the connection manager of one game, with the game's two
// connection classes registered: game connections (peers may open them) and
// the master-server link (only this program opens it), and the server's
// hosts banned for a time. The LAN ping and query datagrams arrive with the
// sessions.
//
// Lifetime: made and bound by its game, held by ref_ptr.

#include "core/array.h"
#include "replicator/net_interface.h"

#include <cstdint>

namespace orvane
{

class Game;

class GameNetInterface : public net_interface
{
public:
    static constexpr uint32_t game_connection_type = 0x71e571e5;
    static constexpr uint32_t master_connection_type = 0xfeed4242;

    explicit GameNetInterface(Game* game);

    struct BannedHost
    {
        address host;
        uint32_t remainingMs = 0;
    };

    // Refuses host (every port) for ms of server ticks.
    void banHost(const address& host, uint32_t ms);
    // Counts the bans down by ms; a ban with less than ms left ends.
    void checkBanlistTimeouts(uint32_t ms);
    // A ban on the same host, whatever the port.
    bool isHostBanned(const address& host) const;

    Game* getGame() const { return mGame; }

private:
    Game* mGame;
    array<BannedHost> mBanList;
};

} // namespace orvane
