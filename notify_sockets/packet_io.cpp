/*
 * Sends and receives a packet_stream as one UDP datagram. send_to refuses a stream whose next byte
 * position exceeds the largest datagram, and recv_from receives straight into the stream's own
 * buffer and then resets the stream over the bytes that arrived.
 */
#include "notify_sockets/packet_io.h"

#include "core/log.h"

namespace orvane
{

// recv_from receives up to udp_socket::max_datagram_size bytes into the stream's buffer, so this
// equality keeps that write inside the buffer.
static_assert(packet_stream::max_datagram_size == udp_socket::max_datagram_size,
              "a packet stream holds exactly the largest datagram");

udp_socket::send_to_result send_to(packet_stream& stream, udp_socket& socket, const address& destination)
{
    // The position can be set past the stream's end; nothing beyond the
    // buffer may go out.
    const uint32_t length = stream.get_next_byte_position();
    if(length > udp_socket::max_datagram_size)
    {
        ORVANE_LOG("udp_socket", "not sent: a packet of %u bytes is larger than %u", length,
                   udp_socket::max_datagram_size);
        return udp_socket::send_to_failed;
    }
    return socket.send_to(destination, stream.get_buffer(), length);
}

udp_socket::recv_from_result recv_from(packet_stream& stream, udp_socket& socket, address* source)
{
    uint8_t* const buffer = stream.get_buffer();
    // Starts at 0, so the stream is laid over zero bytes unless recv_from stores a count.
    uint32_t received = 0;
    const udp_socket::recv_from_result result =
        socket.recv_from(source, buffer, udp_socket::max_datagram_size, &received);
    // The stream's size is counted in bits: a 5-byte datagram gives a size of 40.
    stream.set_buffer(buffer, 0, received * 8);
    return result;
}

} // namespace orvane
