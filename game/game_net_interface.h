#pragma once
// GameNetInterface: the connection manager of one game. It registers the
// game's two connection classes (game connections, which peers may open, and
// the master-server link, which only this program opens), answers and reads
// the info datagrams of the server browser (lan_info.h), and keeps the
// server's bans with the time each has left.
//
// Info datagrams: a server answers a ping of this version with its identity
// token for the sender, and a query carrying that token with its name and
// counts; a client hands both answers to the server browser. Every other
// datagram is dropped through the endpoint, which counts it by reason and
// logs it within its budget. The line logged for each datagram taken has a
// budget of its own, since anyone can send them.
//
// Lifetime: made and bound by its game, held by ref_ptr; bans live as long as
// the interface and are never saved. Main thread only.

#include "core/array.h"
#include "core/log_budget.h"
#include "notify_sockets/datagram_drops.h"
#include "replicator/net_interface.h"

#include <cstdint>

namespace orvane
{

class Game;
class ServerGame;

class GameNetInterface : public net_interface
{
public:
    static constexpr uint32_t game_connection_type = 0x71e571e5;
    static constexpr uint32_t master_connection_type = 0xfeed4242;

    // A banned host (any port) and the milliseconds its ban has left.
    struct BannedHost
    {
        address host;
        uint32_t remainingMs = 0;
    };

    explicit GameNetInterface(Game* game);

    // The server browser's requests.
    void sendPing(const address& server, uint64_t nonce);
    void sendQuery(const address& server, uint64_t nonce, uint32_t token);

    // An info datagram (first byte 32 or more) from source.
    void process_socket_packet(const address& source, bit_stream& stream) override;
    // "<source> - connect request refused: <reason>", within the budget of
    // refusal lines: anyone can send requests, so a flood of them adds only a
    // few lines and a count. Game connections log their own refusals here
    // too.
    void log_refused_request(const address& source, const char* reason) override;

    // Bans host's address (any port) for ms at the endpoint and in the list.
    void banHost(const address& host, uint32_t ms);
    // Counts every ban down by ms, the server tick's step; a ban with less
    // than ms left ends.
    void checkBanlistTimeouts(uint32_t ms);
    // True while a ban names host's address, whatever the ports.
    bool isHostBanned(const address& host) const;
    const array<BannedHost>& getBanList() const { return mBanList; }

    Game* getGame() const { return mGame; }

private:
    void handlePing(const address& source, bit_stream& stream);
    void handlePingResponse(const address& source, bit_stream& stream);
    void handleQuery(const address& source, bit_stream& stream);
    void handleQueryResponse(const address& source, bit_stream& stream);
    // The hosted game this interface answers for, or null (drop logged).
    ServerGame* servingGame(uint8_t type, const address& source);
    // Logs "Got <what> from <source>" within mInfoLines.
    void logInfoDatagram(const char* what, const address& source);
    void drop(drop_reason reason, uint8_t type, const address& source);

    Game* mGame;
    array<BannedHost> mBanList;
    log_budget mInfoLines;
    log_budget mRefusalLines;
};

} // namespace orvane
