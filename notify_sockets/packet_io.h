#pragma once
// Sending and receiving a packet_stream through a udp_socket. The datagram is
// the stream's buffer up to its next byte position: a stream holding 13
// written bits goes out as 2 bytes, the unused bits of the last byte as they
// are in the buffer.

#include "core/packet_stream.h"
#include "notify_sockets/udp_socket.h"

namespace orvane
{

// Sends the first get_next_byte_position() bytes of the stream's buffer to
// destination as one datagram. A position past the largest datagram fails,
// logged, without sending.
udp_socket::send_to_result send_to(packet_stream& stream, udp_socket& socket, const address& destination);

// Receives one datagram of at most udp_socket::max_datagram_size bytes into
// the stream's buffer and lays the stream over it: bit position 0, size 8 ×
// the bytes received (0 when nothing was received), error flag clear.
// source may be null.
udp_socket::recv_from_result recv_from(packet_stream& stream, udp_socket& socket, address* source);

} // namespace orvane
