/*
 * A small master server for tests, bound to a localhost port. Its interface accepts one connection
 * type and creates a MasterSide for each game that connects. Each MasterSide parses the
 * registration in the connect request, records every game-to-master call as a "server: " or
 * "client: " line in TestMaster::calls, and passes the call to TestMaster, which answers with
 * master-to-game calls. TestMaster keeps safe_ptr references to the games, checked for null before
 * use, and a table from its own relay ids to the requesting client and that client's request id.
 * Nothing happens until tick() is called.
 */
#include "tests/master/test_master.h"

#include "core/bit_stream.h"
#include "core/context.h"
#include "core/memory_functions.h"
#include "notify_sockets/notify_socket.h"

namespace test_master
{

namespace
{

constexpr uint32_t master_connection_type = 0xfeed4242;
constexpr uint32_t max_text_length = 255;

// The master's connection manager: takes master connections and knows its
// master.
class MasterInterface : public net_interface
{
public:
    explicit MasterInterface(TestMaster* master) : master(master)
    {
        // The connection type is accepted, so every incoming game gets its own MasterSide.
        add_connection_type<MasterSide>(master_connection_type, incoming_connections::accepted);
        set_allows_connections(true);
    }
    TestMaster* master;
};

std::string readText(bit_stream& stream)
{
    // One byte more than max_text_length leaves room for a terminator after a text of full length.
    char text[max_text_length + 1];
    stream.read_c_str(text, max_text_length);
    return text;
}

// The bytes as text, a zero byte shown as \0.
std::string dataText(const ref_ptr<byte_buffer>& data)
{
    // Null data gives "". byte_buffer("x") holds 'x' and a zero, giving the text x\0 that the
    // tests expect.
    std::string text;
    if(data.is_null())
        return text;
    for(uint32_t i = 0; i < data->get_buffer_size(); i++)
        text += data->get_buffer()[i] ? std::string(1, char(data->get_buffer()[i])) : std::string("\\0");
    return text;
}

indexed_string interned(const std::string& text)
{
    return indexed_string(context::get_current()->get_string_table(), text.c_str());
}

} // namespace

// ---- the master's end of a connection --------------------------------------

TestMaster& MasterSide::master() const
{
    // A dynamic_cast on a reference throws if the interface is of another type. MasterSide
    // connections come only from MasterInterface.
    return *dynamic_cast<MasterInterface&>(*get_interface()).master;
}

void MasterSide::note(const std::string& line) const
{
    master().calls.push_back((registration.isServer ? "server: " : "client: ") + line);
}

bool MasterSide::read_connect_request(const address& remote, bit_stream& request, bit_stream& response)
{
    // Fields are read in the order the game writes them: base fields, version, server flag, then
    // for a server six 32-bit values, the game type and the mission type.
    if(!master_server_interface::read_connect_request(remote, request, response))
        return false;
    registration.version = readText(request);
    registration.isServer = request.read_bool();
    if(registration.isServer)
    {
        for(int i = 0; i < 6; i++)
            registration.values.push_back(request.read_integer(32));
        registration.gameType = readText(request);
        registration.missionType = readText(request);
    }
    // Recorded before the error check, so the tests can assert that nothing followed the last
    // field.
    registration.bitsLeft = request.get_bit_space_available();
    if(request.was_error_detected())
        return false;
    // A game is listed only after a successful parse. It is listed before it is established, which
    // is why lookups also check the connection state.
    master().mGames.push_back(safe_ptr<MasterSide>(this));
    return true;
}

void MasterSide::on_connection_established()
{
    master_server_interface::on_connection_established();
    // An empty MOTD sends nothing.
    if(master().motd.empty())
        return;
    string message(master().motd.c_str());
    call(&master_server_interface::m2gSetMOTD, message);
}

void MasterSide::g2mQueryGameTypes(unsigned int queryId)
{
    note("query types " + std::to_string(queryId));
    master().answerGameTypes(this, queryId);
}

void MasterSide::g2mQueryServers(unsigned int queryId, unsigned int regionMask, unsigned int minPlayers,
                                 unsigned int maxPlayers, unsigned int infoFlags, unsigned int maxBots,
                                 unsigned int minCpuSpeed, indexed_string& gameType, indexed_string& missionType)
{
    note("query servers " + std::to_string(queryId) + " " + std::to_string(regionMask) + " " +
         std::to_string(minPlayers) + " " + std::to_string(maxPlayers) + " " + std::to_string(infoFlags) + " " +
         std::to_string(maxBots) + " " + std::to_string(minCpuSpeed) + " [" + gameType.c_str() + "][" +
         missionType.c_str() + "]");
    master().answerServers(this, queryId);
}

void MasterSide::g2mRequestArrangedConnection(unsigned int requestId, unsigned int serverId,
                                              ref_ptr<byte_buffer>& data)
{
    note("request " + std::to_string(requestId) + " to " + std::to_string(serverId) + " data " + dataText(data));
    master().arrange(this, requestId, serverId, data);
}

void MasterSide::g2mAcceptArrangedConnection(unsigned int relayId, ref_ptr<byte_buffer>& data)
{
    note("accept " + std::to_string(relayId) + " data " + dataText(data));
    master().relayAnswer(relayId, true, data);
}

void MasterSide::g2mRejectArrangedConnection(unsigned int relayId, ref_ptr<byte_buffer>& data)
{
    note("reject " + std::to_string(relayId) + " data " + dataText(data));
    master().relayAnswer(relayId, false, data);
}

void MasterSide::g2mUpdateServerStatus(indexed_string levelName, indexed_string& levelType, unsigned int botCount,
                                       unsigned int playerCount, unsigned int maxPlayers, unsigned int infoFlags)
{
    // Status updates are only recorded and get no answer.
    note(std::string("status ") + levelName.c_str() + " " + levelType.c_str());
}

// ---- the master ----------------------------------------------------------

TestMaster::TestMaster() : mInterface(new(__FILE__, __LINE__) MasterInterface(this))
{
    mInterface->bind(address(named_address::localhost, 0));
}

TestMaster::~TestMaster()
{
    mInterface = nullptr;
}

address TestMaster::getAddress() const
{
    // Reports the port the system chose for the port-0 bind.
    return mInterface->get_socket()->get_first_bound_interface_address();
}

void TestMaster::tick()
{
    // Reads incoming packets first, then sends whatever the answers queued.
    mInterface->process_socket();
    mInterface->check_for_packet_sends();
}

std::vector<MasterSide*> TestMaster::games() const
{
    // Entries whose game is gone come back as null pointers.
    std::vector<MasterSide*> list;
    for(const safe_ptr<MasterSide>& game : mGames)
        list.push_back(game.get_pointer());
    return list;
}

MasterSide* TestMaster::firstGame(bool isServer) const
{
    // Returns the first match in order of registration.
    for(MasterSide* game : games())
        if(game && game->registration.isServer == isServer &&
           game->get_connection_state() == connection_established)
            return game;
    return nullptr;
}

MasterSide* TestMaster::findServer(uint32_t id) const
{
    for(MasterSide* candidate : games())
        if(candidate && candidate->registration.isServer && idOf(candidate) == id &&
           candidate->get_connection_state() == connection_established)
            return candidate;
    return nullptr;
}

void TestMaster::answerGameTypes(MasterSide* game, uint32_t queryId)
{
    master_server_interface::type_name_list games;
    master_server_interface::type_name_list missions;
    for(const std::string& name : gameTypes)
        games.push_back(interned(name));
    for(const std::string& name : missionTypes)
        missions.push_back(interned(name));
    game->call(&master_server_interface::m2gQueryGameTypesResponse, queryId, games, missions);
}

void TestMaster::answerServers(MasterSide* game, uint32_t queryId)
{
    master_server_interface::server_id_list ids;
    master_server_interface::server_address_list addresses;
    // In listed mode the lists may differ in length. Otherwise each established server adds one id
    // and its matching address.
    if(useListedServers)
    {
        for(uint32_t id : listedIds)
            ids.push_back(id);
        for(const address& listed : listedAddresses)
            addresses.push_back(listed);
    }
    else
        for(MasterSide* server : games())
            if(server && server->registration.isServer && server->get_connection_state() == connection_established)
            {
                ids.push_back(idOf(server));
                addresses.push_back(server->get_remote_address());
            }
    game->call(&master_server_interface::m2gQueryServersResponse, queryId, ids, addresses);
}

// The server hears of the client (its address and index here) under a relay
// id of the master's own; the pair is introduced once both sides ask.
void TestMaster::arrange(MasterSide* client, uint32_t requestId, uint32_t serverId, ref_ptr<byte_buffer>& data)
{
    MasterSide* const server = findServer(serverId);
    if(!server)
    {
        // An unknown or unestablished server id is rejected straight back to the client under its
        // own request id.
        client->call(&master_server_interface::m2gArrangedConnectionRejected, requestId, data);
        return;
    }
    // Pre-incremented, so a relay id is not reused while this master lives.
    const uint32_t relayId = ++mLastRelayId;
    mRelays[relayId] = Relay{safe_ptr<MasterSide>(client), requestId};
    mInterface->get_socket()->add_introduction(idOf(client), idOf(server));
    // The server learns the client's address as the master sees it.
    master_server_interface::arranged_address_list clientAddresses;
    clientAddresses.push_back(client->get_remote_address());
    const uint32_t clientIndex = idOf(client);
    server->call(&master_server_interface::m2gClientRequestedArrangedConnection, relayId, clientIndex,
                 clientAddresses, data);
}

void TestMaster::relayAnswer(uint32_t relayId, bool accepted, ref_ptr<byte_buffer>& data)
{
    // Unknown relay ids are ignored. Erasing the entry means a second answer to the same relay is
    // dropped.
    const auto relay = mRelays.find(relayId);
    if(relay == mRelays.end())
        return;
    MasterSide* const client = relay->second.client.get_pointer();
    const uint32_t requestId = relay->second.clientRequestId;
    mRelays.erase(relay);
    // If the client has gone, the relay is still removed, but nothing is sent.
    if(!client)
        return;
    if(accepted)
        client->call(&master_server_interface::m2gArrangedConnectionAccepted, requestId, data);
    else
        client->call(&master_server_interface::m2gArrangedConnectionRejected, requestId, data);
}

} // namespace test_master
