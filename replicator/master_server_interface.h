#pragma once
// The remote-call contract between a game program and the master server. A
// master connection carries remote calls only: no control data and no
// replication. The game side is the connection's initiator and the master the
// host; g2m calls travel from the game to the master, m2g calls back.
//
// The twelve calls are registered in the order below, which gives them the
// indices 0..11 (4 bits on the wire); all are guaranteed and ordered:
//
//   0  g2mQueryGameTypes                      game -> master
//   1  m2gQueryGameTypesResponse              master -> game
//   2  g2mQueryServers                        game -> master
//   3  m2gQueryServersResponse                master -> game
//   4  g2mRequestArrangedConnection           game -> master
//   5  m2gClientRequestedArrangedConnection   master -> game
//   6  g2mAcceptArrangedConnection            game -> master
//   7  g2mRejectArrangedConnection            game -> master
//   8  m2gArrangedConnectionAccepted          master -> game
//   9  m2gArrangedConnectionRejected          master -> game
//  10  g2mUpdateServerStatus                  game -> master
//  11  m2gSetMOTD                             master -> game
//
// The bodies here do nothing: the game's master connection overrides the m2g
// handlers and calls the g2m methods remotely, and the master implements the
// g2m side. A call that arrives in the wrong direction ends the connection.
//
// Arguments travel with their value codecs. A master connection keeps no
// string table, so an indexed_string goes as counted text of at most 127
// characters. Arrays are cut to their bound when written, and a count above
// the bound on the wire fails the read, which ends the connection.
//
// Lifetime: per connection, held by ref_ptr. Main thread only.

#include "core/array.h"
#include "core/byte_buffer.h"
#include "core/indexed_string.h"
#include "core/net_type_io.h"
#include "core/ref_object.h"
#include "core/string.h"
#include "core/type_record.h"
#include "notify_sockets/address.h"
#include "notify_sockets/address_io.h"
#include "replicator/rpc_connection.h"

namespace orvane
{

class master_server_interface : public rpc_connection
{
public:
    static constexpr uint32_t max_type_names = 20;
    static constexpr uint32_t max_servers = 30;
    static constexpr uint32_t max_arranged_addresses = 3;

    using type_name_list = max_sized_array<indexed_string, max_type_names>;
    using server_id_list = max_sized_array<unsigned int, max_servers>;
    using server_address_list = max_sized_array<address, max_servers>;
    using arranged_address_list = max_sized_array<address, max_arranged_addresses>;

    // The connection, then the twelve registrations.
    explicit master_server_interface(bool is_initiator = false);

    type_record* get_type_record() const override { return get_global_type_record(this); }

    virtual void g2mQueryGameTypes(unsigned int query_id);
    virtual void m2gQueryGameTypesResponse(unsigned int query_id, type_name_list& game_types,
                                           type_name_list& mission_types);
    // The game sends its query number, 0xFFFFFFFF, 0, 128, 0, 128, 0 and two
    // empty strings.
    virtual void g2mQueryServers(unsigned int query_id, unsigned int region_mask, unsigned int min_players,
                                 unsigned int max_players, unsigned int info_flags, unsigned int max_bots,
                                 unsigned int min_cpu_speed, indexed_string& game_type,
                                 indexed_string& mission_type);
    virtual void m2gQueryServersResponse(unsigned int query_id, server_id_list& server_ids,
                                         server_address_list& server_addresses);
    virtual void g2mRequestArrangedConnection(unsigned int request_id, unsigned int remote_id,
                                              ref_ptr<byte_buffer>& connection_data);
    virtual void m2gClientRequestedArrangedConnection(unsigned int request_id, unsigned int client_id,
                                                      arranged_address_list& possible_addresses,
                                                      ref_ptr<byte_buffer>& connection_data);
    virtual void g2mAcceptArrangedConnection(unsigned int request_id, ref_ptr<byte_buffer>& connection_data);
    virtual void g2mRejectArrangedConnection(unsigned int request_id, ref_ptr<byte_buffer>& reject_data);
    virtual void m2gArrangedConnectionAccepted(unsigned int request_id, ref_ptr<byte_buffer>& connection_data);
    virtual void m2gArrangedConnectionRejected(unsigned int request_id, ref_ptr<byte_buffer>& reject_data);
    virtual void g2mUpdateServerStatus(indexed_string level_name, indexed_string& level_type,
                                       unsigned int bot_count, unsigned int player_count,
                                       unsigned int max_players, unsigned int info_flags);
    virtual void m2gSetMOTD(string& message);
};

} // namespace orvane
