#pragma once
// A bit stream over a datagram buffer of its own. The datagram endpoint and
// the connection layers build every datagram in one; the stream size is the
// whole buffer, and the full size says when a packet counts as full.
//
// Sending and receiving a packet belong to the socket layer above this one:
// a datagram is the first get_next_byte_position() bytes of get_buffer(),
// and a received datagram of n bytes is read after set_bit_position(0) and
// set_stream_byte_size(n).

#include "core/bit_stream.h"

namespace orvane
{

class packet_stream : public bit_stream
{
public:
    // The largest datagram sent or received; the UDP socket uses the same bound.
    static constexpr uint32_t max_datagram_size = 1536;

    // A zeroed buffer of max_datagram_size bytes, all of it the stream.
    // full_size (bytes) is the packet size that is_full tests against: the
    // largest datagram for the endpoint's own datagrams, the negotiated packet
    // size on a connection.
    explicit packet_stream(uint32_t full_size);

    // True once the byte position reaches the full size.
    bool is_full() const override;

    // Copies size bytes (at most max_datagram_size) into the stream's own
    // buffer and lays the stream over them from bit 0.
    void set_from_buffer(const uint8_t* bytes, uint32_t size);

private:
    uint8_t _data[max_datagram_size];
    uint32_t _full_size;
};

} // namespace orvane
