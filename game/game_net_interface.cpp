/*
 * Routes one game's networking: it registers the game's connection classes, reads and answers the
 * server browser's info datagrams, and keeps the server's timed bans. A client pings a server and
 * gets back an identity token computed from its address and nonce, then queries with that token;
 * the server answers the query only when the token matches. On the client side, replies go to the
 * server browser when one is installed. Rejected datagrams go to the endpoint through drop, and
 * the log lines for taken datagrams and for refused connect requests each pass their own
 * log_budget.
 */
#include "game/game_net_interface.h"

#include "core/log.h"
#include "core/packet_stream.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/lan_info.h"
#include "game/master_server_connection.h"
#include "game/server_browser.h"
#include "game/server_game.h"
#include "notify_sockets/notify_socket.h"

namespace orvane
{

GameNetInterface::GameNetInterface(Game* game) : mGame(game)
{
    // Peers may open game connections, but a master-server connection opened by a peer is refused,
    // so only this side opens one.
    add_connection_type<GameConnection>(game_connection_type, incoming_connections::accepted);
    add_connection_type<MasterServerConnection>(master_connection_type, incoming_connections::refused);
}

// ---- the browser's requests -----------------------------------------------

void GameNetInterface::sendPing(const address& server, uint64_t nonce)
{
    ORVANE_LOG("orvane_net", "pinging server %s...", server.to_string().c_str());
    packet_stream ping(packet_stream::max_datagram_size);
    // The ping carries this program's version string, which the server checks with isThisVersion
    // before it answers.
    writePing(ping, nonce, orvane_version_string);
    send_socket_packet(server, ping);
}

void GameNetInterface::sendQuery(const address& server, uint64_t nonce, uint32_t token)
{
    ORVANE_LOG("orvane_net", "querying server %s...", server.to_string().c_str());
    packet_stream query(packet_stream::max_datagram_size);
    writeQuery(query, nonce, token);
    send_socket_packet(server, query);
}

// ---- info datagrams -------------------------------------------------------

void GameNetInterface::process_socket_packet(const address& source, bit_stream& stream)
{
    // The first byte picks the handler; any other value is dropped as an unknown type.
    const uint8_t type = uint8_t(stream.read_integer(8));
    switch(type)
    {
    case PingPacket: handlePing(source, stream); break;
    case PingResponsePacket: handlePingResponse(source, stream); break;
    case QueryPacket: handleQuery(source, stream); break;
    case QueryResponsePacket: handleQueryResponse(source, stream); break;
    default: drop(drop_reason::unknown_type, type, source); break;
    }
}

namespace
{
// Why a reader gave up: the datagram ended, or a field held a value outside
// its range with bits still to come.
drop_reason readFailure(const bit_stream& stream)
{
    // No bits left means the reader ran out; bits left mean it stopped at a value outside its
    // range.
    return stream.get_bit_space_available() == 0 ? drop_reason::truncated : drop_reason::bad_field;
}
} // namespace

void GameNetInterface::handlePing(const address& source, bit_stream& stream)
{
    logInfoDatagram("ping packet", source);
    if(!servingGame(PingPacket, source))
        return;
    PingInfo ping;
    if(!readPing(stream, ping))
        return drop(readFailure(stream), PingPacket, source);
    if(!isThisVersion(ping))
        return drop(drop_reason::wrong_version, PingPacket, source);
    // The token depends on both source and nonce, so only this sender can repeat it in a query.
    // handleQuery recomputes the token and compares it.
    const uint32_t token = get_socket()->compute_client_identity_token(source, ping.nonce);
    packet_stream response(packet_stream::max_datagram_size);
    writePingResponse(response, ping.nonce, token);
    send_socket_packet(source, response);
}

void GameNetInterface::handlePingResponse(const address& source, bit_stream& stream)
{
    logInfoDatagram("ping response", source);
    PingResponseInfo response;
    if(!readPingResponse(stream, response))
        return drop(readFailure(stream), PingResponsePacket, source);
    ServerBrowser* const browser = gameServices().serverBrowser;
    // With no server browser installed, nothing asked for this answer, so it is dropped as
    // unsolicited.
    if(!browser)
        return drop(drop_reason::unsolicited, PingResponsePacket, source);
    browser->gotPingResponse(source, response.nonce, response.token);
}

void GameNetInterface::handleQuery(const address& source, bit_stream& stream)
{
    logInfoDatagram("query", source);
    ServerGame* const server = servingGame(QueryPacket, source);
    if(!server)
        return;
    QueryInfo query;
    if(!readQuery(stream, query))
        return drop(readFailure(stream), QueryPacket, source);
    // A query whose token does not match this source and nonce is dropped before any server
    // details are written.
    if(query.token != get_socket()->compute_client_identity_token(source, query.nonce))
        return drop(drop_reason::wrong_token, QueryPacket, source);
    const GameSettings& settings = gameServices().settings;
    // Any non-empty server password marks the server as password-protected in the answer.
    const bool passwordRequired = settings.serverPassword.length() > 0;
    packet_stream response(packet_stream::max_datagram_size);
    writeQueryResponse(response, query.nonce, server->getHostName(), server->getPlayerCount(),
                       server->getMaxPlayers(), settings.dedicated, passwordRequired);
    send_socket_packet(source, response);
}

void GameNetInterface::handleQueryResponse(const address& source, bit_stream& stream)
{
    logInfoDatagram("query response", source);
    QueryResponseInfo response;
    if(!readQueryResponse(stream, response))
        return drop(readFailure(stream), QueryResponsePacket, source);
    ServerBrowser* const browser = gameServices().serverBrowser;
    if(!browser)
        return drop(drop_reason::unsolicited, QueryResponsePacket, source);
    browser->gotQueryResponse(source, response.nonce, response.hostName, response.playerCount,
                              response.maxPlayers, response.dedicated, response.passwordRequired);
}

ServerGame* GameNetInterface::servingGame(uint8_t type, const address& source)
{
    // Only a game that reports itself as a server and is a ServerGame answers. A client or a
    // missing game logs a not_serving drop.
    ServerGame* const server = mGame && mGame->isServer() ? dynamic_cast<ServerGame*>(mGame) : nullptr;
    if(!server)
        drop(drop_reason::not_serving, type, source);
    return server;
}

void GameNetInterface::logInfoDatagram(const char* what, const address& source)
{
    uint64_t skipped = 0;
    // When the budget refuses a line, nothing is logged. Otherwise skipped holds how many lines
    // went unlogged before this one, and that count is reported with it.
    if(!mInfoLines.allow(get_socket()->get_process_start_time(), skipped))
        return;
    if(skipped)
        ORVANE_LOG("orvane_net", "Got %s from %s (%llu info datagrams before it not logged)", what,
                   source.to_string().c_str(), (unsigned long long)skipped);
    else
        ORVANE_LOG("orvane_net", "Got %s from %s", what, source.to_string().c_str());
}

void GameNetInterface::log_refused_request(const address& source, const char* reason)
{
    uint64_t skipped = 0;
    // Uses the same scheme as logInfoDatagram but with a separate budget, so a flood of info
    // datagrams and a flood of connect requests cannot silence each other's lines.
    if(!mRefusalLines.allow(get_socket()->get_process_start_time(), skipped))
        return;
    if(skipped)
        ORVANE_LOG("orvane_net", "%s - connect request refused: %s (%llu refusals before it not logged)",
                   source.to_string().c_str(), reason, (unsigned long long)skipped);
    else
        ORVANE_LOG("orvane_net", "%s - connect request refused: %s", source.to_string().c_str(), reason);
}

void GameNetInterface::drop(drop_reason reason, uint8_t type, const address& source)
{
    get_socket()->drop(reason, type, source);
}

// ---- bans -----------------------------------------------------------------

void GameNetInterface::banHost(const address& host, uint32_t ms)
{
    BannedHost ban;
    ban.host = host;
    ban.remainingMs = ms;
    // The ban is kept in the list with its time left and is also placed at the endpoint, which
    // enforces it.
    mBanList.push_back(ban);
    ban_host(host);
}

void GameNetInterface::checkBanlistTimeouts(uint32_t ms)
{
    for(uint32_t i = 0; i < mBanList.size();)
    {
        // A ban with exactly ms left stays at 0 and ends on the next step with a nonzero ms. For
        // example, 50 left with a step of 50 leaves 0, while 30 left with a step of 50 ends the
        // ban.
        if(mBanList[i].remainingMs >= ms)
        {
            mBanList[i].remainingMs -= ms;
            i++;
            continue;
        }
        // The host is copied before erase_fast overwrites this slot.
        const address host = mBanList[i].host;
        // The last entry takes this place and is looked at next.
        mBanList.erase_fast(i);
        // The endpoint keeps one ban per host: it ends with the host's last.
        if(!isHostBanned(host))
            unban_host(host);
    }
}

bool GameNetInterface::isHostBanned(const address& host) const
{
    for(const BannedHost& ban : mBanList)
        if(ban.host.is_same_host(host))
            return true;
    return false;
}

} // namespace orvane
