#pragma once
// Pieces shared by the connection tests that join two connections in memory:
// bits spelled in stream order ("1" for bit 0 of byte 0 first), an owner that
// keeps every packet sent, the connect request exchange and the delivery of
// one packet.

#include "core/packet_stream.h"
#include "replicator/rpc_connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_connections
{

// The low width bits of value, in stream order (bit 0 first).
inline std::string field(uint64_t value, uint32_t width)
{
    std::string bits;
    for(uint32_t bit = 0; bit < width; bit++)
        bits += ((value >> bit) & 1) ? '1' : '0';
    return bits;
}

// Bits from .. to − 1 of bytes, in stream order.
inline std::string bits_of(const uint8_t* bytes, uint32_t from, uint32_t to)
{
    std::string bits;
    for(uint32_t bit = from; bit < to; bit++)
        bits += ((bytes[bit / 8] >> (bit % 8)) & 1) ? '1' : '0';
    return bits;
}

// The first count bits of bytes.
inline std::string bits_of(const uint8_t* bytes, uint32_t count)
{
    return bits_of(bytes, 0, count);
}

// Every bit of bytes.
inline std::string bits_of(const std::vector<uint8_t>& bytes)
{
    return bits_of(bytes.data(), 0, uint32_t(bytes.size() * 8));
}

// The bits packed into bytes, the last byte zero-padded.
inline std::vector<uint8_t> bytes_of(const std::string& bits)
{
    std::vector<uint8_t> bytes((bits.size() + 7) / 8, 0);
    for(size_t bit = 0; bit < bits.size(); bit++)
        if(bits[bit] == '1')
            bytes[bit / 8] |= uint8_t(1u << (bit % 8));
    return bytes;
}

// Stands in for the connection manager: keeps every packet sent, numbers
// them from 1, and ends a connection the way the manager does.
class fake_owner : public orvane::net_connection_owner
{
public:
    orvane::time get_process_start_time() const override { return orvane::time(1000); }
    bool send_to_connection(uint32_t, const uint8_t* bytes, uint32_t size, uint32_t* sequence) override
    {
        sent.emplace_back(bytes, bytes + size);
        *sequence = uint32_t(sent.size());
        return true;
    }
    void disconnect(orvane::net_connection* connection, orvane::ref_ptr<orvane::byte_buffer>& reason) override
    {
        disconnects++;
        last_reason = reason.is_valid() ? std::string(reinterpret_cast<const char*>(reason->get_buffer()),
                                                      reason->get_buffer_size())
                                        : std::string();
        connection->set_connection_state(orvane::connection_disconnected);
    }

    std::vector<std::vector<uint8_t>> sent;
    int disconnects = 0;
    // The reason bytes of the last disconnection, its terminating zero
    // included.
    std::string last_reason;
};

// Hands from's connect request to to; true when to accepts it.
inline bool exchange_connect_request(orvane::rpc_connection& from, orvane::rpc_connection& to)
{
    using orvane::packet_stream;
    packet_stream request(packet_stream::max_datagram_size);
    from.write_connect_request(request);
    packet_stream reading(packet_stream::max_datagram_size);
    reading.set_from_buffer(request.get_buffer(), request.get_next_byte_position());
    packet_stream response(511);
    return to.read_connect_request(orvane::address(), reading, response);
}

// Has to read one packet of the sequenced layer's payload.
inline void receive(orvane::rpc_connection& to, const std::vector<uint8_t>& bytes)
{
    orvane::packet_stream stream(orvane::packet_stream::max_datagram_size);
    stream.set_from_buffer(bytes.data(), uint32_t(bytes.size()));
    to.on_packet(1, stream);
}

// The call block of the connection's next packet, written on its own; the
// packet then counts as delivered.
inline std::string next_block(orvane::rpc_connection& from)
{
    orvane::packet_stream stream(500);
    orvane::packet_notify* const record = from.alloc_notify();
    from.write_packet(stream, record);
    const std::string bits = bits_of(stream.get_buffer(), 0, stream.get_bit_position());
    from.packet_received(record);
    delete record;
    return bits;
}

} // namespace test_connections
