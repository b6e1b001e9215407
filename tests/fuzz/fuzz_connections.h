#pragma once
// Joins two connections for the fuzz targets that drive them by hand, with
// no sockets between them.

#include "core/packet_stream.h"
#include "replicator/net_connection.h"

#include <cstdlib>

namespace fuzz
{

// Runs the connect request exchange from `initiator` to `host` and marks both
// established. A refused request aborts: the pair is built from valid state,
// so a refusal is a fault in the code under test.
inline void establish(orvane::net_connection& initiator, orvane::net_connection& host)
{
    using orvane::packet_stream;
    packet_stream request(packet_stream::max_datagram_size);
    initiator.write_connect_request(request);
    packet_stream reading(packet_stream::max_datagram_size);
    reading.set_from_buffer(request.get_buffer(), request.get_next_byte_position());
    packet_stream response(511);
    if(!host.read_connect_request(orvane::address(), reading, response))
        abort();
    initiator.set_connection_state(orvane::connection_established);
    host.set_connection_state(orvane::connection_established);
}

} // namespace fuzz
