/*
 * Runs the manager that sits between the endpoint (notify_socket) and the connection objects: it
 * keeps a registry of connection classes by 32-bit identifier, a table of live connections keyed
 * by the endpoint's connection index, and a dirty list of net_objects. Outgoing connects write the
 * class identifier and the class's request into a stack buffer, and the host reads that identifier
 * back to construct the matching class. process_socket drains the endpoint's events and routes
 * each one to the connection held under its index, setting its state before calling its hook.
 * check_for_packet_sends stamps one clock reading per pass, folds the dirty list and lets every
 * established connection send inside one send batch.
 */
#include "replicator/net_interface.h"

#include "core/bit_stream.h"
#include "core/core_assert.h"
#include "core/log.h"
#include "notify_sockets/notify_socket.h"

#include <cstdio>

namespace orvane
{

namespace
{

// A stream for reading event bytes; the event keeps them until the next
// get_next_event call that finds the queue empty.
struct event_stream
{
    // bit_stream takes a non-const pointer, so the event's const bytes are cast to let it wrap
    // them for reading.
    event_stream(const uint8_t* bytes, uint32_t size) : stream(const_cast<uint8_t*>(bytes), size) {}
    bit_stream stream;
};

// Always allocates a byte_buffer, tagged with this file and line, so event bytes can go to hooks
// that take a ref_ptr; a size of zero still yields a buffer.
ref_ptr<byte_buffer> event_bytes(const uint8_t* bytes, uint32_t size)
{
    return ref_ptr<byte_buffer>(new(__FILE__, __LINE__) byte_buffer(bytes, size));
}

} // namespace

// The pass time is stamped at construction, so get_process_start_time has a value before the first
// send pass.
net_interface::net_interface()
    : _socket(new(__FILE__, __LINE__) notify_socket()), _clock(&time::get_current),
      _process_start_time(time::get_current())
{
    // Head and tail are sentinels linked to each other, so an empty list is head->next == &tail
    // and insertion and unlinking need no null checks.
    _dirty_list_head._next_dirty_list = &_dirty_list_tail;
    _dirty_list_tail._prev_dirty_list = &_dirty_list_head;
}

net_interface::~net_interface()
{
    // Pending dirty masks are folded first; then connections are removed from the back, each
    // removal dropping the table's reference, which may be the last.
    collapse_dirty_list();
    // Released here, while the whole manager is still alive for the records
    // that report themselves dropped.
    while(_connection_table.size())
        _connection_table[_connection_table.size() - 1].remove();
}

// Datagrams that belong to no connection are ignored unless a derived manager overrides this.
void net_interface::process_socket_packet(const address&, bit_stream&) {}

// ---- connection classes ---------------------------------------------------

void net_interface::register_connection_type(uint32_t identifier, type_record* record,
                                             incoming_connections incoming)
{
    // The registry is a flat array; each new entry is checked against every entry for a repeated
    // identifier or a repeated type record.
    for(uint32_t i = 0; i < _connection_class_table.size(); i++)
    {
        const connection_type& registered = _connection_class_table[i];
        core_assert(registered.identifier != identifier && "connection type identifier registered twice");
        core_assert(registered.record != record && "connection class registered twice");
    }
    _connection_class_table.push_back(connection_type{identifier, record, incoming});
}

// Linear search returning the first entry with the identifier, or null when none matches.
const net_interface::connection_type* net_interface::find_type_entry(uint32_t identifier) const
{
    for(uint32_t i = 0; i < _connection_class_table.size(); i++)
        if(_connection_class_table[i].identifier == identifier)
            return &_connection_class_table[i];
    return nullptr;
}

type_record* net_interface::find_connection_type(uint32_t identifier) const
{
    const connection_type* const entry = find_type_entry(identifier);
    return entry ? entry->record : nullptr;
}

// Reverse lookup by the connection's own type record; an unregistered class fails the assert and
// yields identifier 0.
uint32_t net_interface::get_type_identifier(net_connection* connection) const
{
    const type_record* const record = connection->get_type_record();
    for(uint32_t i = 0; i < _connection_class_table.size(); i++)
        if(_connection_class_table[i].record == record)
            return _connection_class_table[i].identifier;
    core_assert(!"connection class not registered with the manager");
    return 0;
}

// ---- endpoint pass-through ------------------------------------------------

bind_result net_interface::bind(const address& bind_address) { return _socket->bind(bind_address); }
// These forward straight to the endpoint, which enforces them.
void net_interface::set_allows_connections(bool allows) { _socket->set_allows_connections(allows); }
void net_interface::ban_host(const address& host) { _socket->ban_host(host); }
void net_interface::unban_host(const address& host) { _socket->unban_host(host); }
notify_socket* net_interface::get_socket() const { return _socket; }

// A null clock puts the manager back on time::get_current, while the socket is handed the argument
// as given.
void net_interface::set_clock_source(time (*clock)())
{
    _clock = clock ? clock : &time::get_current;
    _socket->set_clock_source(clock);
}

void net_interface::send_socket_packet(const address& destination, bit_stream& stream)
{
    // The datagram's length is the stream's write position in bytes.
    _socket->send_to(destination, stream.get_next_byte_position(), stream.get_buffer());
}

bool net_interface::send_to_connection(uint32_t connection_index, const uint8_t* bytes, uint32_t size,
                                       uint32_t* sequence)
{
    return _socket->send_to_connection(connection_index, bytes, size, sequence);
}

// ---- the connection table -------------------------------------------------

void net_interface::_add_connection(net_connection* connection, uint32_t connection_index)
{
    // The table's ref_ptr keeps the connection alive until remove_connection; the connection is
    // then told the index it is held under.
    _connection_table.insert(connection_index, ref_ptr<net_connection>(connection));
    connection->set_notify_connection(connection_index);
}

net_connection* net_interface::find_connection(uint32_t connection_index) const
{
    // value() yields a pointer to the stored ref_ptr, or null when no entry has that index.
    const ref_ptr<net_connection>* const held = _connection_table.find(connection_index).value();
    return held ? held->get_pointer() : nullptr;
}

// Takes the connection out of the table when the table holds it under its
// index; the last reference may go with it.
void net_interface::remove_connection(net_connection* connection)
{
    // Checking identity as well as index keeps a connection that is no longer held from removing
    // another that is now stored under the same index.
    const auto entry = _connection_table.find(connection->get_notify_connection());
    if(entry.is_valid() && entry.value()->get_pointer() == connection)
        entry.remove();
}

// ---- opening and ending ---------------------------------------------------

bool net_interface::write_connect_data(net_connection* connection, bool introduced, bit_stream& stream)
{
    // The class identifier leads the request; process_connection_requested reads these 32 bits
    // back to pick the class to construct.
    stream.write_integer(get_type_identifier(connection), 32);
    // The owner is set before write_connect_request so the hook can already reach it; on overflow
    // it is cleared again and the connection is left unowned.
    connection->set_interface(this);
    connection->set_introduced(introduced);
    connection->write_connect_request(stream);
    if(!stream.was_error_detected())
        return true;
    ORVANE_LOG("net_interface", "connect request does not fit in %u bytes; not connecting",
               max_connect_data_size);
    connection->set_interface(nullptr);
    return false;
}

// The stream reports an error if the request exceeds max_connect_data_size bytes, and then nothing
// is sent.
bool net_interface::connect(const address& remote, net_connection* connection)
{
    // Known before the request is written: what a connection sends may
    // depend on whom it is sent to.
    connection->set_remote_address(remote);
    uint8_t connect_data[max_connect_data_size];
    bit_stream stream(connect_data, sizeof connect_data);
    if(!write_connect_data(connection, false, stream))
        return false;
    // Only the bytes written are handed to the endpoint, and the index it returns becomes the
    // connection's key in the table.
    const uint32_t connection_index =
        _socket->connect(remote, connect_data, stream.get_next_byte_position());
    ORVANE_LOG("net_interface", "opened connection id = %d", int(connection_index));
    _add_connection(connection, connection_index);
    return true;
}

// No remote address is set here; learn_peer_address fills it in from the established, disconnected
// or refused event.
bool net_interface::connect_introduced(net_connection* introducer, uint32_t remote_index,
                                       net_connection* connection)
{
    uint8_t connect_data[max_connect_data_size];
    bit_stream stream(connect_data, sizeof connect_data);
    if(!write_connect_data(connection, true, stream))
        return false;
    const uint32_t connection_index = _socket->connect_introduced(
        introducer->get_notify_connection(), remote_index, stream.get_next_byte_position(), connect_data);
    ORVANE_LOG("net_interface", "introduced connection id = %d", int(connection_index));
    if(connection_index == 0)
    {
        // Index 0 names no connection: the introducer is gone.
        connection->set_interface(nullptr);
        return false;
    }
    _add_connection(connection, connection_index);
    return true;
}

// Only reports the endpoint's index for the accepted introduction; no connection is added to the
// table here.
uint32_t net_interface::accept_introduction(net_connection* introducer, uint32_t remote_index)
{
    const uint32_t introducer_index = introducer->get_notify_connection();
    const uint32_t connection_index = _socket->accept_introduction(introducer_index, remote_index);
    ORVANE_LOG("net_interface", "accept intro %d via %d = %d", int(remote_index), int(introducer_index),
               int(connection_index));
    return connection_index;
}

void net_interface::disconnect(net_connection* connection, ref_ptr<byte_buffer>& reason)
{
    const uint32_t connection_index = connection->get_notify_connection();
    // Acts only on a connection held under its own index; one already removed by a time-out or an
    // earlier disconnect is logged and left alone.
    if(find_connection(connection_index) != connection)
    {
        ORVANE_LOG("net_interface", "disconnect of connection %d, which is no longer held, ignored",
                   int(connection_index));
        return;
    }
    // Keeps the connection alive past remove_connection, which may drop the table's last
    // reference.
    ref_ptr<net_connection> hold(connection);
    connection->set_connection_state(connection_disconnected);
    // An absent reason sends no data and a size of zero.
    const uint8_t* data = reason.is_valid() ? reason->get_buffer() : nullptr;
    uint32_t size = reason.is_valid() ? reason->get_buffer_size() : 0;
    // A reason longer than max_disconnect_data_size bytes is cut down to its first
    // max_disconnect_data_size bytes rather than refused.
    if(size > max_disconnect_data_size)
    {
        ORVANE_LOG("net_interface", "disconnect reason of %u bytes cut to %u", size, max_disconnect_data_size);
        size = max_disconnect_data_size;
    }
    // The endpoint is told before the connection leaves the table.
    _socket->disconnect(connection_index, data, size);
    remove_connection(connection);
}

// ---- events ---------------------------------------------------------------

void net_interface::process_socket()
{
    // A handler may drop the last outside reference to this manager.
    ref_ptr<net_interface> hold(this);
    // Runs until the endpoint returns no event, and each event's bytes stay valid while its
    // handler runs; the local hold keeps this manager alive through every handler.
    while(net_socket_event* const event = _socket->get_next_event())
    {
        ORVANE_LOG("net_interface", "Processing event of type %d, connection_index = %d, size = %d",
                   int(event->event_type), int(event->connection_index), int(event->data_size));
        dispatch_event(*event);
    }
}

void net_interface::dispatch_event(const net_socket_event& event)
{
    // Each event type has one handler; types outside the switch are logged and dropped.
    switch(event.event_type)
    {
    case challenge_response_event: process_challenge_response(event); break;
    case connection_requested_event: process_connection_requested(event); break;
    case connection_accepted_event: process_connection_accepted(event); break;
    case connection_timed_out_event: process_connection_timed_out(event); break;
    case connection_disconnected_event: process_connection_disconnected(event); break;
    case connection_established_event: process_connection_established(event); break;
    case connection_packet_event: process_connection_packet(event); break;
    case connection_packet_notify_event: process_connection_packet_notify(event); break;
    case socket_packet_event: process_info_packet(event); break;
    default:
        ORVANE_LOG("net_interface", "event of unknown type %u ignored", event.event_type);
        break;
    }
}

// Initiator side: the state becomes Requesting Connection and the hook sees the challenge data and
// the peer's public key before the endpoint is told to answer the challenge.
void net_interface::process_challenge_response(const net_socket_event& event)
{
    const ref_ptr<net_connection> connection(find_connection(event.connection_index));
    if(connection.is_null())
        return;
    connection->set_connection_state(connection_requesting_connection);
    event_stream challenge(event.data, event.data_size);
    ref_ptr<byte_buffer> public_key = event_bytes(event.key, event.key_size);
    connection->on_challenge_response(challenge.stream, public_key);
    _socket->accept_connection_challenge(event.connection_index);
    ORVANE_LOG("net_interface", "Got a challenge response -- %d", int(event.connection_index));
}

// Host side. The connect data and the initiator's key are never logged.
void net_interface::process_connection_requested(const net_socket_event& event)
{
    event_stream request(event.data, event.data_size);
    // A request shorter than 32 bits leaves the stream in error and is refused without data.
    const uint32_t identifier = request.stream.read_integer(32);
    if(request.stream.was_error_detected())
    {
        log_refused_request(event.source_address, "it names no connection type");
        refuse_connection(event.connection_index, nullptr, 0);
        return;
    }
    // construct_connection logs its own refusals; null means no class here takes this identifier.
    const ref_ptr<net_connection> connection(construct_connection(identifier, event.source_address));
    if(connection.is_null())
    {
        refuse_connection(event.connection_index, nullptr, 0);
        return;
    }
    // Set before read_connect_request so the accepting class can already reach its owner.
    connection->set_interface(this);
    // Refusal data is limited to max_disconnect_data_size bytes because it goes out as disconnect
    // data.
    uint8_t response_data[max_disconnect_data_size];
    bit_stream response(response_data, sizeof response_data);
    const bool accepted = connection->read_connect_request(event.source_address, request.stream, response);
    // A class that accepts after reading past the end of the request worked from missing bytes, so
    // the request is refused without data.
    if(accepted && request.stream.was_error_detected())
    {
        log_refused_request(event.source_address, "it ran short");
        // The new connection never entered the table, so its only reference is the local ref_ptr
        // and it is freed on return.
        refuse_connection(event.connection_index, nullptr, 0);
        return;
    }
    if(!accepted)
    {
        // A refusal sends whatever the class wrote into response; a response of zero bytes sends
        // no data.
        refuse_connection(event.connection_index, response_data, response.get_next_byte_position());
        return;
    }
    // In the table before the endpoint raises the established event.
    _add_connection(connection, event.connection_index);
    _socket->accept_connection(event.connection_index);
}

// A connection of the class registered under identifier that accepts incoming
// connections; null (logged) otherwise.
net_connection* net_interface::construct_connection(uint32_t identifier, const address& source)
{
    // Refused when the identifier is unregistered, when its class does not take incoming
    // connections, or when its record has no construct function.
    const connection_type* const entry = find_type_entry(identifier);
    if(!entry || entry->incoming != incoming_connections::accepted || !entry->record->construct)
    {
        char reason[64];
        // The identifier is printed as 8 hex digits, which fits the 64-byte buffer with the fixed
        // text.
        snprintf(reason, sizeof reason, "connection type 0x%08x is not taken here", identifier);
        log_refused_request(source, reason);
        return nullptr;
    }
    // Raw storage of the record's size is built in place by the record's construct function; the
    // caller's ref_ptr then owns the object.
    void* const storage = mem_alloc_r(entry->record->size, __FILE__, __LINE__);
    return static_cast<net_connection*>(entry->record->construct(storage));
}

void net_interface::log_refused_request(const address& source, const char* reason)
{
    ORVANE_LOG("net_interface", "connect request from %s refused: %s", source.to_string().c_str(), reason);
}

void net_interface::refuse_connection(uint32_t connection_index, const uint8_t* data, uint32_t size)
{
    // Data is passed only when size is non-zero, so an empty refusal never carries a pointer.
    _socket->disconnect(connection_index, size ? data : nullptr, size);
}

// An introduced initiator is told its peer's address only by the endpoint;
// a refused or accepted one needs it (to be asked again, to say who).
void net_interface::learn_peer_address(net_connection* connection, const net_socket_event& event)
{
    // Only initiators take the event's address; a host stored it from the connect request already.
    if(connection->is_connection_initiator())
        connection->set_remote_address(event.source_address);
}

void net_interface::process_connection_accepted(const net_socket_event& event)
{
    // Only the state changes here; no hook runs, so no reference is taken.
    net_connection* const connection = find_connection(event.connection_index);
    if(connection)
        connection->set_connection_state(connection_accepted);
}

void net_interface::process_connection_timed_out(const net_socket_event& event)
{
    // The local ref_ptr keeps the connection alive through its hook and through remove_connection.
    const ref_ptr<net_connection> connection(find_connection(event.connection_index));
    if(connection.is_null())
        return;
    connection->set_connection_state(connection_timed_out);
    connection->on_connection_timed_out();
    remove_connection(connection);
}

void net_interface::process_connection_disconnected(const net_socket_event& event)
{
    const ref_ptr<net_connection> connection(find_connection(event.connection_index));
    if(connection.is_null())
        return;
    connection->set_connection_state(connection_disconnected);
    // The address is set before the hook, so on_connection_disconnected can see who ended the
    // connection.
    learn_peer_address(connection, event);
    // The reason always arrives as a buffer, possibly of zero bytes.
    ref_ptr<byte_buffer> reason = event_bytes(event.data, event.data_size);
    connection->on_connection_disconnected(reason);
    remove_connection(connection);
}

void net_interface::process_connection_established(const net_socket_event& event)
{
    const ref_ptr<net_connection> connection(find_connection(event.connection_index));
    if(connection.is_null())
        return;
    // The hook runs first, then the simulation settings it may have chosen are passed to the
    // endpoint for this index.
    connection->set_connection_state(connection_established);
    learn_peer_address(connection, event);
    connection->on_connection_established();
    float loss = 0;
    uint32_t latency_ms = 0;
    connection->get_simulated_net_params(loss, latency_ms);
    _socket->set_simulated_net_params(event.connection_index, loss, latency_ms);
}

void net_interface::process_connection_packet(const net_socket_event& event)
{
    const ref_ptr<net_connection> connection(find_connection(event.connection_index));
    if(connection.is_null())
        return;
    // The payload stream spans the event's data, with the endpoint's sequence number for the
    // packet.
    event_stream payload(event.data, event.data_size);
    connection->on_packet(event.sequence, payload.stream);
}

void net_interface::process_connection_packet_notify(const net_socket_event& event)
{
    const ref_ptr<net_connection> connection(find_connection(event.connection_index));
    // delivered tells whether the peer acknowledged the packet with that sequence.
    if(connection.is_valid())
        connection->on_packet_notify(event.sequence, event.delivered);
}

void net_interface::process_info_packet(const net_socket_event& event)
{
    // The whole datagram goes to process_socket_packet with its source address.
    event_stream datagram(event.data, event.data_size);
    process_socket_packet(event.source_address, datagram.stream);
}

// ---- the send pass --------------------------------------------------------

void net_interface::check_for_packet_sends()
{
    ref_ptr<net_interface> hold(this);
    // One clock reading per pass serves as now for every connection and as get_process_start_time.
    _process_start_time = _clock();
    // Dirty masks are folded before any packet is written.
    collapse_dirty_list();
    // A send may end its connection and so change the table: walk a copy.
    array<ref_ptr<net_connection>> connections;
    // The copy holds a reference to each connection, so one that a send removes from the table
    // stays alive until the loop ends.
    connections.reserve(_connection_table.size());
    for(uint32_t i = 0; i < _connection_table.size(); i++)
        connections.push_back(*_connection_table[i].value());
    // The packets leave together when the pass ends.
    _socket->open_send_batch();
    // Only established connections are offered a send, with force false so their rate decides.
    for(uint32_t i = 0; i < connections.size(); i++)
        if(connections[i]->get_connection_state() == connection_established)
            connections[i]->check_packet_send(false, _process_start_time);
    _socket->close_send_batch();
}

// ---- the dirty list -------------------------------------------------------

void net_interface::add_to_dirty_list(net_object* object)
{
    // An object may sit on the list once; it is pushed just after the head, so after adding A then
    // B the list runs head, B, A, tail and B is collapsed first.
    core_assert(!object->_prev_dirty_list && !object->_next_dirty_list && "object already on a dirty list");
    net_object* const first = _dirty_list_head._next_dirty_list;
    object->_prev_dirty_list = &_dirty_list_head;
    object->_next_dirty_list = first;
    first->_prev_dirty_list = object;
    _dirty_list_head._next_dirty_list = object;
}

void net_interface::collapse_dirty_list()
{
    while(_dirty_list_head._next_dirty_list != &_dirty_list_tail)
    {
        // The loop always takes the first object and unlinks it before folding its mask, ending
        // when head links straight to tail.
        net_object* const object = _dirty_list_head._next_dirty_list;
        object->unlink_dirty_list();
        object->collapse_dirty_mask();
    }
}

} // namespace orvane
