#pragma once
// The value codec of an address: the 32-bit host number (first octet in its
// most significant byte) as an unsigned int, then the port as an unsigned
// short; 48 bits, so 10.0.0.1 goes out as the bytes 1, 0, 0, 10. It is used
// on datagram streams (packet_stream) and in master-server messages alike.
//
// Write: false when the host or the port did not go out; nothing follows a
// host that did not. Read: false at the first part that did not arrive,
// leaving the address as it was.

#include "core/base_type_io.h"
#include "notify_sockets/address.h"

namespace orvane
{

inline bool write(bit_stream& stream, const address& value)
{
    return write(stream, value.get_host()) && write(stream, value.get_port());
}

inline bool read(bit_stream& stream, address& value)
{
    uint32_t host;
    uint16_t port;
    if(!read(stream, host) || !read(stream, port))
        return false;
    value.set_host(host);
    value.set_port(port);
    return true;
}

} // namespace orvane
