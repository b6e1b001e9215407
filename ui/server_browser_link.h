#pragma once
// What the server browser reaches outside itself: the clock, fresh nonces,
// the client game's ping and query datagrams, the master's server list and
// joining. GameServerBrowserLink is the program's: the journaled wall clock,
// the application's random generator (gameServices().random), the client
// game's network interface and master link, and joinGame. Tests give the
// browser one of their own (a fake clock, a recorded network).
//
// Lifetime: the program's link is a member of its browser; a test's outlives
// the browser's use of it. Main thread only.

#include "core/time.h"
#include "notify_sockets/address.h"

#include <cstdint>

namespace orvane
{

class ServerBrowserLink
{
public:
    virtual time now() = 0;
    // A new random nonce for a ping.
    virtual uint64_t newNonce() = 0;
    virtual void sendPing(const address& server, uint64_t nonce) = 0;
    virtual void sendQuery(const address& server, uint64_t nonce, uint32_t token) = 0;
    // Asks the master for its lists (they come back through addPingServers);
    // false without a master link.
    virtual bool queryMaster() = 0;
    // Joins the server, through the master when throughMaster is set.
    virtual void joinServer(const address& server, uint32_t masterServerId, bool throughMaster) = 0;

protected:
    ~ServerBrowserLink() = default;
};

class GameServerBrowserLink final : public ServerBrowserLink
{
public:
    time now() override;
    uint64_t newNonce() override;
    // Without a client game nothing is sent (a line says so).
    void sendPing(const address& server, uint64_t nonce) override;
    void sendQuery(const address& server, uint64_t nonce, uint32_t token) override;
    bool queryMaster() override;
    void joinServer(const address& server, uint32_t masterServerId, bool throughMaster) override;
};

} // namespace orvane
