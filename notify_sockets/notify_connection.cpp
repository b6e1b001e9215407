#include "notify_sockets/notify_connection.h"

#include "core/bit_stream.h"

namespace orvane
{

const char* const notify_connection::packet_type_names[3] = {"data_packet", "ping_packet",
                                                             "ack_packet"};

notify_connection::notify_connection(uint64_t initiator_nonce, uint32_t initial_send_sequence,
                                     uint32_t connection_index, bool is_initiator)
    : _next(nullptr), _prev(nullptr), _connection_index(connection_index),
      _is_initiator(is_initiator), _initiator_nonce(initiator_nonce), _host_nonce(0),
      _last_received_at_send{}, _last_received_sequence(0),
      _highest_acked_sequence(initial_send_sequence), _last_send_sequence(initial_send_sequence),
      _ack_mask(0), _last_received_ack_ack(0), _initial_send_sequence(initial_send_sequence),
      _initial_recv_sequence(0), _ping_timeout(default_ping_timeout_ms),
      _ping_retry_count(default_ping_retry_count), _ping_send_count(0), _last_ping_time(0),
      _simulated_latency_ms(0), _simulated_loss(0.0f), _last_received_reported(false)
{
}

void notify_connection::set_initial_recv_sequence(uint32_t sequence)
{
    _last_received_sequence = sequence;
    _last_received_ack_ack = sequence;
    _initial_recv_sequence = sequence;
}

bool notify_connection::window_full() const
{
    return _last_send_sequence - _highest_acked_sequence >= window_size;
}

void notify_connection::keep_alive()
{
    _last_ping_time = 0;
    _ping_send_count = 0;
}

void notify_connection::set_simulated_net_params(float loss, uint32_t latency_ms)
{
    _simulated_loss = loss;
    _simulated_latency_ms = latency_ms;
}

} // namespace orvane
