/*
 * Links the game to a master server, either as a game server that registers itself and answers
 * arranged-connection requests, or as a client that queries game types and servers and asks for
 * arranged connections. Every request raises mQueryId. The query, server-list and client-side
 * arranged-connection responses drop any id other than the current one, so a new request or
 * cancelArrangedConnectionAttempt makes earlier answers stale. requestArrangedConnection stores
 * the server id that connectArranged uses once the master reports acceptance.
 */
#include "game/master_server_connection.h"

#include "core/base_type_io.h"
#include "core/bit_stream.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "game/client_session.h"
#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"
#include "game/lan_info.h"
#include "game/main.h"
#include "game/server_browser.h"

#include <cstring>

namespace orvane
{

namespace
{
// Caps each text written into the connect request.
constexpr uint32_t max_connect_text_length = 255;
} // namespace

MasterServerConnection::MasterServerConnection(bool isGameServer)
    : master_server_interface(true), mIsGameServer(isGameServer)
{
}

void MasterServerConnection::write_connect_request(bit_stream& stream)
{
    master_server_interface::write_connect_request(stream);
    stream.write_c_str(orvane_version_string, max_connect_text_length);
    stream.write_bool(mIsGameServer);
    // Fields after the flag are written only for a game server, so the request's length depends on
    // it.
    if(!mIsGameServer)
        return;
    for(const uint32_t value : registration_values)
        write(stream, value);
    stream.write_c_str(registered_game_type, max_connect_text_length);
    stream.write_c_str(registered_mission_type, max_connect_text_length);
}

// ---- requests -------------------------------------------------------------

void MasterServerConnection::startGameTypesQuery()
{
    mQueryId++;
    call(&master_server_interface::g2mQueryGameTypes, mQueryId);
}

void MasterServerConnection::requestArrangedConnection(uint32_t serverId)
{
    mQueryId++;
    // Kept for connectArranged, which connects to this server once the master accepts.
    mRequestedServerId = serverId;
    ref_ptr<byte_buffer> data = new(__FILE__, __LINE__)
        byte_buffer(reinterpret_cast<const uint8_t*>(arranged_connection_data), sizeof arranged_connection_data);
    call(&master_server_interface::g2mRequestArrangedConnection, mQueryId, serverId, data);
}

void MasterServerConnection::cancelArrangedConnectionAttempt()
{
    // Sends nothing to the master: the raised id makes a later accept or reject of the old request
    // fail the id checks.
    mQueryId++;
}

void MasterServerConnection::queryServers()
{
    mQueryId++;
    indexed_string anyGameType;
    indexed_string anyMissionType;
    call(&master_server_interface::g2mQueryServers, mQueryId, query_all_regions, 0u, query_max_players, 0u,
         query_max_bots, 0u, anyGameType, anyMissionType);
}

// ---- lists for the server browser -----------------------------------------

void MasterServerConnection::m2gQueryGameTypesResponse(unsigned int queryId, type_name_list& gameTypes,
                                                       type_name_list& missionTypes)
{
    if(queryId != mQueryId)
        return;
    ORVANE_LOG("orvane_net", "Got game types response - %d game types, %d mission types", int(gameTypes.size()),
               int(missionTypes.size()));
    for(uint32_t i = 0; i < gameTypes.size(); i++)
        ORVANE_LOG("orvane_net", "G(%d): %s", int(i), gameTypes[i].c_str());
    for(uint32_t i = 0; i < missionTypes.size(); i++)
        ORVANE_LOG("orvane_net", "M(%d): %s", int(i), missionTypes[i].c_str());
    // Servers are queried here only when the master listed no game types and no mission types, and
    // this raises mQueryId again.
    if(gameTypes.is_empty() && missionTypes.is_empty())
        queryServers();
}

void MasterServerConnection::m2gQueryServersResponse(unsigned int queryId, server_id_list& serverIds,
                                                     server_address_list& serverAddresses)
{
    if(queryId != mQueryId)
        return;
    // The two lists travel with counts of their own; only pairs are servers.
    const uint32_t servers =
        serverIds.size() < serverAddresses.size() ? serverIds.size() : serverAddresses.size();
    if(serverIds.size() != serverAddresses.size())
        ORVANE_LOG("orvane_net", "the master's server list has %d ids and %d addresses; using the first %d",
                   int(serverIds.size()), int(serverAddresses.size()), int(servers));
    ORVANE_LOG("orvane_net", "got a list of servers from the master: %d servers", int(servers));
    array<uint32_t> ids;
    array<address> addresses;
    for(uint32_t i = 0; i < servers; i++)
    {
        ORVANE_LOG("orvane_net", "  %d %s", int(serverIds[i]), serverAddresses[i].to_string().c_str());
        ids.push_back(serverIds[i]);
        addresses.push_back(serverAddresses[i]);
    }
    // Without a server browser, the list is only logged.
    if(ServerBrowser* const browser = gameServices().serverBrowser)
        browser->addPingServers(ids, addresses);
}

void MasterServerConnection::m2gSetMOTD(string& message)
{
    if(ClientSession* const session = gameServices().clientSession)
        session->setMOTD(message.c_str());
}

// ---- arranged connections: the server's side -------------------------------

void MasterServerConnection::m2gClientRequestedArrangedConnection(unsigned int requestId, unsigned int clientIndex,
                                                                  arranged_address_list& possibleAddresses,
                                                                  ref_ptr<byte_buffer>& connectionData)
{
    // With no address there is nothing to check, so the request is refused.
    if(possibleAddresses.is_empty())
    {
        ORVANE_LOG("orvane_net", "Rejecting arranged connection request %u without an address", requestId);
        return rejectArrangedConnection(requestId, connectionData);
    }
    // Only the first address is used, for the ban check and the logs.
    const address& client = possibleAddresses[0];
    const GameNetInterface* const manager = getGameNetInterface();
    // A client's link, or one whose interface is not a GameNetInterface, refuses every request.
    if(!mIsGameServer || !manager)
    {
        ORVANE_LOG("orvane_net", "Rejecting arranged connection from %s", client.to_string().c_str());
        return rejectArrangedConnection(requestId, connectionData);
    }
    if(manager->isHostBanned(client))
    {
        ORVANE_LOG("orvane_net", "Blocking connection from banned host %s", client.to_string().c_str());
        return rejectArrangedConnection(requestId, connectionData);
    }
    acceptArrangedConnection(requestId, clientIndex, client, connectionData);
}

void MasterServerConnection::acceptArrangedConnection(unsigned int requestId, unsigned int clientIndex,
                                                      const address& client, ref_ptr<byte_buffer>& data)
{
    // The net interface is told of the introduction before the master is answered.
    getGameNetInterface()->accept_introduction(this, clientIndex);
    ORVANE_LOG("orvane_net", "Accepting arranged connection from %s", client.to_string().c_str());
    call(&master_server_interface::g2mAcceptArrangedConnection, requestId, data);
}

void MasterServerConnection::rejectArrangedConnection(unsigned int requestId, ref_ptr<byte_buffer>& data)
{
    call(&master_server_interface::g2mRejectArrangedConnection, requestId, data);
}

// ---- arranged connections: the client's side -------------------------------

void MasterServerConnection::m2gArrangedConnectionAccepted(unsigned int requestId,
                                                           ref_ptr<byte_buffer>& connectionData)
{
    // Game servers ignore this, as do answers to a request since replaced or cancelled.
    if(mIsGameServer || requestId != mQueryId)
        return;
    ClientSession* const session = gameServices().clientSession;
    // A client already holding a connection to a server, such as one joined directly since, keeps
    // it and drops the acceptance.
    if(!session || session->getConnectionToServer())
        return;
    ORVANE_LOG("orvane_net", "Remote host accepted arranged connection.");
    // The data as text: up to its first zero, never past its end.
    const char* const text =
        connectionData.is_valid() ? reinterpret_cast<const char*>(connectionData->get_buffer()) : "";
    const uint32_t size = connectionData.is_valid() ? connectionData->get_buffer_size() : 0;
    ORVANE_LOG("orvane_net", "  Connect data: %.*s", int(strnlen(text, size)), text);
    connectArranged();
}

void MasterServerConnection::connectArranged()
{
    GameNetInterface* const manager = getGameNetInterface();
    // makeConnectionToServer makes the new connection the session's connection to its server
    // before connecting is tried.
    ref_ptr<GameConnection> connection = makeConnectionToServer();
    // A missing GameNetInterface or a failed connect_introduced sends the player back to the main
    // menu.
    if(manager && manager->connect_introduced(this, mRequestedServerId, connection))
        return;
    ORVANE_LOG("orvane_net", "the arranged connection to server %u could not be started", mRequestedServerId);
    if(ClientSession* const session = gameServices().clientSession)
        session->returnToMainMenu("The connection to the server could not be started through the master server.");
}

void MasterServerConnection::m2gArrangedConnectionRejected(unsigned int requestId, ref_ptr<byte_buffer>& rejectData)
{
    // Same filter as acceptance: game servers and stale request ids are ignored.
    if(mIsGameServer || requestId != mQueryId)
        return;
    ORVANE_LOG("orvane_net", "Remote host rejected arranged connection...");
    if(ClientSession* const session = gameServices().clientSession)
        session->returnToMainMenu("The server refused the connection the master server arranged.");
}

GameNetInterface* MasterServerConnection::getGameNetInterface() const
{
    // Null when the link's interface is not a GameNetInterface, which the callers check before
    // use.
    return dynamic_cast<GameNetInterface*>(get_interface());
}

} // namespace orvane
