#pragma once
// GameNetInterface: the connection manager of one game, with the game's two
// connection classes registered: game connections (peers may open them) and
// the master-server link (only this program opens it). The LAN ping and
// query datagrams and the ban list arrive with the sessions.
//
// Lifetime: made and bound by its game, held by ref_ptr.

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

    // Counts the bans down by ms; none are kept yet.
    void checkBanlistTimeouts(uint32_t ms) {}

    Game* getGame() const { return mGame; }

private:
    Game* mGame;
};

} // namespace orvane
