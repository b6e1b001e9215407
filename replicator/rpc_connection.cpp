/*
 * Carries remote calls over a connection. _call queues each call in an ordered or unordered send
 * queue, and write_packet moves as many as fit into the packet and onto its notify record.
 * packet_received or packet_dropped later releases those notes or puts them back for resending. On
 * the receiving side, read_packet reads the whole call block into a received_calls holder before
 * anything runs, so a malformed block runs nothing and on_packet disconnects afterwards. Ordered
 * calls carry 7-bit sequences that are rebuilt against _next_expected_ordered_sequence, and they
 * wait in _received_ordered until every earlier one has run. All notes pass through make_note and
 * release_note, which recycle them through a bounded spare list.
 */
#include "replicator/rpc_connection.h"

#include "core/base_type_io.h"
#include "core/bit_stream.h"
#include "core/core_assert.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "core/packet_stream.h"
#include "core/ranged_values.h"
#include "replicator/net_string_table.h"

namespace orvane
{

// ---- event_queue ----------------------------------------------------------

void rpc_connection::event_queue::push_back(event_note* note)
{
    // Clearing next keeps a reused or re-queued note from dragging its old successors into this
    // list.
    note->next = nullptr;
    if(tail)
        tail->next = note;
    else
        head = note;
    tail = note;
    count++;
}

rpc_connection::event_note* rpc_connection::event_queue::pop_front()
{
    event_note* const note = head;
    if(!note)
        return nullptr;
    head = note->next;
    // Emptying the list must also clear tail, or the next push_back would link onto a note that
    // has already left.
    if(!head)
        tail = nullptr;
    note->next = nullptr;
    count--;
    return note;
}

void rpc_connection::event_queue::push_front(event_queue& front)
{
    if(front.is_empty())
        return;
    // front's last note is linked to the current head. When this list was empty, head is null and
    // front's tail becomes the tail too. Example: front A,B placed before C gives A,B,C with count
    // 3.
    front.tail->next = head;
    if(!tail)
        tail = front.tail;
    head = front.head;
    count += front.count;
    // front gives up its notes so that two lists never own, and later release, the same notes.
    front.head = front.tail = nullptr;
    front.count = 0;
}

bool rpc_connection::event_queue::insert_by_sequence(event_note* note)
{
    event_note* before = nullptr;
    event_note* walk = head;
    // walk stops at the first note whose sequence is not lower, and before trails one step behind.
    // Example: inserting 5 into 3,4,6 stops at 6 with before at 4, giving 3,4,5,6. Inserting 4
    // stops at the existing 4 and is refused.
    for(; walk && walk->sequence < note->sequence; walk = walk->next)
        before = walk;
    if(walk && walk->sequence == note->sequence)
        return false;
    note->next = walk;
    if(before)
        before->next = note;
    else
        head = note;
    // A note placed after every other note becomes the tail.
    if(!walk)
        tail = note;
    count++;
    return true;
}

void rpc_connection::event_queue::release_all()
{
    while(event_note* const note = pop_front())
        delete note;
}

// ---- construction ---------------------------------------------------------

rpc_connection::rpc_connection(bool is_initiator)
    : net_connection(is_initiator), _next_ordered_send_sequence(0), _next_expected_ordered_sequence(0),
      _last_delivered_ordered_sequence(-1), _highest_written_ordered_sequence(-1), _rpc_count(0),
      _rpc_index_width(0), _protocol_error(false)
{
}

rpc_connection::~rpc_connection()
{
    // Notes still waiting anywhere are deleted with the connection, including unsent calls and
    // out-of-order arrivals. Packet records own their own notes and release them in their
    // destructor.
    _ordered_send_queue.release_all();
    _unordered_send_queue.release_all();
    _received_ordered.release_all();
    _delivered_ordered.release_all();
    _spare_notes.release_all();
}

rpc_connection::event_note* rpc_connection::make_note()
{
    event_note* const spare = _spare_notes.pop_front();
    return spare ? spare : new(__FILE__, __LINE__) event_note();
}

void rpc_connection::release_note(event_note* note)
{
    // Beyond max_spare_notes a released note is deleted outright, so the spare list stays bounded
    // however many calls pass through at once.
    if(_spare_notes.count >= max_spare_notes)
    {
        delete note;
        return;
    }
    // The call goes now, as it would with the note.
    note->call = nullptr;
    // Index and sequence go back to their defaults so a reused note starts like a new one. A
    // sequence of -1 is what packet_received uses to recognise an unordered note.
    note->index = 0;
    note->sequence = -1;
    _spare_notes.push_back(note);
}

packet_notify* rpc_connection::alloc_notify()
{
    // The record must be an event_packet_notify, because write_packet, packet_received and
    // packet_dropped cast every record they get back to it.
    return new(__FILE__, __LINE__) event_packet_notify();
}

// ---- connect request ------------------------------------------------------

void rpc_connection::write_connect_request(bit_stream& stream)
{
    net_connection::write_connect_request(stream);
    // The initiator takes its count from its own registrations and sends it. The host compares it
    // with its own in read_connect_request, so both sides derive the index width from the same
    // count.
    _rpc_count = _methods.size();
    _rpc_index_width = get_next_binary_log(_rpc_count);
    write(stream, _rpc_count);
}

bool rpc_connection::read_connect_request(const address& remote, bit_stream& request, bit_stream& response)
{
    if(!net_connection::read_connect_request(remote, request, response))
        return false;
    uint32_t peer_count = 0;
    if(!read(request, peer_count) || request.was_error_detected())
    {
        ORVANE_LOG("rpc_connection", "rpc_connection %d: connect request without a call count; refused",
                   int(get_notify_connection()));
        return false;
    }
    // A differing count means the ends registered different calls, and an index would name
    // different methods on each side. The request is refused, with nothing written to response.
    if(peer_count != _methods.size())
    {
        ORVANE_LOG("rpc_connection", "rpc_connection %d: peer has %u calls, this side %u; refused",
                   int(get_notify_connection()), peer_count, _methods.size());
        return false;
    }
    _rpc_count = peer_count;
    _rpc_index_width = get_next_binary_log(_rpc_count);
    return true;
}

// ---- queuing --------------------------------------------------------------

void rpc_connection::_call(ref_ptr<functor>& the_call)
{
    const callable_record* const record = find_callable(the_call->_functor_hash);
    core_assert(record && "the method is not registered as a remote call on this connection");
    core_assert(record->index < _rpc_records.size() && "remote calls are registered with register_rpc");
    // The limit covers both send queues, including calls put back from dropped packets. Once the
    // limit is reached, the call is not queued and the connection is marked to end.
    if(get_queued_call_count() >= max_queued_calls)
    {
        // Ending the connection here would pull it from under the caller.
        end_at_next_send("more calls held unsent than a connection may hold");
        return;
    }
    event_note* const note = make_note();
    note->call = the_call;
    note->index = record->index;
    // Only ordered calls take a sequence, numbered consecutively from 0 in calling order.
    // Guaranteed and unguaranteed calls share the unordered queue.
    if(_rpc_records[record->index].guarantee == rpc_guaranteed_ordered)
    {
        note->sequence = _next_ordered_send_sequence++;
        _ordered_send_queue.push_back(note);
    }
    else
        _unordered_send_queue.push_back(note);
}

bool rpc_connection::is_data_to_transmit()
{
    return net_connection::is_data_to_transmit() || !_ordered_send_queue.is_empty() ||
           !_unordered_send_queue.is_empty();
}

// ---- writing --------------------------------------------------------------

void rpc_connection::write_event(bit_stream& stream, const event_note* note) const
{
    stream.write_integer(note->index, _rpc_index_width);
    note->call->_write(stream);
}

// The bits behind every call are kept for the terminators and the layers
// that follow; a call that overflowed the buffer left no room at all.
bool rpc_connection::has_room_after_event(const bit_stream& stream)
{
    return !stream.was_error_detected() && stream.get_bit_space_available() >= min_remaining_bits;
}

// Whether the call would fit had it been the first of this packet's call
// block. It is written once more into a scratch buffer of the same size, from
// the block's start, with the same connection; texts of the string table
// written there are not counted as sent in the packet.
bool rpc_connection::fits_in_empty_block(const bit_stream& stream, const event_note* note, bool ordered,
                                         uint32_t block_start, packet_notify* record) const
{
    packet_stream scratch(packet_stream::max_datagram_size);
    // The scratch buffer is capped to the real stream's size, so the test measures against the
    // same limit the packet has.
    if(stream.get_stream_bit_size() < scratch.get_stream_bit_size())
        scratch.set_stream_bit_size(stream.get_stream_bit_size());
    scratch.set_connection(stream.get_connection());
    // Starting at block_start reproduces the bits that would precede the call if the block held
    // nothing else.
    scratch.set_bit_position(block_start);
    net_string_table* const table = get_string_table();
    if(table)
        table->set_write_packet_refs(nullptr);
    if(ordered)
        scratch.write_bool(false); // the empty unordered part
    scratch.write_bool(true);
    if(ordered)
    {
        scratch.write_bool(false);
        // As the first ordered call of a packet, it always carries the explicit 7-bit sequence,
        // the longest form it can take.
        scratch.write_integer(uint32_t(note->sequence & sequence_mask), sequence_bits);
    }
    write_event(scratch, note);
    if(table)
        table->set_write_packet_refs(&record->string_list);
    return has_room_after_event(scratch);
}

// A call that fits no packet would hold its queue for good: it is dropped. An
// ordered call never written gives its sequence to the calls queued after it,
// so the peer sees no gap.
void rpc_connection::drop_oversized(event_queue& queue, bool ordered)
{
    event_note* const note = queue.pop_front();
    ORVANE_LOG("rpc_connection", "rpc_connection %d: call %u does not fit an empty packet; dropped",
               int(get_notify_connection()), note->index);
    if(ordered)
    {
        // Example: dropping sequence 7 with 8 and 9 queued renumbers them 7 and 8, and the next
        // new call takes 9.
        for(event_note* walk = queue.head; walk; walk = walk->next)
            walk->sequence--;
        _next_ordered_send_sequence--;
    }
    release_note(note);
}

void rpc_connection::write_unordered_events(bit_stream& stream, event_packet_notify* record, uint32_t block_start)
{
    // Each call is written tentatively after a checkpoint. On overflow the checkpoint undoes it,
    // and the call stays at the head for a later packet unless even an empty block could not hold
    // it.
    while(!_unordered_send_queue.is_empty() && !stream.is_full())
    {
        event_note* const note = _unordered_send_queue.head;
        const bit_stream::checkpoint before = stream.save_checkpoint();
        stream.write_bool(true);
        write_event(stream, note);
        if(!has_room_after_event(stream))
        {
            stream.restore_checkpoint(before);
            if(fits_in_empty_block(stream, note, false, block_start, record))
                return;
            drop_oversized(_unordered_send_queue, false);
            continue;
        }
        // The note moves onto the packet's record, which owns it until the packet is known
        // delivered or dropped.
        record->events.push_back(_unordered_send_queue.pop_front());
    }
}

void rpc_connection::write_ordered_events(bit_stream& stream, event_packet_notify* record, uint32_t block_start)
{
    // -2 can follow no sequence, so a packet's first ordered call always
    // carries its 7 bits.
    int32_t previous = -2;
    while(!_ordered_send_queue.is_empty() && !stream.is_full())
    {
        event_note* const note = _ordered_send_queue.head;
        // The window caps how far sending may run ahead of the deliveries the peer has confirmed.
        // Example: with delivery confirmed up to 10, sequences up to 136 may be written and 137
        // waits. This keeps sender and receiver within the 128 values a 7-bit sequence can tell
        // apart.
        if(note->sequence > _last_delivered_ordered_sequence + ordered_window)
            return;
        const bit_stream::checkpoint before = stream.save_checkpoint();
        stream.write_bool(true);
        // write_bool returns the bit it wrote, so the explicit sequence follows only when the call
        // does not directly follow the previous one in this packet. Example: 40 after 39 costs one
        // bit, while 130 after 40 writes 130 AND 127 = 2.
        if(!stream.write_bool(note->sequence == previous + 1))
            stream.write_integer(uint32_t(note->sequence & sequence_mask), sequence_bits);
        write_event(stream, note);
        if(!has_room_after_event(stream))
        {
            stream.restore_checkpoint(before);
            // A call that was sent before fits some packet; it waits.
            if(note->sequence <= _highest_written_ordered_sequence ||
               fits_in_empty_block(stream, note, true, block_start, record))
                return;
            drop_oversized(_ordered_send_queue, true);
            continue;
        }
        previous = note->sequence;
        // Recording the highest sequence that ever fit a packet means a resent call that later
        // meets a full packet waits, instead of being tested and dropped.
        if(previous > _highest_written_ordered_sequence)
            _highest_written_ordered_sequence = previous;
        record->events.push_back(_ordered_send_queue.pop_front());
    }
}

void rpc_connection::write_packet(bit_stream& stream, packet_notify* record)
{
    net_connection::write_packet(stream, record);
    event_packet_notify* const notify = static_cast<event_packet_notify*>(record);
    // block_start is taken before the unordered part, so fits_in_empty_block can rebuild the block
    // from its beginning.
    const uint32_t block_start = stream.get_bit_position();
    write_unordered_events(stream, notify, block_start);
    // Both end bits are written even when no call fit, because the reader needs them to find where
    // each part ends.
    stream.write_bool(false);
    write_ordered_events(stream, notify, block_start);
    stream.write_bool(false);
}

// ---- reading --------------------------------------------------------------

// Direction 1 travels only to the initiator, direction 2 only to the host.
bool rpc_connection::receivable(uint32_t index) const
{
    switch(_rpc_records[index].direction)
    {
    case rpc_direction_host_to_initiator:
        return is_connection_initiator();
    case rpc_direction_initiator_to_host:
        return is_connection_host();
    default:
        return true;
    }
}

// The index is checked before any call object is made, and a call whose
// arguments did not all arrive is never kept.
bool rpc_connection::read_event(bit_stream& stream, event_note* note)
{
    const int connection = int(get_notify_connection());
    // A failed read sets the stream's error flag rather than returning a sentinel, so the flag is
    // checked before the index is used.
    note->index = stream.read_integer(_rpc_index_width);
    if(stream.was_error_detected())
    {
        ORVANE_LOG("rpc_connection", "rpc_connection %d: packet ends inside a call header", connection);
        return false;
    }
    if(note->index >= _rpc_count)
    {
        ORVANE_LOG("rpc_connection", "rpc_connection %d: call index %u out of range (%u calls)", connection,
                   note->index, _rpc_count);
        return false;
    }
    if(!receivable(note->index))
    {
        ORVANE_LOG("rpc_connection", "rpc_connection %d: call %u may not travel in this direction", connection,
                   note->index);
        return false;
    }
    note->call = _methods[note->index].creator->create();
    if(!note->call->_read(stream))
    {
        ORVANE_LOG("rpc_connection", "rpc_connection %d: arguments of call %u could not be read", connection,
                   note->index);
        return false;
    }
    return true;
}

bool rpc_connection::read_unordered_events(bit_stream& stream, received_calls& calls)
{
    for(;;)
    {
        // A read past the end sets the error flag and gives no usable bit, so the flag is checked
        // before the bit decides anything.
        const bool another = stream.read_bool();
        if(stream.was_error_detected())
        {
            ORVANE_LOG("rpc_connection", "rpc_connection %d: packet ends inside the unordered calls",
                       int(get_notify_connection()));
            return false;
        }
        if(!another)
            return true;
        event_note* const note = make_note();
        // The note joins calls before it is read, so a failed read leaves it owned there and the
        // received_calls destructor releases it with the rest.
        calls.unordered.push_back(note);
        if(!read_event(stream, note))
            return false;
    }
}

// Each 7-bit sequence is rebuilt as the nearest sequence at or after the next
// one expected.
bool rpc_connection::read_ordered_events(bit_stream& stream, received_calls& calls)
{
    int32_t previous_bits = -1; // none yet in this packet
    for(;;)
    {
        const bool another = stream.read_bool();
        if(stream.was_error_detected())
        {
            ORVANE_LOG("rpc_connection", "rpc_connection %d: packet ends inside the ordered calls",
                       int(get_notify_connection()));
            return false;
        }
        if(!another)
            return true;
        int32_t bits;
        if(stream.read_bool())
        {
            // A one bit means the previous sequence plus one, which needs a previous call in this
            // packet. The writer always sends the first call's sequence explicitly.
            if(previous_bits < 0)
            {
                ORVANE_LOG("rpc_connection", "rpc_connection %d: first ordered call of a packet has no sequence",
                           int(get_notify_connection()));
                return false;
            }
            // Masking wraps 127 + 1 back to 0.
            bits = (previous_bits + 1) & sequence_mask;
        }
        else
            bits = int32_t(stream.read_integer(sequence_bits));
        event_note* const note = make_note();
        calls.ordered.push_back(note);
        if(!read_event(stream, note))
            return false;
        // The sequence takes the high bits of the next expected sequence, and one step of 128 is
        // added when that lands below it. Example: expecting 200, bits 75 give 128|75 = 203, while
        // bits 5 give 133, which is below 200, so 261.
        int32_t sequence = (_next_expected_ordered_sequence & ~sequence_mask) | bits;
        if(sequence < _next_expected_ordered_sequence)
            sequence += sequence_mask + 1;
        note->sequence = sequence;
        previous_bits = bits;
    }
}

void rpc_connection::run_received(received_calls& calls)
{
    const int connection = int(get_notify_connection());
    // Unordered calls run at once, in the order they were read.
    while(event_note* const note = calls.unordered.pop_front())
    {
        process_rpc(note->call);
        release_note(note);
    }
    while(event_note* const note = calls.ordered.pop_front())
    {
        ORVANE_LOG("rpc_connection", "rpc_connection %d: RecvdGuaranteed %d", connection, note->sequence);
        // A sequence already waiting, such as a resent copy of a call that has already arrived, is
        // dropped here.
        if(!_received_ordered.insert_by_sequence(note))
        {
            ORVANE_LOG("rpc_connection", "rpc_connection %d: ordered call %d already held; dropped", connection,
                       note->sequence);
            release_note(note);
        }
    }
    // Only a consecutive run starting at the expected sequence executes. Example: expecting 4 and
    // holding 4, 5 and 7, calls 4 and 5 run, expected becomes 6, and 7 waits.
    while(!_received_ordered.is_empty() && _received_ordered.head->sequence == _next_expected_ordered_sequence)
    {
        _next_expected_ordered_sequence++;
        event_note* const note = _received_ordered.pop_front();
        ORVANE_LOG("rpc_connection", "rpc_connection %d: ProcessGuaranteed %d", connection, note->sequence);
        process_rpc(note->call);
        release_note(note);
    }
}

void rpc_connection::read_packet(bit_stream& stream)
{
    net_connection::read_packet(stream);
    // A layer before this one refused its part: the rest cannot be trusted.
    if(stream.was_error_detected())
        return;
    received_calls calls;
    // The ordered part is read only after the unordered part succeeded, since its start depends on
    // where that part ended.
    if(!read_unordered_events(stream, calls) || !read_ordered_events(stream, calls))
    {
        // Nothing of this block runs, and the layers after it read nothing.
        stream.raise_error();
        // The flag tells on_packet, once the base has finished with the packet, to disconnect.
        _protocol_error = true;
        return;
    }
    run_received(calls);
}

void rpc_connection::on_packet(uint32_t sequence, bit_stream& stream)
{
    // The held reference keeps this object alive until the function returns, whatever the calls
    // below do to its other references.
    ref_ptr<rpc_connection> hold(this);
    // Cleared first so that only an error in reading this packet leads to the disconnect below.
    _protocol_error = false;
    net_connection::on_packet(sequence, stream);
    if(!_protocol_error)
        return;
    _protocol_error = false;
    ORVANE_LOG("rpc_connection", "rpc_connection %d: protocol error; disconnecting", int(get_notify_connection()));
    // The disconnection carries an empty reason.
    ref_ptr<byte_buffer> no_reason;
    disconnect(no_reason);
}

void rpc_connection::process_rpc(functor* the_call)
{
    if(get_connection_state() != connection_established)
    {
        ORVANE_LOG("rpc_connection", "rpc_connection %d: call discarded: connection is %s",
                   int(get_notify_connection()), get_connection_state_c_str());
        return;
    }
    the_call->dispatch(this);
}

// ---- delivery and loss ----------------------------------------------------

void rpc_connection::packet_received(packet_notify* record)
{
    net_connection::packet_received(record);
    event_queue& events = static_cast<event_packet_notify*>(record)->events;
    while(event_note* const note = events.pop_front())
    {
        // Unordered notes, with a negative sequence, are done once delivered. Ordered ones wait in
        // _delivered_ordered until every earlier sequence is confirmed, and a duplicate is
        // released.
        if(note->sequence < 0 || !_delivered_ordered.insert_by_sequence(note))
            release_note(note);
    }
    // Confirmation advances only over a consecutive run, and that is what moves the window in
    // write_ordered_events. Example: confirmed to 9 and holding 10, 11 and 13, it advances to 11
    // and 13 waits.
    while(!_delivered_ordered.is_empty() &&
          _delivered_ordered.head->sequence == _last_delivered_ordered_sequence + 1)
    {
        _last_delivered_ordered_sequence++;
        ORVANE_LOG("rpc_connection", "rpc_connection %d: NotifyDelivered - %d", int(get_notify_connection()),
                   _last_delivered_ordered_sequence);
        release_note(_delivered_ordered.pop_front());
    }
}

// Guaranteed calls go back ahead of newer ones, in the order they were
// written; ordered calls go back to their place by sequence; unguaranteed
// calls are lost with the packet.
void rpc_connection::packet_dropped(packet_notify* record)
{
    net_connection::packet_dropped(record);
    event_queue& events = static_cast<event_packet_notify*>(record)->events;
    event_queue resend;
    while(event_note* const note = events.pop_front())
    {
        switch(_rpc_records[note->index].guarantee)
        {
        case rpc_guaranteed_ordered:
            ORVANE_LOG("rpc_connection", "rpc_connection %d: DroppedGuaranteed - %d", int(get_notify_connection()),
                       note->sequence);
            // A note whose sequence is already in the send queue is released instead of being
            // queued twice.
            if(!_ordered_send_queue.insert_by_sequence(note))
                release_note(note);
            break;
        case rpc_guaranteed:
            resend.push_back(note);
            break;
        default:
            release_note(note);
            break;
        }
    }
    // Putting the group in front in one step keeps it ahead of calls queued since the packet was
    // written, in its own order. Pushing each note to the front would reverse them.
    _unordered_send_queue.push_front(resend);
}

} // namespace orvane
