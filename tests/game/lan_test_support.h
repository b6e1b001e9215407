#pragma once
// What the LAN and master-server tests share: a client game that reads its
// socket and keeps its master link as a client's tick does, a server browser
// and a player's session that record what reaches them, a sink for the
// "orvane_net" lines, and a bounded loop that runs games until a condition
// holds.

#include "core/log.h"
#include "core/memory_functions.h"
#include "core/time.h"
#include "game/client_session.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/main.h"
#include "game/master_server_connection.h"
#include "game/server_browser.h"
#include "notify_sockets/notify_socket.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace lan_test
{

using namespace orvane;

// A client game: the socket, the master link, the packets out.
class ClientGameStandIn : public Game
{
public:
    ClientGameStandIn() : Game(address(named_address::localhost, 0)) {}
    bool isServer() override { return false; }
    void idle(uint32_t dt) override
    {
        mCurrentTime += dt;
        getNetInterface()->process_socket();
        checkConnectionToMaster(dt);
        getNetInterface()->check_for_packet_sends();
    }
};

// Where a game's socket is reached on 127.0.0.1.
inline address addressOf(Game* game)
{
    return game->getNetInterface()->get_socket()->get_first_bound_interface_address();
}

struct QueryAnswer
{
    address server;
    uint64_t nonce;
    std::string hostName;
    uint32_t playerCount;
    uint32_t maxPlayers;
    bool dedicated;
    bool passwordRequired;
};

// Records every answer. With a game to browse from it also does what the
// browser does: pings the servers the master lists and queries each server
// that answers a ping.
class RecordingBrowser : public ServerBrowser
{
public:
    void gotPingResponse(const address& server, uint64_t nonce, uint32_t token) override
    {
        pingAnswers.push_back({server, nonce, token});
        if(browsingFrom)
            browsingFrom->getNetInterface()->sendQuery(server, nonce, token);
    }
    void gotQueryResponse(const address& server, uint64_t nonce, const char* hostName, uint32_t playerCount,
                          uint32_t maxPlayers, bool dedicated, bool passwordRequired) override
    {
        queryAnswers.push_back({server, nonce, hostName, playerCount, maxPlayers, dedicated, passwordRequired});
    }
    void addPingServers(const array<uint32_t>& ids, const array<address>& addresses) override
    {
        listedIds.assign(ids.begin(), ids.end());
        listedAddresses.assign(addresses.begin(), addresses.end());
        for(uint32_t i = 0; browsingFrom && i < addresses.size(); i++)
            browsingFrom->getNetInterface()->sendPing(addresses[i], 1000 + i);
    }

    struct PingAnswer
    {
        address server;
        uint64_t nonce;
        uint32_t token;
    };
    Game* browsingFrom = nullptr;
    std::vector<PingAnswer> pingAnswers;
    std::vector<QueryAnswer> queryAnswers;
    std::vector<uint32_t> listedIds;
    std::vector<address> listedAddresses;
};

// The player's session: keeps the client game's connection to its server as
// the client game does (gone when the connection is), and ends the game on
// the way back to the main menu.
class RecordingSession : public ClientSession
{
public:
    GameConnection* getConnectionToServer() override { return connection.get_pointer(); }
    void setConnectionToServer(GameConnection* made_connection) override
    {
        made++;
        connection = made_connection;
    }
    void returnToMainMenu(const char* reason) override
    {
        mainMenus++;
        lastReason = reason ? reason : "";
        endGame();
    }
    void setMOTD(const char* text) override { motd = text; }

    safe_ptr<GameConnection> connection;
    // What the main menu was to say the last time.
    std::string lastReason;
    int made = 0;
    int mainMenus = 0;
    std::string motd;
};

// Keeps the "orvane_net" messages, with the channel on and the prefix "test".
class NetLog : public test_support::channel_messages
{
public:
    NetLog() : channel_messages("orvane_net")
    {
        ORVANE_LOG_ENABLE("orvane_net");
        _log_prefix() = "test";
    }
    // As an int, the type the tests count in.
    int count(const std::string& message) const { return int(channel_messages::count(message)); }
};

// A bare UDP socket on 127.0.0.1, as a script would use one: sends bytes
// and takes whatever has arrived, never waiting.
class RawSocket
{
public:
    RawSocket()
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    ~RawSocket() { close(fd); }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    address getAddress() const
    {
        sockaddr_in local{};
        socklen_t size = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
        address bound;
        bound.from_sockaddr(reinterpret_cast<sockaddr*>(&local));
        return bound;
    }
    void send(const address& to, const std::vector<uint8_t>& bytes) const
    {
        sockaddr_in destination{};
        to.to_sockaddr(&destination);
        EXPECT_EQ(sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&destination),
                         sizeof destination),
                  ssize_t(bytes.size()));
    }
    // Every datagram waiting, oldest first.
    std::vector<std::vector<uint8_t>> receiveAll() const
    {
        std::vector<std::vector<uint8_t>> datagrams;
        uint8_t buffer[2048];
        for(ssize_t size; (size = recv(fd, buffer, sizeof buffer, 0)) >= 0;)
            datagrams.emplace_back(buffer, buffer + size);
        return datagrams;
    }

    int fd;
};

// Runs step until done holds, for at most limit_ms of real time (client
// puzzles are solved on a worker thread, so a handshake takes real time).
inline bool runUntil(const std::function<void()>& step, const std::function<bool()>& done,
                     int64_t limit_ms = 20000)
{
    const int64_t deadline = orvane::time::get_monotonic().get_milliseconds() + limit_ms;
    while(orvane::time::get_monotonic().get_milliseconds() < deadline)
    {
        step();
        if(done())
            return true;
        std::this_thread::yield();
    }
    return false;
}

} // namespace lan_test
