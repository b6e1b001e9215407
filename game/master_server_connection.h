#pragma once
// MasterServerConnection: this program's side of the master-server calls
// (master_server_interface.h). Every game, client or server, keeps one while
// a master is configured; Game::checkConnectionToMaster opens it and opens a
// new one when it is lost.
//
// A server registers through the connect request itself, which after the
// call count carries:
//
//   version             text, at most 255: "ORVANE CORE 1.5"
//   is game server      bool
//   server only:        six u32: 1000, 0xFFFFFFFF, 5, 10, 32, 0
//                       game type text "OC Game Type", mission type text
//                       "OC Mission Type" (each at most 255)
//
// Nothing else is ever registered. A client asks the master for the game
// types and servers (for the server browser), and for a connection arranged
// to a server behind an address translator: the master relays the request to
// the server, whose answer comes back, and both sides are then introduced
// through this connection.
//
// Each request raises mQueryId; an answer carrying another id belongs to an
// older request and is dropped without a line, so at most one query or
// arranged attempt is current.
//
// Lifetime: per master connection, held by ref_ptr (the connection manager's
// table and the game's safe_ptr). Main thread only.

#include "replicator/master_server_interface.h"

#include <cstdint>

namespace orvane
{

class GameNetInterface;

class MasterServerConnection : public master_server_interface
{
public:
    // The registration values a server sends, in their order.
    static constexpr uint32_t registration_values[6] = {1000, 0xFFFFFFFF, 5, 10, 32, 0};
    static constexpr const char* registered_game_type = "OC Game Type";
    static constexpr const char* registered_mission_type = "OC Mission Type";
    // The data every arranged-connection request carries: this text and its
    // terminating zero.
    static constexpr char arranged_connection_data[] = "WxtelkKqdl!";
    // The server query: every region, 0..128 players, no flags, up to 128
    // bots, any processor.
    static constexpr uint32_t query_all_regions = 0xFFFFFFFF;
    static constexpr uint32_t query_max_players = 128;
    static constexpr uint32_t query_max_bots = 128;

    // The game side always opens the connection.
    explicit MasterServerConnection(bool isGameServer = false);

    type_record* get_type_record() const override { return get_global_type_record(this); }

    // The call count, then the fields drawn above.
    void write_connect_request(bit_stream& stream) override;

    // Asks for the game types; the server browser calls it when it opens.
    void startGameTypesQuery();
    // Asks the master to arrange a connection to the server it knows by
    // serverId.
    void requestArrangedConnection(uint32_t serverId);
    // A late answer to the current arranged attempt is dropped from now on.
    void cancelArrangedConnectionAttempt();

    bool isGameServer() const { return mIsGameServer; }
    uint32_t getQueryId() const { return mQueryId; }

    // ---- Calls from the master ----------------------------------------------
    void m2gQueryGameTypesResponse(unsigned int queryId, type_name_list& gameTypes,
                                   type_name_list& missionTypes) override;
    void m2gQueryServersResponse(unsigned int queryId, server_id_list& serverIds,
                                 server_address_list& serverAddresses) override;
    void m2gClientRequestedArrangedConnection(unsigned int requestId, unsigned int clientIndex,
                                              arranged_address_list& possibleAddresses,
                                              ref_ptr<byte_buffer>& connectionData) override;
    void m2gArrangedConnectionAccepted(unsigned int requestId, ref_ptr<byte_buffer>& connectionData) override;
    void m2gArrangedConnectionRejected(unsigned int requestId, ref_ptr<byte_buffer>& rejectData) override;
    void m2gSetMOTD(string& message) override;

private:
    void queryServers();
    // The manager that holds this connection, or null (a test's stand-in).
    GameNetInterface* getGameNetInterface() const;
    void rejectArrangedConnection(unsigned int requestId, ref_ptr<byte_buffer>& data);
    void acceptArrangedConnection(unsigned int requestId, unsigned int clientIndex, const address& client,
                                  ref_ptr<byte_buffer>& data);
    void connectArranged();

    uint32_t mQueryId = 0;
    // The master's id of the server the current arranged attempt goes to.
    uint32_t mRequestedServerId = 0;
    bool mIsGameServer;
};

} // namespace orvane
