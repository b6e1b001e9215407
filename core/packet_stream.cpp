#include "core/packet_stream.h"

#include "core/core_assert.h"

#include <cstring>

namespace orvane
{

packet_stream::packet_stream(uint32_t full_size)
    : bit_stream(_data, max_datagram_size), _data{}, _full_size(full_size)
{
}

bool packet_stream::is_full() const
{
    return get_byte_position() >= _full_size;
}

void packet_stream::set_from_buffer(const uint8_t* bytes, uint32_t size)
{
    // The datagram bound belongs to the socket, a layer above this one; it is
    // the same number.
    struct udp_socket
    {
        enum : uint32_t { max_datagram_size = packet_stream::max_datagram_size };
    };
    core_assert(size <= udp_socket::max_datagram_size);
    if(size)
        memcpy(_data, bytes, size);
    set_buffer(_data, 0, size * 8);
}

} // namespace orvane
