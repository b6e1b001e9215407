/*
 * Runs one connection's data packets over an owner that does the sending. check_packet_send
 * decides whether a packet may go, writes the rate block, the receive-delay byte and the
 * subclass's payload, and queues one packet_notify record per packet; on_packet_notify later pops
 * the oldest record as delivered or dropped, and on_packet reads the same header back. The hooks
 * are empty defaults for subclasses, and the rate state, notify queue and optional string table
 * are shared by these paths.
 */
#include "replicator/net_connection.h"

#include "core/bit_stream.h"
#include "core/core_assert.h"
#include "core/hex_dump.h"
#include "core/log.h"
#include "core/packet_stream.h"
#include "replicator/net_string_table.h"

#include <cmath>

namespace orvane
{

namespace
{

// Listed in connection-state order; get_connection_state_c_str returns "Unknown" for any state
// past these nine names.
const char* const state_names[] = {
    "Start",
    "Awaiting Challenge Response",
    "Requesting Connection",
    "Reqeusting Introduction",
    "Accepted",
    "Established",
    "Rejected",
    "Timed Out",
    "Disconnected",
};

// The bytes of a stream up to its position, as hexadecimal text.
ref_ptr<byte_buffer> hex_of(const bit_stream& stream, uint32_t byte_count)
{
    return buffer_encode_base_16(stream.get_buffer(), byte_count);
}

const char* hex_text(const ref_ptr<byte_buffer>& hex)
{
    return reinterpret_cast<const char*>(hex->get_buffer());
}

} // namespace

// _local_rate_changed starts true so the first data packet announces the local rate.
net_connection::net_connection(bool is_initiator)
    : _last_acked_send_time(0), _connection_state(connection_start), _is_initiator(is_initiator),
      _local_rate_changed(true), _current_packet_send_size(0), _current_packet_send_period(0),
      _notify_queue_head(nullptr), _notify_queue_tail(nullptr), _connection_index(0),
      _last_receive_time(0), _round_trip_time(0), _last_send_time(0), _last_sequence_sent(0),
      _peer_receive_delay(0), _string_table(nullptr), _remote_address(named_address::none, 0),
      _introduced(false), _simulated_latency_ms(0), _simulated_loss(0), _destroying(false),
      _end_reason(nullptr)
{
    // With both rates still at their defaults this gives a 200-ms period and 500-byte packets.
    compute_negotiated_rate();
}

net_connection::~net_connection()
{
    // Normally empty: destroy_self has reported them. The string references
    // in the records point into the table, so they go first.
    while(_notify_queue_head)
        delete take_oldest_notify();
    delete _string_table;
}

void net_connection::destroy_self()
{
    if(_destroying)
        return;
    _destroying = true;
    // A hook that takes and drops a reference to this connection while the
    // records are reported must not start a second destruction: hold one
    // reference of our own, and let its release land in the guard above.
    inc_ref();
    // Reports every outstanding record as dropped through on_packet_notify, so packet_dropped runs
    // once per unreported packet.
    _clear_all_packet_notifies();
    dec_ref();
    // Callers must not use the connection after this returns.
    delete this;
}

// ---- hooks ----------------------------------------------------------------

void net_connection::write_connect_request(bit_stream&) {}

bool net_connection::read_connect_request(const address& remote, bit_stream&, bit_stream&)
{
    _remote_address = remote;
    return true;
}

void net_connection::on_challenge_response(bit_stream&, ref_ptr<byte_buffer>&) {}
void net_connection::write_connect_accept(bit_stream&) {}
bool net_connection::read_connect_accept(bit_stream&, bit_stream&) { return true; }
void net_connection::on_connection_rejected(bit_stream&) {}
void net_connection::on_connection_disconnected(ref_ptr<byte_buffer>&) {}
void net_connection::on_connection_timed_out() {}
void net_connection::on_connection_established() {}
void net_connection::packet_received(packet_notify*) {}
void net_connection::packet_dropped(packet_notify*) {}
// With this default nothing is ever sent: check_packet_send returns before building a packet.
bool net_connection::is_data_to_transmit() { return false; }
void net_connection::prepare_write_packet() {}
void net_connection::on_connection_ending(const char*) {}
void net_connection::write_packet(bit_stream&, packet_notify*) {}
void net_connection::read_packet(bit_stream&) {}

packet_notify* net_connection::alloc_notify()
{
    // One record per data packet sent; it is deleted once reported, after a failed send, or in the
    // destructor if still queued.
    return new(__FILE__, __LINE__) packet_notify();
}

// ---- codec_connection -----------------------------------------------------

void net_connection::write_indexed_string(bit_stream& stream, const indexed_string& text)
{
    // Writing requires use_indexed_strings to have been called; reading instead marks the stream
    // in error, so a peer's packet holding an indexed string fails the read rather than an
    // assertion.
    core_assert(_string_table != nullptr);
    _string_table->write_indexed_string(stream, text);
}

bool net_connection::read_indexed_string(bit_stream& stream, indexed_string& text)
{
    if(!_string_table)
    {
        stream.raise_error();
        return false;
    }
    return _string_table->read_indexed_string(stream, text);
}

// ---- state ----------------------------------------------------------------

const char* net_connection::get_connection_state_c_str(uint32_t state)
{
    if(state >= sizeof(state_names) / sizeof(state_names[0]))
        return "Unknown";
    return state_names[state];
}

const char* net_connection::get_connection_state_c_str() const
{
    return get_connection_state_c_str(_connection_state);
}

void net_connection::set_simulated_net_params(float loss, uint32_t latency_ms)
{
    _simulated_loss = loss;
    _simulated_latency_ms = latency_ms;
}

void net_connection::get_simulated_net_params(float& loss, uint32_t& latency_ms) const
{
    loss = _simulated_loss;
    latency_ms = _simulated_latency_ms;
}

void net_connection::use_indexed_strings()
{
    // Created once; later calls keep the table and its entries, and the destructor deletes it.
    if(!_string_table)
        _string_table = new(__FILE__, __LINE__) net_string_table(this);
}

void net_connection::disconnect(ref_ptr<byte_buffer>& reason)
{
    net_connection_owner* const owner = _interface.get_pointer();
    // With no owner there is nobody to carry the disconnect, so it is logged and dropped.
    if(!owner)
    {
        ORVANE_LOG("net_connection", "connection %u: disconnect without a manager ignored",
                   _connection_index);
        return;
    }
    owner->disconnect(this, reason);
}

time net_connection::pass_time() const
{
    const net_connection_owner* const owner = _interface.get_pointer();
    // Time 0 here is also the "never" mark that receive_delay::encode and sample_round_trip test
    // for.
    return owner ? owner->get_process_start_time() : time(0);
}

// ---- rate -----------------------------------------------------------------

void net_connection::set_fixed_rate_parameters(uint32_t min_send_period, uint32_t min_recv_period,
                                               uint32_t max_send_bandwidth, uint32_t max_recv_bandwidth)
{
    connection_rate rate;
    rate.min_packet_send_period = min_send_period;
    rate.min_packet_recv_period = min_recv_period;
    rate.max_send_bandwidth = max_send_bandwidth;
    rate.max_recv_bandwidth = max_recv_bandwidth;
    // Checked before anything is stored: a 2048-ms period or a bandwidth of 65536 trips the
    // assertion.
    core_assert(rate.is_writable() && "rates must fit the rate block: bandwidths up to 65535, periods 1..2047");
    _local_rate = rate;
    // The next data packet announces the new limits, while the negotiated size and period change
    // at once.
    _local_rate_changed = true;
    compute_negotiated_rate();
}

void net_connection::compute_negotiated_rate()
{
    const negotiated_rate rate = orvane::compute_negotiated_rate(_local_rate, _remote_rate);
    _current_packet_send_size = rate.packet_send_size;
    _current_packet_send_period = rate.packet_send_period;
}

void net_connection::write_packet_rate_info(bit_stream& stream, packet_notify* record)
{
    // The flag moves into the record, so a lost packet can raise it again in on_packet_notify.
    record->rate_changed = _local_rate_changed;
    _local_rate_changed = false;
    stream.write_bool(record->rate_changed);
    if(record->rate_changed)
        _local_rate.write(stream);
}

bool net_connection::read_packet_rate_info(bit_stream& stream)
{
    // No rate block; a failed read of the flag bit still counts as failure.
    if(!stream.read_bool())
        return !stream.was_error_detected();
    // Read into a copy, so a stream that runs short leaves the remote rate and the negotiated
    // values as they were.
    connection_rate announced;
    announced.read(stream);
    if(stream.was_error_detected())
        return false;
    _remote_rate = announced;
    compute_negotiated_rate();
    return true;
}

// ---- the notify queue -----------------------------------------------------

void net_connection::append_notify(packet_notify* record)
{
    record->next_packet = nullptr;
    if(_notify_queue_tail)
        _notify_queue_tail->next_packet = record;
    else
        _notify_queue_head = record;
    _notify_queue_tail = record;
}

packet_notify* net_connection::take_oldest_notify()
{
    packet_notify* const record = _notify_queue_head;
    if(!record)
        return nullptr;
    _notify_queue_head = record->next_packet;
    if(!_notify_queue_head)
        _notify_queue_tail = nullptr;
    record->next_packet = nullptr;
    return record;
}

// Unlinks the newest record, which must be record. A singly linked queue has
// to walk for the one before it; this runs only when a send failed.
void net_connection::take_back_newest_notify(packet_notify* record)
{
    // Called right after append_notify in check_packet_send, so record is still the tail.
    core_assert(record == _notify_queue_tail);
    packet_notify* before = nullptr;
    for(packet_notify* walk = _notify_queue_head; walk != record; walk = walk->next_packet)
        before = walk;
    if(before)
        before->next_packet = nullptr;
    else
        _notify_queue_head = nullptr;
    _notify_queue_tail = before;
}

bool net_connection::window_full() const
{
    if(!_notify_queue_head)
        return false;
    // Sending pauses while the oldest unreported packet is more than max_outstanding_sequence_gap
    // sequences behind the last one sent; an empty queue never blocks.
    return _last_sequence_sent - _notify_queue_head->sequence > max_outstanding_sequence_gap;
}

void net_connection::sample_round_trip(const packet_notify* record)
{
    _last_acked_send_time = record->send_time;
    // A send time of 0 marks a record without a usable time, so no sample is taken.
    if(record->send_time.get_milliseconds() == 0)
        return;
    // Example: sent at 1000, peer reports byte 6 (6 × 8 + 4 = 52 ms held), read at 1200: sample
    // 148, and a smoothed 100 becomes 90 + 14.8 = 104.8.
    const time arrival = record->send_time + _peer_receive_delay;
    const float sample = float((pass_time() - arrival).get_milliseconds());
    _round_trip_time = std::fmaf(_round_trip_time, 0.9f, sample * 0.1f);
    // A reported delay longer than the real wait makes a sample negative, which can pull the
    // average below 0; it is held at 0.
    if(_round_trip_time < 0)
        _round_trip_time = 0;
}

// Events arrive in the order the packets were sent, so the oldest record is
// the one notified. Delivery updates the round-trip time; a lost packet that
// carried the local rate makes the next packet carry it again.
void net_connection::on_packet_notify(uint32_t sequence, bool delivered)
{
    ORVANE_LOG("net_connection", "connection %d: NOTIFY %d %s", int(_connection_index), int(sequence),
               delivered ? "RECVD" : "DROPPED");
    packet_notify* const record = take_oldest_notify();
    // A notify with an empty queue has no packet to match and changes nothing.
    if(!record)
    {
        ORVANE_LOG("net_connection", "connection %u: notify of %u with no packet outstanding ignored",
                   _connection_index, sequence);
        return;
    }
    if(record->rate_changed && !delivered)
        _local_rate_changed = true;
    if(delivered)
    {
        sample_round_trip(record);
        packet_received(record);
    }
    else
        packet_dropped(record);
    // Freed after the hook returns, so hooks must not keep the pointer.
    delete record;
}

void net_connection::_clear_all_packet_notifies()
{
    // Each call pops one record, so the loop ends; 0 is a placeholder sequence that only the log
    // line uses.
    while(_notify_queue_head)
        on_packet_notify(0, false);
}

// ---- sending and reading ----------------------------------------------------

void net_connection::write_data_packet(bit_stream& stream, packet_notify* record, time now)
{
    ORVANE_LOG("net_connection", "connection %d: START", int(_connection_index));
    // Lets the value codecs in write_packet reach this connection, such as its
    // write_indexed_string; cleared before returning.
    stream.set_connection(this);
    // String references written in this packet are gathered into the record's string_list.
    if(_string_table)
        _string_table->set_write_packet_refs(&record->string_list);
    write_packet_rate_info(stream, record);
    // The receive-delay byte follows the rate block, the order on_packet reads them in.
    stream.write_integer(receive_delay::encode(_last_receive_time, now), receive_delay::bit_count);
    write_packet(stream, record);
    if(_string_table)
        _string_table->set_write_packet_refs(nullptr);
    stream.set_connection(nullptr);
    ORVANE_LOG("net_connection", "connection %d: END - %llu bits", int(_connection_index),
               (unsigned long long)stream.get_bit_position());
    ORVANE_LOG("net_connection", "write data: %s",
               hex_text(hex_of(stream, stream.get_next_byte_position())));
}

void net_connection::end_at_next_send(const char* why)
{
    if(!_end_reason)
        _end_reason = why;
}

void net_connection::check_packet_send(bool force, time now)
{
    net_connection_owner* const owner = _interface.get_pointer();
    // A pending end is handled at the next check that finds an owner, before any window or credit
    // test.
    if(owner && _end_reason)
    {
        ORVANE_LOG("notify_socket", "connection %u to %s: %s; disconnecting", _connection_index,
                   _remote_address.to_string().c_str(), _end_reason);
        // Keeps this connection alive until return, even if the owner's disconnect drops its own
        // reference.
        ref_ptr<net_connection> hold(this);
        // The peer is told why first. Whatever the owner's game then ends on
        // its way (a client leaving its game ends its connection to the
        // server) finds this connection closed, and sends nothing more.
        ref_ptr<byte_buffer> reason = new(__FILE__, __LINE__) byte_buffer(_end_reason);
        owner->disconnect(this, reason);
        // Runs after the owner has disconnected, so the hook sees the connection already closed.
        on_connection_ending(_end_reason);
        return;
    }
    // Nothing goes while the window is full, there is nothing to send, or no owner is left to send
    // it.
    if(window_full() || !is_data_to_transmit() || !owner)
        return;
    // A clock stepped backwards would otherwise hold every send until it
    // caught up with the last one.
    if(now < _last_send_time)
        _last_send_time = now;
    // A forced send skips the credit check and leaves the saved credit unchanged.
    if(!force && !_send_credit.take(now, _last_send_time, _current_packet_send_period))
        return;

    prepare_write_packet();
    packet_stream stream(_current_packet_send_size < max_payload_size ? _current_packet_send_size
                                                                      : max_payload_size);
    stream.set_stream_bit_size(max_payload_size * 8);
    // Set before writing, so the next credit check measures from this send.
    _last_send_time = now;
    packet_notify* const record = alloc_notify();
    // Queued before the send so take_back_newest_notify finds it as the tail if the send fails.
    append_notify(record);
    // The same clock pass_time reads when this packet's round trip is sampled.
    record->send_time = owner->get_process_start_time();
    write_data_packet(stream, record, now);

    uint32_t sequence = 0;
    if(owner->send_to_connection(_connection_index, stream.get_buffer(), stream.get_next_byte_position(),
                                 &sequence))
    {
        _last_sequence_sent = sequence;
        record->sequence = sequence;
        return;
    }
    // The endpoint no longer has this connection: the packet went nowhere and
    // nothing will ever report on it.
    ORVANE_LOG("net_connection", "connection %u: no live connection to send on; disconnecting",
               _connection_index);
    // Undoes the send: the record leaves the queue, the rate flag returns if the packet carried
    // the rate, packet_dropped runs, and the owner disconnects with an empty reason.
    take_back_newest_notify(record);
    if(record->rate_changed)
        _local_rate_changed = true;
    packet_dropped(record);
    delete record;
    ref_ptr<byte_buffer> no_reason;
    owner->disconnect(this, no_reason);
}

void net_connection::on_packet(uint32_t, bit_stream& stream)
{
    // Reads back what write_data_packet wrote, in the same order: rate block, receive delay, then
    // the payload.
    if(!read_packet_rate_info(stream))
    {
        ORVANE_LOG("net_connection", "connection %u: packet too short for its rate block; ignored",
                   _connection_index);
        return;
    }
    const uint32_t delay = stream.read_integer(receive_delay::bit_count);
    if(stream.was_error_detected())
    {
        ORVANE_LOG("net_connection", "connection %u: packet without a receive delay; ignored",
                   _connection_index);
        return;
    }
    // Example: byte 255 decodes to 2044 ms, the report of a peer that has read nothing yet or has
    // waited 2040 ms or more.
    _peer_receive_delay = time(receive_delay::decode(delay));
    // Stamped before the payload is read, and reported back in this side's next receive-delay
    // byte.
    _last_receive_time = pass_time();
    ORVANE_LOG("net_connection", "read data: %s", hex_text(hex_of(stream, stream.get_stream_byte_size())));
    stream.set_connection(this);
    read_packet(stream);
    stream.set_connection(nullptr);
}

} // namespace orvane
