#include "notify_sockets/notify_connection.h"

#include "core/bit_stream.h"
#include "core/core_assert.h"
#include "core/log.h"
#include "core/random_generator.h"

#include <cstring>

namespace orvane
{

namespace
{

// Widths of the header fields (see the layout in the header file).
constexpr uint32_t type_bits = 2;
constexpr uint32_t sequence_low_bits = 5;
constexpr uint32_t sequence_high_bits = 6;
constexpr uint32_t sequence_bits = sequence_low_bits + sequence_high_bits;
constexpr uint32_t ack_bits = 10;
constexpr uint32_t max_ack_byte_count = 4;

constexpr uint32_t sequence_field_mask = (1u << sequence_bits) - 1; // 0x7FF
constexpr uint32_t ack_field_mask = (1u << ack_bits) - 1;           // 0x3FF

// A packet may lead the last received sequence by at most this much; the
// ack mask covers exactly this distance.
constexpr uint32_t max_sequence_lead = 31;
// The mask is cut back so it never reaches further than this behind the last
// received sequence (4 mask bytes).
constexpr uint32_t max_ack_mask_reach = 32;
// More received sequences than this without a known acknowledgement send an
// ack packet at once.
constexpr uint32_t ack_now_threshold = 16;

// The longest header: every field above with four mask bytes, padded.
constexpr uint32_t max_header_size =
    (type_bits + sequence_bits + 1 + ack_bits + 3 + 8 * max_ack_byte_count + 7) / 8;

// The full value whose low field_mask bits are field_bits and which lies at
// or after base, at most field_mask ahead of it, modulo 2^32.
uint32_t rebuild_sequence(uint32_t base, uint32_t field_bits, uint32_t field_mask)
{
    return base + ((field_bits - base) & field_mask);
}

} // namespace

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
      _simulated_latency_ms(0), _simulated_loss(0.0f), _last_received_reported(false),
      _rejected_packet_count(0)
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

bool notify_connection::simulated_drop()
{
    // No draw at all without simulated loss: the endpoint's generator also
    // makes nonces and keys, and a replayed run must see the same stream.
    return _simulated_loss != 0.0f && _owner->random().random_unit_float() < _simulated_loss;
}

void notify_connection::reject_packet(const char* reason)
{
    // A peer can send any number of these; log the 1st, 2nd, 4th, 8th, ...
    _rejected_packet_count++;
    if((_rejected_packet_count & (_rejected_packet_count - 1)) == 0)
        ORVANE_LOG("notify_connection", "notify_connection %u: dropped packet: %s (%u so far)",
                   _connection_index, reason, _rejected_packet_count);
}

// ---------------------------------------------------------------------------
// Writing

void notify_connection::write_packet_header(bit_stream& stream, net_packet_type type)
{
    const uint32_t ack_byte_count = (_last_received_sequence - _last_received_ack_ack + 7) / 8;
    core_assert(ack_byte_count <= max_ack_byte_count);

    if(type == data_packet)
        _last_send_sequence++;

    stream.write_integer(type, type_bits);
    stream.write_integer(_last_send_sequence, sequence_low_bits);
    stream.write_bool(true);
    stream.write_integer(_last_send_sequence >> sequence_low_bits, sequence_high_bits);
    stream.write_integer(_last_received_sequence, ack_bits);
    stream.write_ranged_uint32(ack_byte_count, 0, max_ack_byte_count);
    stream.write_integer(_ack_mask, ack_byte_count * 8);
    stream.zero_to_byte_boundary();

    // Any header tells the peer the fate of the last received sequence.
    _last_received_reported = true;
    if(type == data_packet)
        _last_received_at_send[_last_send_sequence % send_history_size] = _last_received_sequence;

    ORVANE_LOG("notify_connection", "header write %d bits.", int(stream.get_bit_position()));
    ORVANE_LOG("notify_connection", "build hdr %d %d",
               int(_last_send_sequence - _initial_send_sequence), int(type));
}

void notify_connection::send_packet(net_packet_type type, const uint8_t* data, uint32_t length,
                                    uint32_t* sequence)
{
    core_assert(type < invalid_packet_type);
    core_assert(type != data_packet || !window_full());
    core_assert(_owner.is_valid()); // set_net_socket comes before any traffic

    // Only the header's bytes are cleared: the header is written into them
    // bit by bit, the payload is copied whole behind it, and nothing past
    // them is sent.
    uint8_t datagram[max_datagram_size];
    memset(datagram, 0, max_header_size);
    bit_stream stream(datagram, max_datagram_size);
    write_packet_header(stream, type);
    if(type == data_packet)
        append_payload(stream, data, length);

    const uint32_t relative_sequence = _last_send_sequence - _initial_send_sequence;
    if(stream.was_error_detected())
    {
        // A datagram above the largest size would be cut short or refused on
        // the way; the sequence stays used and the peer reports it missing.
        ORVANE_LOG("notify_connection",
                   "notify_connection %u: payload of %u bytes too large, %u not sent",
                   _connection_index, length, relative_sequence);
    }
    else if(simulated_drop())
        ORVANE_LOG("notify_connection", " %d: SENDDROP - %d", int(_connection_index),
                   int(relative_sequence));
    else
        transmit(stream);

    if(sequence)
        *sequence = relative_sequence;
}

void notify_connection::append_payload(bit_stream& stream, const uint8_t* data, uint32_t length)
{
    ORVANE_LOG("notify_connection", "notify_connection %d: START", int(_connection_index));
    const uint32_t start = stream.get_bit_position();
    stream.write_bytes(data, length);
    ORVANE_LOG("notify_connection", "notify_connection %d: END - %llu bits", int(_connection_index),
               (unsigned long long)(stream.get_bit_position() - start));
}

void notify_connection::transmit(bit_stream& stream)
{
    const uint32_t size = stream.get_next_byte_position();
    ORVANE_LOG("notify_connection", "notify_connection %d: SEND - %d bytes", int(_connection_index),
               int(size));
    if(_simulated_latency_ms)
        _owner->send_to_delayed(_address, stream, _simulated_latency_ms);
    else
        _owner->send_to(_address, size, stream.get_buffer());
}

void notify_connection::send_ping_packet()
{
    ORVANE_LOG("notify_connection", "send ping %d",
               int(_last_send_sequence - _initial_send_sequence));
    send_packet(ping_packet, nullptr, 0, nullptr);
}

void notify_connection::send_ack_packet()
{
    ORVANE_LOG("notify_connection", "send ack %d",
               int(_last_send_sequence - _initial_send_sequence));
    send_packet(ack_packet, nullptr, 0, nullptr);
}

// ---------------------------------------------------------------------------
// Reading

bool notify_connection::read_raw_packet(bit_stream& stream)
{
    core_assert(_owner.is_valid()); // set_net_socket comes before any traffic
    if(simulated_drop())
    {
        ORVANE_LOG("notify_connection", "notify_connection %d: RECVDROP - %d",
                   int(_connection_index), int(_last_received_sequence - _initial_recv_sequence));
        return false;
    }
    ORVANE_LOG("notify_connection", "notify_connection %d: RECV bytes", int(_connection_index));
    if(!read_packet_header(stream))
        return false;

    const uint32_t start = stream.get_byte_position();
    const uint32_t end = stream.get_stream_byte_size();
    const uint32_t payload_size = start < end ? end - start : 0;
    _owner->post_connection_packet(*this, _last_received_sequence, stream.get_buffer() + start,
                                   payload_size);
    return true;
}

bool notify_connection::read_header_fields(bit_stream& stream, header_fields& fields)
{
    fields.type = stream.read_integer(type_bits);
    const uint32_t sequence_low = stream.read_integer(sequence_low_bits);
    const bool flag = stream.read_bool();
    const uint32_t sequence_high = stream.read_integer(sequence_high_bits);
    fields.sequence = sequence_low | (sequence_high << sequence_low_bits);
    fields.ack = stream.read_integer(ack_bits);
    const uint32_t ack_byte_count = stream.read_ranged_uint32(0, max_ack_byte_count);

    if(stream.was_error_detected())
        return reject_header("header cut short");
    if(!flag)
        return reject_header("connection flag clear");
    if(fields.type == invalid_packet_type)
        return reject_header("invalid packet type");
    if(ack_byte_count > max_ack_byte_count)
        return reject_header("ack byte count above 4");

    fields.mask = stream.read_integer(ack_byte_count * 8);
    stream.advance_to_next_byte();
    if(stream.was_error_detected())
        return reject_header("ack mask cut short");
    return true;
}

bool notify_connection::reject_header(const char* reason)
{
    reject_packet(reason);
    return false;
}

bool notify_connection::read_packet_header(bit_stream& stream)
{
    core_assert(_owner.is_valid()); // set_net_socket comes before any traffic
    header_fields fields;
    if(!read_header_fields(stream, fields))
        return false;

    // Every distance is a difference of u32 counters, so the tests hold
    // across 2^32 exactly as anywhere else.
    const uint32_t sequence =
        rebuild_sequence(_last_received_sequence, fields.sequence, sequence_field_mask);
    const uint32_t lead = sequence - _last_received_sequence;
    if(lead > max_sequence_lead)
        return reject_header("sequence outside the receive window");

    const uint32_t acked = rebuild_sequence(_highest_acked_sequence, fields.ack, ack_field_mask);
    const uint32_t newly_acked = acked - _highest_acked_sequence;
    if(newly_acked > _last_send_sequence - _highest_acked_sequence)
        return reject_header("acknowledges a packet never sent");

    const bool is_data = fields.type == data_packet;
    if(is_data && lead == 0 && !accept_overtaken_data())
        return reject_header("data packet repeated or already reported lost");

    ORVANE_LOG("notify_connection", "header read %d bits.", int(stream.get_bit_position()));
    log_received(sequence, fields.type);

    if(lead)
    {
        _ack_mask = (_ack_mask << lead) | (is_data ? 1u : 0u);
        _last_received_reported = false;
    }
    else if(is_data)
        _ack_mask |= 1;

    notify_acked(acked, newly_acked, fields.mask);

    if(sequence - _last_received_ack_ack > max_ack_mask_reach)
        _last_received_ack_ack = sequence - max_ack_mask_reach;
    _highest_acked_sequence = acked;
    keep_alive();
    _last_received_sequence = sequence;

    if(fields.type == ping_packet || sequence - _last_received_ack_ack > ack_now_threshold)
        send_ack_packet();
    return is_data;
}

bool notify_connection::accept_overtaken_data() const
{
    // The sequence was reached by a ping or ack sent after this data packet.
    // Bit 0 set: this is a second copy. Already reported: the peer was told
    // the packet was lost and has acted on it, so it must stay lost.
    return (_ack_mask & 1) == 0 && !_last_received_reported;
}

void notify_connection::notify_acked(uint32_t acked, uint32_t newly_acked, uint32_t mask)
{
    for(uint32_t step = 1; step <= newly_acked; step++)
    {
        const uint32_t own_sequence = _highest_acked_sequence + step;
        const bool delivered = (mask >> (acked - own_sequence)) & 1;
        ORVANE_LOG("notify_connection", "Ack %d %d", int(own_sequence - _initial_send_sequence),
                   int(delivered));
        _owner->post_packet_notify(*this, own_sequence - _initial_send_sequence, delivered);
        if(delivered)
            _last_received_ack_ack = _last_received_at_send[own_sequence % send_history_size];
    }
}

void notify_connection::log_received(uint32_t sequence, uint32_t type)
{
    const uint32_t lead = sequence - _last_received_sequence;
    for(uint32_t step = 1; step < lead; step++)
        ORVANE_LOG("notify_connection", "Not recv %d",
                   int(_last_received_sequence + step - _initial_recv_sequence));
    ORVANE_LOG("notify_connection", "Recv %d %s", int(sequence - _initial_recv_sequence),
               packet_type_names[type]);
}

// ---------------------------------------------------------------------------
// Keep-alive

bool notify_connection::check_timeout(time now)
{
    if(_last_ping_time.get_milliseconds() == 0)
        _last_ping_time = now;
    if(!wait_is_over(_last_ping_time, now, _ping_timeout.get_milliseconds()))
        return false;
    if(_ping_send_count >= _ping_retry_count)
        return true;
    _last_ping_time = now;
    _ping_send_count++;
    send_ping_packet();
    return false;
}

} // namespace orvane
