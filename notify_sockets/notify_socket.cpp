/*
 * Runs the endpoint that owns every connection: datagrams are read in batches, routed by their
 * first byte to a live connection, to an info-datagram event or to a handshake handler, and sent
 * either at once or gathered into an open send batch. get_next_event drives everything: the first
 * call of a pass runs the periodic work (clock, puzzles, delayed datagrams, retries and
 * time-outs), later calls read datagrams until an event is queued or the pass limits are hit, and
 * the call that finds no event frees the queue's memory and ends the pass. Live connections sit on
 * an intrusive doubly linked list and in two maps, by index and by address, which add_connection
 * and remove_connection keep in step. Pending handshakes sit on a singly linked list, and
 * datagrams held back for simulated latency sit on a list sorted by send time.
 */
#include "notify_sockets/notify_socket.h"

#include "core/log.h"
#include "core/memory_functions.h"
#include "core/packet_stream.h"
#include "notify_sockets/packet_io.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace orvane
{

namespace
{
// Bytes. The receive buffer holds what arrives between two ticks: a tick
// that wakes late with 64 players, or a flood of challenge requests beside
// real players' datagrams, must not make the kernel drop theirs.
constexpr uint32_t receive_buffer_size = 256 * 1024;
// Passed to bind as the send buffer size, beside the receive buffer size above.
constexpr uint32_t send_buffer_size = 32768;

// What a datagram is, by its first byte, for log lines.
const char* datagram_name(uint8_t first_byte)
{
    // Entry i names the handshake datagram whose first byte is i, so the order of the names must
    // follow the numbering of the packet type constants.
    static const char* const handshake_names[first_ignored_packet_type] = {
        "challenge request", "challenge response", "connect reject",
        "connect request",   "connect accept",     "disconnect",
        "introduction request", "introduction",    "punch",
    };
    // The top bit marks a connection packet. Testing it first also keeps bytes from 0x80 upward
    // from indexing the table.
    if(first_byte & 0x80)
        return "connection packet";
    if(first_byte < first_ignored_packet_type)
        return handshake_names[first_byte];
    // Bytes from first_ignored_packet_type up to first_info_packet_type are unused types; bytes
    // from first_info_packet_type up to 0x7F are info datagrams.
    return first_byte < first_info_packet_type ? "datagram of an unused type" : "info datagram";
}
} // namespace

// ------------------------------------------------------------ construction

notify_socket::notify_socket()
    : _event_queue(&_page_allocator), _puzzle_solver(new(__FILE__, __LINE__) puzzle_solver()),
      _pending_list(nullptr), _connection_list(nullptr), _connections_by_index(0),
      _connections_by_address(0), _accept_resend_times(0), _next_connection_index(1),
      _challenge_data(new(__FILE__, __LINE__) byte_buffer("")),
      _own_key(new(__FILE__, __LINE__) asymmetric_key(asymmetric_key::standard_key_size, _random)),
      _puzzle_manager(_random, &_page_allocator), _process_time(time::get_current()),
      _last_check_time(0), _allows_connections(false), _delayed_list(nullptr), _pass_datagrams(0),
      _pass_open(false), _received(nullptr), _received_count(0), _received_next(0), _send_batch_open(false),
      _send_batch_bytes(nullptr), _send_batch_count(0), _send_batch_used(0),
      _challenge_rate_limit(_random.random_nonce()), _answer_lines(answer_log_burst, answer_log_period_ms),
      _clock(&time::get_current)
{
    // The identity secret is drawn once per socket, so identity tokens computed from it hold only
    // for the life of this socket.
    _random.random_buffer(_identity_secret, client_identity_secret_size);
    _puzzle_solver->start();
}

// close_send_batch flushes whatever is batched and closes the batch, so the disconnect datagrams
// sent below through send_to go straight to the socket rather than into a batch that nothing would
// flush.
notify_socket::~notify_socket()
{
    close_send_batch();
    ORVANE_LOG("notify_socket", "Disconnecting connections.");
    // remove_connection unlinks and deletes the head, so each pass of the loop handles the next
    // connection.
    while(_connection_list)
    {
        notify_connection* const connection = _connection_list;
        send_disconnect(connection->get_address(), connection->get_initiator_nonce(),
                        connection->get_host_nonce(), connection->get_shared_secret(),
                        disconnect_replaced_or_shutdown, nullptr, 0);
        remove_connection(connection);
    }
    ORVANE_LOG("notify_socket", "Done.");
    // remove_pending deletes the head record, which moves the list on.
    while(_pending_list)
        remove_pending(_pending_list);
    while(_delayed_list)
    {
        delayed_datagram* const next = _delayed_list->next;
        delete _delayed_list;
        _delayed_list = next;
    }
    // Stop the worker before the rest goes.
    _puzzle_solver = nullptr;
    // The event queue is cleared only after the solver has been stopped.
    _event_queue.clear();
    // Both arrays are allocated lazily and may still be null, which delete[] accepts.
    delete[] _received;
    delete[] _send_batch_bytes;
}

bind_result notify_socket::bind(const address& bind_address)
{
    const bind_result result =
        _socket.bind(bind_address, true, 0, true, send_buffer_size, receive_buffer_size);
    ORVANE_LOG("notify_socket", "Bind result = %d", int(result));
    return result;
}

// A socket bound to the wildcard host (0) reports the host of the first interface found, keeping
// the bound port. With no interfaces, the wildcard address is returned unchanged.
address notify_socket::get_first_bound_interface_address()
{
    address bound = _socket.get_bound_address();
    if(bound.get_host() != 0)
        return bound;
    array<address> interfaces;
    get_interface_addresses(interfaces);
    if(interfaces.size() != 0)
        bound.set_host(interfaces[0].get_host());
    return bound;
}

// The token depends on the source address, the nonce and this socket's random identity secret.
uint32_t notify_socket::compute_client_identity_token(const address& source, uint64_t nonce) const
{
    return orvane::compute_client_identity_token(source, nonce, _identity_secret);
}

// Bans are kept by host alone, so every port of that host is covered, and a host is never added
// twice.
void notify_socket::ban_host(const address& host)
{
    if(!is_banned(host))
        _banned_hosts.push_back(host.get_host());
}

// Only the first match is erased; because ban_host refuses duplicates, that is the only one.
void notify_socket::unban_host(const address& host)
{
    for(uint32_t i = 0; i < _banned_hosts.size(); i++)
        if(_banned_hosts[i] == host.get_host())
        {
            _banned_hosts.erase_fast(i);
            return;
        }
}

bool notify_socket::is_banned(const address& source) const
{
    for(uint32_t i = 0; i < _banned_hosts.size(); i++)
        if(_banned_hosts[i] == source.get_host())
            return true;
    return false;
}

// ------------------------------------------------------------ sending

void notify_socket::send_to(const address& destination, uint32_t size, const uint8_t* bytes)
{
    // Datagrams go straight to the socket while no batch is open, and also when they are larger
    // than a batch entry may hold.
    if(!_send_batch_open || size > udp_socket::max_datagram_size)
    {
        _socket.send_to(destination, bytes, size);
        return;
    }
    // The batch byte store is allocated on the first batched send and kept until destruction.
    if(!_send_batch_bytes)
        _send_batch_bytes = new(__FILE__, __LINE__) uint8_t[send_batch_bytes];
    // The batch is flushed first when either the entry count or the remaining byte room would
    // overflow. For example, with 100 bytes of room left, a 200-byte datagram flushes the batch
    // and then starts the new one.
    if(_send_batch_count == send_batch_size || send_batch_bytes - _send_batch_used < size)
        flush_send_batch();
    // Batch entries point into the byte store, so the store is reused only after flush_send_batch
    // has sent them and reset the used count to 0.
    uint8_t* const kept = _send_batch_bytes + _send_batch_used;
    memcpy(kept, bytes, size);
    _send_batch[_send_batch_count++] = udp_socket::outgoing_datagram{destination, kept, size};
    _send_batch_used += size;
}

void notify_socket::flush_send_batch()
{
    // The counters are reset after the send, which leaves the whole store free for the next
    // datagrams.
    _socket.send_batch(_send_batch, _send_batch_count);
    _send_batch_count = 0;
    _send_batch_used = 0;
}

void notify_socket::close_send_batch()
{
    if(_send_batch_count)
        flush_send_batch();
    _send_batch_open = false;
}

// A stream's size is its next byte position. Routing it through send_to while a batch is open
// keeps it in order behind datagrams already batched.
void notify_socket::send_packet(const address& destination, packet_stream& stream)
{
    // Through the batch when one is open, so that datagrams keep their order.
    if(_send_batch_open && stream.get_next_byte_position() <= udp_socket::max_datagram_size)
        send_to(destination, stream.get_next_byte_position(), stream.get_buffer());
    else
        orvane::send_to(stream, _socket, destination);
}

// The bytes are copied into the record, so the caller may reuse the stream at once. Datagrams too
// large for the record are logged and not sent.
void notify_socket::send_to_delayed(const address& destination, bit_stream& stream, uint32_t delay_ms)
{
    const uint32_t size = stream.get_next_byte_position();
    if(size > udp_socket::max_datagram_size)
    {
        ORVANE_LOG("notify_socket", "delayed datagram of %u bytes is too large", size);
        return;
    }
    delayed_datagram* const record = new(__FILE__, __LINE__) delayed_datagram;
    record->destination = destination;
    record->queue_time = _process_time;
    // send_time is used only to order the list; due-ness is judged from queue_time and delay_ms.
    record->send_time = _process_time + time(int64_t(delay_ms));
    record->delay_ms = delay_ms;
    record->size = size;
    memcpy(record->bytes, stream.get_buffer(), size);
    // Keep the list ordered by send time; equal times keep their order.
    delayed_datagram** link = &_delayed_list;
    // The new record goes after every record whose send time is not later than its own. For
    // example, with times 10, 20 and 20 queued, a new 20 lands after the second 20.
    while(*link && !(record->send_time < (*link)->send_time))
        link = &(*link)->next;
    record->next = *link;
    *link = record;
}

// Each due record is unlinked before it is sent and deleted. Records not yet due stay where they
// are, and the scan goes on past them.
void notify_socket::send_delayed_datagrams()
{
    // The whole list is looked at, in send-time order: after the clock was
    // set back, the datagrams queued before the step are due at once
    // wherever they stand.
    delayed_datagram** link = &_delayed_list;
    while(*link)
    {
        delayed_datagram* const record = *link;
        if(!wait_is_over(record->queue_time, _process_time, record->delay_ms))
        {
            link = &record->next;
            continue;
        }
        *link = record->next;
        // This send goes through send_to, so it joins the send batch when one is open.
        send_to(record->destination, record->size, record->bytes);
        delete record;
    }
}

// Returns false only for an unknown index. The window_full precondition of send_packet is left to
// the caller.
bool notify_socket::send_to_connection(uint32_t connection_index, const uint8_t* bytes, uint32_t size,
                                       uint32_t* sequence)
{
    notify_connection* const connection = find_connection(connection_index);
    if(!connection)
        return false;
    connection->send_packet(data_packet, bytes, size, sequence);
    return true;
}

// An unknown index is ignored.
void notify_socket::set_simulated_net_params(uint32_t connection_index, float loss, uint32_t latency_ms)
{
    notify_connection* const connection = find_connection(connection_index);
    if(connection)
        connection->set_simulated_net_params(loss, latency_ms);
}

// ------------------------------------------------------------ events

void notify_socket::post_connection_packet(const notify_connection& connection, uint32_t sequence,
                                           const uint8_t* payload, uint32_t payload_size)
{
    // The event carries the connection's address and index, and the payload is copied into queue
    // memory by set_event_data.
    net_socket_event* const event = _event_queue.post_event(
        connection_packet_event, connection.get_address(), connection.get_connection_index());
    event->sequence = sequence;
    _event_queue.set_event_data(event, payload, payload_size);
}

void notify_socket::post_packet_notify(const notify_connection& connection, uint32_t sequence, bool delivered)
{
    net_socket_event* const event = _event_queue.post_event(
        connection_packet_notify_event, connection.get_address(), connection.get_connection_index());
    event->sequence = sequence;
    event->delivered = delivered;
}

// Event pointers handed out stay valid only until the call that returns null, because that call
// clears the queue.
net_socket_event* notify_socket::get_next_event()
{
    // The periodic work runs once, at the start of each pass.
    if(!_pass_open)
    {
        _pass_open = true;
        process_connections();
    }
    // A datagram may raise no event at all, so reading goes on until one is queued, the pass
    // limits are reached, or nothing more arrives.
    while(!_event_queue.has_event() && pass_has_room())
        if(!receive_and_dispatch())
            break;
    if(_event_queue.has_event())
        return _event_queue.dequeue();
    // The caller has taken every event it was given: their memory goes now,
    // all at once, and the next call starts a new pass.
    _event_queue.clear();
    _pass_datagrams = 0;
    _pass_open = false;
    return nullptr;
}

// A pass ends at whichever limit comes first: datagrams read or bytes held by queued events.
bool notify_socket::pass_has_room() const
{
    return _pass_datagrams < max_datagrams_per_pass && _event_queue.get_bytes_held() < max_event_bytes_per_pass;
}

// A new batch is read only once every datagram of the previous batch has been dispatched.
bool notify_socket::receive_and_dispatch()
{
    if(_received_next == _received_count && !receive_batch())
        return false;
    // The stream reads the batch slot in place, so dispatch must finish before receive_batch
    // overwrites the slots.
    udp_socket::received_datagram& datagram = _received[_received_next++];
    _pass_datagrams++;
    bit_stream stream(datagram.bytes, datagram.size);
    dispatch(datagram.source, stream);
    return true;
}

bool notify_socket::receive_batch()
{
    if(!_received)
        _received = new(__FILE__, __LINE__) udp_socket::received_datagram[receive_batch_size];
    // Never more than the pass may still read.
    const uint32_t room = max_datagrams_per_pass - _pass_datagrams;
    _received_next = 0;
    _received_count = 0;
    // On any result other than success the count stays 0, and the caller stops reading for this
    // pass.
    if(_socket.recv_batch(_received, room < receive_batch_size ? room : receive_batch_size, &_received_count) !=
       udp_socket::recv_from_success)
        return false;
    // The datagrams of one batch were read at one moment: one time stamp
    // serves them all.
    _process_time = read_clock();
    return true;
}

void notify_socket::dispatch(const address& source, bit_stream& stream)
{
    const uint32_t size = stream.get_stream_byte_size();
    // An empty datagram has no first byte to route by, so it is dropped before the buffer is read.
    if(size == 0)
        return drop(drop_reason::empty, 0, source);
    const uint8_t packet_type = stream.get_buffer()[0];
    if(packet_type & 0x80)
    {
        // Connection packets are matched by source address alone; datagrams from an address
        // without a connection are dropped.
        notify_connection* const connection = find_connection(source);
        if(!connection)
            return drop(drop_reason::no_connection, packet_type, source);
        connection->read_raw_packet(stream);
        return;
    }
    if(packet_type >= first_info_packet_type)
    {
        // The whole datagram, first byte included, becomes the event data, with connection index
        // 0.
        net_socket_event* const event = _event_queue.post_event(socket_packet_event, source, 0);
        _event_queue.set_event_data(event, stream.get_buffer(), size);
        return;
    }
    if(packet_type >= first_ignored_packet_type)
        return drop(drop_reason::unknown_type, packet_type, source);
    // Only the two datagram types that start a handshake are refused to banned hosts; the other
    // types are still handled.
    if((packet_type == connect_challenge_request_packet || packet_type == connect_request_packet) &&
       is_banned(source))
        return drop(drop_reason::banned, packet_type, source);
    // The handlers read from just after the type byte.
    stream.set_bit_position(8);
    // Every value reaching this point is below first_ignored_packet_type, and each of those values
    // has a case.
    switch(packet_type)
    {
    case connect_challenge_request_packet:
        handle_challenge_request(source, stream);
        break;
    case connect_challenge_response_packet:
        handle_challenge_response(source, stream);
        break;
    case connect_reject_packet:
        handle_connect_reject(source, stream);
        break;
    case connect_request_packet:
        handle_connect_request(source, stream);
        break;
    case connect_accept_packet:
        handle_connect_accept(source, stream);
        break;
    case disconnect_packet:
        handle_disconnect(source, stream);
        break;
    case introduction_request_packet:
        handle_introduction_request(source, stream);
        break;
    case introduction_packet:
        handle_introduction(source, stream);
        break;
    case punch_packet:
        handle_punch(source, stream);
        break;
    }
}

// _drops.count decides whether this drop gets a log line, and reports through skipped how many
// drops went unlogged since the last line.
void notify_socket::drop(drop_reason reason, uint8_t packet_type, const address& source)
{
    uint64_t skipped = 0;
    if(_drops.count(reason, _process_time, skipped))
        log_drop(reason, packet_type, source, nullptr, skipped);
}

void notify_socket::drop(drop_reason reason, uint8_t packet_type, const address& source,
                         const char* detail_format, ...)
{
    uint64_t skipped = 0;
    // The detail text is formatted only when the drop is actually logged.
    if(!_drops.count(reason, _process_time, skipped))
        return;
    char detail[256];
    va_list arguments;
    va_start(arguments, detail_format);
    // vsnprintf truncates the detail to 255 characters plus the terminator.
    vsnprintf(detail, sizeof detail, detail_format, arguments);
    va_end(arguments);
    log_drop(reason, packet_type, source, detail, skipped);
}

void notify_socket::log_drop(drop_reason reason, uint8_t packet_type, const address& source, const char* detail,
                             uint64_t skipped)
{
    // An empty datagram is named apart, since its packet_type of 0 would otherwise read as a
    // challenge request.
    const char* const what = reason == drop_reason::empty ? "empty datagram" : datagram_name(packet_type);
    char skipped_note[64] = "";
    if(skipped)
        snprintf(skipped_note, sizeof skipped_note, " (%llu more drops not logged)", (unsigned long long)skipped);
    ORVANE_LOG("notify_socket", "dropped %s from %s: %s%s%s%s", what, source.to_string().c_str(),
               drop_reason_text(reason), detail ? ": " : "", detail ? detail : "", skipped_note);
}

// ------------------------------------------------------------ periodic work

void notify_socket::process_connections()
{
    // The clock is read first, so that the puzzle tick, the delayed sends and the checks below all
    // share one time stamp.
    _process_time = read_clock();
    _puzzle_manager.tick(_process_time, _random);
    send_delayed_datagrams();
    // Retries, time-outs, introduction expiry and the answer summary run at most once per
    // check_interval; puzzle results are collected on every pass.
    if(wait_is_over(_last_check_time, _process_time, check_interval))
    {
        expire_introductions();
        log_answer_summary();
        _last_check_time = _process_time;
        check_pending_retries();
        check_live_timeouts();
    }
    process_puzzle_results();
}

void notify_socket::check_pending_retries()
{
    pending_connection* record = _pending_list;
    while(record)
    {
        // The next record is saved first, because the current one may be removed and deleted.
        pending_connection* const next = record->next;
        if(record->is_due(_process_time))
        {
            // A record with retries_left 2 is resent at its first two due times and times out at
            // the third.
            if(record->retries_left == 0)
            {
                post_pending_event(record, connection_timed_out_event);
                remove_pending(record);
            }
            else
            {
                record->retries_left--;
                record->last_send_time = _process_time;
                resend_pending(record);
            }
        }
        record = next;
    }
}

void notify_socket::resend_pending(pending_connection* record)
{
    // Only the states listed below send anything on a retry.
    switch(record->state)
    {
    case pending_requesting_introduction:
        send_introduction_request(record);
        break;
    case pending_punching:
        send_punches(record);
        break;
    case pending_awaiting_challenge_response:
        send_challenge_request(record);
        break;
    case pending_connect_request_sent:
        send_connect_request(record);
        break;
    default:
        // The other states wait without sending.
        break;
    }
}

void notify_socket::check_live_timeouts()
{
    // The next connection is saved first, because a timed-out connection is deleted.
    notify_connection* connection = _connection_list;
    while(connection)
    {
        notify_connection* const next = connection->get_next_connection();
        if(connection->check_timeout(_process_time))
        {
            // The event is posted before remove_connection deletes the connection, since it reads
            // the address and index.
            _event_queue.post_event(connection_timed_out_event, connection->get_address(),
                                    connection->get_connection_index());
            remove_connection(connection);
        }
        connection = next;
    }
}

void notify_socket::process_puzzle_results()
{
    ref_ptr<byte_buffer> result;
    uint32_t request_id;
    // Results that cannot be read, or that match no record still solving under that request id,
    // are dropped.
    while(_puzzle_solver->get_next_result(result, request_id))
    {
        uint32_t solution;
        if(!puzzle_solver::read_result(result, solution))
            continue;
        for(pending_connection* record = _pending_list; record; record = record->next)
        {
            if(record->state != pending_solving_puzzle || record->puzzle_request_id != request_id)
                continue;
            record->puzzle_solution = solution;
            record->enter_state(pending_connect_request_sent, connect_request_retries,
                                connect_request_retry_interval, _process_time);
            send_connect_request(record);
            // One request id serves one record, so the search stops at the first match.
            break;
        }
    }
}

// ------------------------------------------------------------ pending records

pending_connection* notify_socket::find_pending(uint32_t connection_index) const
{
    // A linear scan that returns the first match, which is the most recently pushed record.
    for(pending_connection* record = _pending_list; record; record = record->next)
        if(record->connection_index == connection_index)
            return record;
    return nullptr;
}

pending_connection* notify_socket::find_pending(const address& peer) const
{
    for(pending_connection* record = _pending_list; record; record = record->next)
        if(record->peer == peer)
            return record;
    return nullptr;
}

void notify_socket::push_pending(pending_connection* record)
{
    // Records are pushed at the head, so the newest comes first.
    record->next = _pending_list;
    _pending_list = record;
}

void notify_socket::remove_pending(pending_connection* record)
{
    // Unlinks and deletes the record; a record not on the list is left alone.
    for(pending_connection** link = &_pending_list; *link; link = &(*link)->next)
        if(*link == record)
        {
            *link = record->next;
            delete record;
            return;
        }
}

void notify_socket::post_pending_event(pending_connection* record, uint32_t event_type)
{
    _event_queue.post_event(event_type, record->peer, record->connection_index);
}

// ------------------------------------------------------------ live connections

notify_connection* notify_socket::find_connection(uint32_t connection_index)
{
    // value() is null when the key is absent.
    notify_connection* const* found = _connections_by_index.find(connection_index).value();
    return found ? *found : nullptr;
}

notify_connection* notify_socket::find_connection(const address& peer)
{
    notify_connection* const* found = _connections_by_address.find(peer).value();
    return found ? *found : nullptr;
}

void notify_socket::add_connection(notify_connection* connection)
{
    // At most one connection is kept per address: an older one at the same address is disconnected
    // and removed before the new one is inserted.
    notify_connection* const existing = find_connection(connection->get_address());
    if(existing)
        replace_connection(existing);
    ORVANE_LOG("notify_socket", "inserting connection %d at %s", int(connection->get_connection_index()),
               connection->get_address().to_string().c_str());
    // The new connection goes at the head of the list.
    connection->set_prev_connection(nullptr);
    connection->set_next_connection(_connection_list);
    if(_connection_list)
        _connection_list->set_prev_connection(connection);
    _connection_list = connection;
    _connections_by_index.insert(connection->get_connection_index(), connection);
    _connections_by_address.insert(connection->get_address(), connection);
}

void notify_socket::replace_connection(notify_connection* old_connection)
{
    // The disconnect and the event both read the old connection, so they come before
    // remove_connection deletes it.
    send_disconnect(old_connection->get_address(), old_connection->get_initiator_nonce(),
                    old_connection->get_host_nonce(), old_connection->get_shared_secret(),
                    disconnect_replaced_or_shutdown, nullptr, 0);
    // The manager still holds a connection for this index; tell it that the
    // connection is gone so it does not keep a connection nothing carries.
    _event_queue.post_event(connection_disconnected_event, old_connection->get_address(),
                            old_connection->get_connection_index());
    remove_connection(old_connection);
}

void notify_socket::remove_connection(notify_connection* connection)
{
    // Unlinking from the list comes first; the map entries are removed next, by keys read from the
    // connection before it is deleted.
    notify_connection* const prev = connection->get_prev_connection();
    notify_connection* const next = connection->get_next_connection();
    if(prev)
        prev->set_next_connection(next);
    else
        _connection_list = next;
    if(next)
        next->set_prev_connection(prev);
    // One connection per address and per index, so each key names exactly
    // this connection; check anyway before removing.
    const auto by_index = _connections_by_index.find(connection->get_connection_index());
    if(by_index.value() && *by_index.value() == connection)
        by_index.remove();
    const auto by_address = _connections_by_address.find(connection->get_address());
    if(by_address.value() && *by_address.value() == connection)
        by_address.remove();
    // The connection's pending accept-resend time goes with it.
    _accept_resend_times.remove(connection->get_connection_index());
    // The connection is deleted here, so callers must not use the pointer afterwards.
    delete connection;
}

} // namespace orvane
