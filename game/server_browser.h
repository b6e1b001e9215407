#pragma once
// The door from the game's LAN and master-server clients to the server
// browser: the answers to its pings and queries, and the servers the master
// lists. The browser sends its pings and queries through GameNetInterface and
// opens its game-types query through MasterServerConnection. The application
// installs its browser in the game services; without one (a dedicated server,
// a test) the answers go nowhere. Main thread only.

#include "core/array.h"
#include "notify_sockets/address.h"

#include <cstdint>

namespace orvane
{

class ServerBrowser
{
public:
    virtual ~ServerBrowser() = default;

    // A server answered a ping with the nonce and its identity token, which
    // the query to it must carry.
    virtual void gotPingResponse(const address& server, uint64_t nonce, uint32_t token) = 0;
    // A server answered a query; hostName holds at most 20 characters.
    virtual void gotQueryResponse(const address& server, uint64_t nonce, const char* hostName, uint32_t playerCount,
                                  uint32_t maxPlayers, bool dedicated, bool passwordRequired) = 0;
    // The servers the master lists, to be pinged: ids[i] is the master's id
    // of the server at addresses[i]; both lists have the same length, at most
    // 30.
    virtual void addPingServers(const array<uint32_t>& ids, const array<address>& addresses) = 0;
};

} // namespace orvane
