/*
 * Registers the master-server calls for one connection: the constructor passes the initiator flag
 * to rpc_connection, then adds each call with guaranteed ordered delivery and the direction it may
 * travel. The bodies are empty defaults that ignore their arguments; a side that handles a call
 * overrides it.
 */
#include "replicator/master_server_interface.h"

namespace orvane
{

// The order of these registrations is the wire's numbering of the calls.
master_server_interface::master_server_interface(bool is_initiator) : rpc_connection(is_initiator)
{
    using self = master_server_interface;
    const rpc_direction to_master = rpc_direction_initiator_to_host;
    const rpc_direction to_game = rpc_direction_host_to_initiator;
    // Each register_rpc pairs a member function with its delivery and direction; moving an entry
    // renumbers that call and every one after it, so both ends must be built from the same list.
    register_rpc(&self::g2mQueryGameTypes, rpc_guaranteed_ordered, to_master);
    register_rpc(&self::m2gQueryGameTypesResponse, rpc_guaranteed_ordered, to_game);
    register_rpc(&self::g2mQueryServers, rpc_guaranteed_ordered, to_master);
    register_rpc(&self::m2gQueryServersResponse, rpc_guaranteed_ordered, to_game);
    register_rpc(&self::g2mRequestArrangedConnection, rpc_guaranteed_ordered, to_master);
    register_rpc(&self::m2gClientRequestedArrangedConnection, rpc_guaranteed_ordered, to_game);
    register_rpc(&self::g2mAcceptArrangedConnection, rpc_guaranteed_ordered, to_master);
    register_rpc(&self::g2mRejectArrangedConnection, rpc_guaranteed_ordered, to_master);
    register_rpc(&self::m2gArrangedConnectionAccepted, rpc_guaranteed_ordered, to_game);
    register_rpc(&self::m2gArrangedConnectionRejected, rpc_guaranteed_ordered, to_game);
    register_rpc(&self::g2mUpdateServerStatus, rpc_guaranteed_ordered, to_master);
    // m2gSetMOTD is last, at index 11; a call added after it takes the next index without moving
    // the existing ones.
    register_rpc(&self::m2gSetMOTD, rpc_guaranteed_ordered, to_game);
}

// A call received in its allowed direction on a side that does not override it runs this empty
// body, so it has no effect.
void master_server_interface::g2mQueryGameTypes(unsigned int) {}

void master_server_interface::m2gQueryGameTypesResponse(unsigned int, type_name_list&, type_name_list&) {}

void master_server_interface::g2mQueryServers(unsigned int, unsigned int, unsigned int, unsigned int, unsigned int,
                                              unsigned int, unsigned int, indexed_string&, indexed_string&)
{
}

void master_server_interface::m2gQueryServersResponse(unsigned int, server_id_list&, server_address_list&) {}

void master_server_interface::g2mRequestArrangedConnection(unsigned int, unsigned int, ref_ptr<byte_buffer>&) {}

void master_server_interface::m2gClientRequestedArrangedConnection(unsigned int, unsigned int,
                                                                   arranged_address_list&, ref_ptr<byte_buffer>&)
{
}

void master_server_interface::g2mAcceptArrangedConnection(unsigned int, ref_ptr<byte_buffer>&) {}

void master_server_interface::g2mRejectArrangedConnection(unsigned int, ref_ptr<byte_buffer>&) {}

void master_server_interface::m2gArrangedConnectionAccepted(unsigned int, ref_ptr<byte_buffer>&) {}

void master_server_interface::m2gArrangedConnectionRejected(unsigned int, ref_ptr<byte_buffer>&) {}

void master_server_interface::g2mUpdateServerStatus(indexed_string, indexed_string&, unsigned int, unsigned int,
                                                    unsigned int, unsigned int)
{
}

// The message of the day arrives as a plain string, not an indexed_string.
void master_server_interface::m2gSetMOTD(string&) {}

} // namespace orvane
