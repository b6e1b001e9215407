#pragma once
// The connection manager. It owns the program's one datagram endpoint, keeps
// the registry of connection classes by their 32-bit type identifier, holds
// the live connections by their endpoint index, turns the endpoint's events
// into calls on the right connection, and runs the per-tick send pass. The
// game's tick calls process_socket, then check_for_packet_sends.
//
// Connect data, the bytes a connect request carries to the host (at most 511):
//
//   u32   connection-type identifier: selects the class the host constructs
//   rest  what write_connect_request of the initiator's class wrote
//
// It also keeps the dirty list: the replicated objects whose dirty mask
// changed since the last send pass. The pass spreads each listed object's mask
// over the object's records on every connection that replicates it, before any
// connection writes a packet.
//
// Lifetime: made by the game container with the game, bound at once, and held
// by ref_ptr (event handlers hold a reference of their own while they run, so
// a handler may drop the last outside one). Connections live in the table
// from connect or acceptance until time-out or disconnection; the table's
// reference keeps them alive. Main thread only.

#include "core/array.h"
#include "core/byte_buffer.h"
#include "core/hash_table_array.h"
#include "core/ref_object.h"
#include "core/time.h"
#include "core/type_record.h"
#include "notify_sockets/address.h"
#include "notify_sockets/udp_socket.h"
#include "replicator/net_connection.h"
#include "replicator/net_object.h"

#include <cstdint>

namespace orvane
{

class bit_stream;
class notify_socket;
struct net_socket_event;

// Whether peers may open connections of a registered class to this program.
// A class this program only ever opens itself (such as its link to a master
// server) is registered with incoming refused, so that no peer can take one
// of its connections past the checks of the classes that do accept.
enum class incoming_connections : uint32_t
{
    accepted,
    refused,
};

class net_interface : public net_connection_owner
{
public:
    // The most connect data a connect request carries, in bytes.
    static constexpr uint32_t max_connect_data_size = 511;
    // The most disconnect data (refusal or reason) sent to a peer, in bytes.
    static constexpr uint32_t max_disconnect_data_size = 511;

    // Makes the endpoint (unthreaded, no wake callback).
    net_interface();
    ~net_interface() override;
    net_interface(const net_interface&) = delete;
    net_interface& operator=(const net_interface&) = delete;

    // An unconnected datagram (first byte 32 or more) arrived. Ignored here.
    virtual void process_socket_packet(const address& source, bit_stream& stream);
    // A connect request from source was refused before any connection took
    // it (no connection type, a type that takes no peers, too short); reason
    // says why. Logged on this layer's channel here; a program overrides it
    // to log where its operators look, within a budget, since anyone can
    // send requests.
    virtual void log_refused_request(const address& source, const char* reason);

    // Registers connection class T under identifier. Neither may already be
    // registered.
    template <class T> void add_connection_type(uint32_t identifier, incoming_connections incoming)
    {
        register_connection_type(identifier, get_global_type_record<T>(), incoming);
    }
    // The class registered under identifier, or null.
    type_record* find_connection_type(uint32_t identifier) const;
    // The identifier of the connection's class, which must be registered.
    uint32_t get_type_identifier(net_connection* connection) const;

    bind_result bind(const address& bind_address);
    void set_allows_connections(bool allows);
    void ban_host(const address& host);
    void unban_host(const address& host);
    notify_socket* get_socket() const;

    // Sends the stream's bytes (up to its next byte position) as one
    // unconnected datagram.
    void send_socket_packet(const address& destination, bit_stream& stream);

    // Opens a connection to remote from this side; the table takes a
    // reference. The connection's remote address is set before its connect
    // request is written. False, with nothing opened and no reference taken,
    // when the connect data does not fit in max_connect_data_size.
    bool connect(const address& remote, net_connection* connection);
    // Opens an introduced connection: asks the live connection introducer
    // for an introduction to the connection remote_index holds there, then
    // connects as with connect. False, with nothing opened, when the connect
    // data does not fit or the introducer is not live.
    bool connect_introduced(net_connection* introducer, uint32_t remote_index, net_connection* connection);
    // Waits, through introducer, for the introduced connection that
    // remote_index opens; it arrives as an ordinary connect request. Returns
    // the endpoint's index for it, 0 when the introducer is not live.
    uint32_t accept_introduction(net_connection* introducer, uint32_t remote_index);
    // Ends a connection from this side, sending the peer up to 511 bytes of
    // reason (longer reasons are cut). The connection's own
    // on_connection_disconnected is not called. A connection this manager no
    // longer holds is left alone.
    void disconnect(net_connection* connection, ref_ptr<byte_buffer>& reason) override;

    // Handles the endpoint's events of one pass (bounded by the endpoint: a
    // flood leaves the rest waiting for the next tick).
    void process_socket();
    // Takes the pass time, collapses the dirty list and lets each established
    // connection send.
    void check_for_packet_sends();
    time get_process_start_time() const override { return _process_start_time; }
    // Replaces the clock of this manager and its endpoint (null restores
    // time::get_current). For tests and benchmarks that set the pace.
    void set_clock_source(time (*clock)());

    bool send_to_connection(uint32_t connection_index, const uint8_t* bytes, uint32_t size,
                            uint32_t* sequence) override;

    // Puts connection in the table under the endpoint's index.
    void _add_connection(net_connection* connection, uint32_t connection_index);
    // The connection under that index, or null.
    net_connection* find_connection(uint32_t connection_index) const;
    uint32_t get_connection_count() const { return _connection_table.size(); }

    // Lists an object whose dirty mask was empty; it must not be listed yet.
    void add_to_dirty_list(net_object* object);
    // Takes every listed object's dirty mask and adds it to the object's
    // records on every connection; the list ends empty.
    void collapse_dirty_list();

private:
    struct connection_type
    {
        uint32_t identifier;
        type_record* record;
        incoming_connections incoming;
    };

    void register_connection_type(uint32_t identifier, type_record* record, incoming_connections incoming);
    // Writes the type identifier and the connection's connect request into
    // stream; false (logged, and the connection given no manager) when they
    // do not fit.
    bool write_connect_data(net_connection* connection, bool introduced, bit_stream& stream);
    const connection_type* find_type_entry(uint32_t identifier) const;
    void remove_connection(net_connection* connection);
    void dispatch_event(const net_socket_event& event);
    void process_challenge_response(const net_socket_event& event);
    void process_connection_requested(const net_socket_event& event);
    net_connection* construct_connection(uint32_t identifier, const address& source);
    void refuse_connection(uint32_t connection_index, const uint8_t* data, uint32_t size);
    void process_connection_accepted(const net_socket_event& event);
    void process_connection_timed_out(const net_socket_event& event);
    void process_connection_disconnected(const net_socket_event& event);
    void learn_peer_address(net_connection* connection, const net_socket_event& event);
    void process_connection_established(const net_socket_event& event);
    void process_connection_packet(const net_socket_event& event);
    void process_connection_packet_notify(const net_socket_event& event);
    void process_info_packet(const net_socket_event& event);

    ref_ptr<notify_socket> _socket;
    time (*_clock)();
    time _process_start_time;
    array<connection_type> _connection_class_table;
    hash_table_array<uint32_t, ref_ptr<net_connection>> _connection_table;
    // Bounds of the dirty list, linked through the objects' dirty-list links.
    net_object _dirty_list_head;
    net_object _dirty_list_tail;
};

} // namespace orvane
