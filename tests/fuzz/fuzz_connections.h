#pragma once
// Connection pairs for the fuzz targets that drive two connections by hand,
// with no sockets between them.

#include "core/packet_stream.h"
#include "replicator/net_connection.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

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

// A connection manager that keeps every packet it is given to send,
// numbering them from 1, and ends a connection by marking it disconnected.
// Interface is net_interface or a manager built on it.
template<typename Interface>
class packet_keeper : public Interface
{
public:
    using Interface::Interface;

    bool send_to_connection(uint32_t, const uint8_t* bytes, uint32_t size, uint32_t* sequence) override
    {
        sent.emplace_back(bytes, bytes + size);
        *sequence = uint32_t(sent.size());
        return true;
    }
    void disconnect(orvane::net_connection* connection, orvane::ref_ptr<orvane::byte_buffer>&) override
    {
        connection->set_connection_state(orvane::connection_disconnected);
    }

    std::vector<std::vector<uint8_t>> sent;
};

} // namespace fuzz
