#pragma once
// The base of every connection the program makes. It frames the payload of
// each data packet that the sequenced layer carries (rate block, receive
// delay, then whatever the connection classes above write), decides when a
// data packet may go under the negotiated rate, keeps one record per packet
// sent until its fate is known, smooths the round-trip time, and offers the
// hooks through which the layers above write and read their parts of each
// packet and learn what became of them.
//
// Lifecycle: made by the application and handed to the manager's connect
// (initiator), or made by the manager from its registry of connection classes
// when a connect request arrives (host). Held by ref_ptr: the manager's table
// keeps it alive until time-out or disconnection. States run Start →
// (initiator) Requesting Connection → Established, or Start → Established on
// the host, and end in Timed Out or Disconnected.
//
// Main thread only.

#include "core/byte_buffer.h"
#include "core/codec_connection.h"
#include "core/packet_stream.h"
#include "core/ref_object.h"
#include "core/time.h"
#include "core/type_record.h"
#include "notify_sockets/address.h"
#include "replicator/connection_rate.h"
#include "replicator/packet_notify.h"

#include <cstdint>

namespace orvane
{

class bit_stream;
class net_connection;
class net_string_table;

// What a connection needs of the manager that owns it. The connection
// manager implements it; tests put a recording stand-in in its place.
class net_connection_owner : public ref_object
{
public:
    // The clock reading of the manager's current send pass: the time stamp of
    // packets sent, packets read and round-trip samples.
    virtual time get_process_start_time() const = 0;
    // Sends a data packet on the live connection with that index; sequence
    // receives its number. False when the endpoint has no such connection.
    virtual bool send_to_connection(uint32_t connection_index, const uint8_t* bytes, uint32_t size,
                                    uint32_t* sequence) = 0;
    // Ends the connection from this side with the reason bytes (may be null).
    virtual void disconnect(net_connection* connection, ref_ptr<byte_buffer>& reason) = 0;
};

enum net_connection_state : uint32_t
{
    connection_start = 0,
    connection_awaiting_challenge_response = 1,
    connection_requesting_connection = 2,
    connection_requesting_introduction = 3,
    connection_accepted = 4,
    connection_established = 5,
    connection_rejected = 6,
    connection_timed_out = 7,
    connection_disconnected = 8,
};

class net_connection : public ref_object, public codec_connection
{
public:
    // Records that may await notification at once: no packet is written
    // while the newest is more than this many sequences past the oldest.
    static constexpr uint32_t max_outstanding_sequence_gap = 28;
    // Layers that add records to a packet stop once fewer than this many
    // bits of the largest datagram remain.
    static constexpr uint32_t min_remaining_bits = 32;
    // The sequenced layer puts a header of up to 8 bytes in front of the
    // payload, so the payload never takes more than the rest of a datagram.
    static constexpr uint32_t max_packet_header_size = 8;
    static constexpr uint32_t max_payload_size = packet_stream::max_datagram_size - max_packet_header_size;

    // State Start, the default rates, negotiated at once.
    explicit net_connection(bool is_initiator = false);
    // Frees any records still queued, without reporting them: reporting needs
    // the derived classes, which destroy_self reaches while they still exist.
    ~net_connection() override;
    net_connection(const net_connection&) = delete;
    net_connection& operator=(const net_connection&) = delete;

    // Reports every outstanding record as dropped while the whole object is
    // still alive, then deletes it.
    void destroy_self() override;

    // ---- hooks for the connection classes above -----------------------------

    // The record of the connection's own class; the manager tells connection
    // classes apart by it.
    virtual type_record* get_type_record() const { return get_global_type_record(this); }
    virtual void write_connect_request(bit_stream& stream);
    // Host side. Stores the initiator's address and accepts. A refusal returns
    // false and may write up to 511 bytes of refusal data into response.
    virtual bool read_connect_request(const address& remote, bit_stream& request, bit_stream& response);
    virtual void on_challenge_response(bit_stream& challenge_data, ref_ptr<byte_buffer>& public_key);
    virtual void write_connect_accept(bit_stream& stream);
    virtual bool read_connect_accept(bit_stream& stream, bit_stream& response);
    virtual void on_connection_rejected(bit_stream& reason);
    // The peer ended the connection (or refused it); reason may be empty.
    virtual void on_connection_disconnected(ref_ptr<byte_buffer>& reason);
    virtual void on_connection_timed_out();
    virtual void on_connection_established();
    // The fate of the oldest packet awaiting it; see the .cpp.
    virtual void on_packet_notify(uint32_t sequence, bool delivered);
    virtual void packet_received(packet_notify* record);
    virtual void packet_dropped(packet_notify* record);
    virtual bool is_data_to_transmit();
    // A data packet's payload arrived.
    virtual void on_packet(uint32_t sequence, bit_stream& stream);
    virtual void prepare_write_packet();
    virtual void write_packet(bit_stream& stream, packet_notify* record);
    virtual void read_packet(bit_stream& stream);
    virtual packet_notify* alloc_notify();
    // The connection was ended from this side at its send pass
    // (end_at_next_send), why being the text the peer was sent; called once,
    // just after the disconnection, with the connection no longer held by
    // its owner. on_connection_disconnected is not called for it.
    virtual void on_connection_ending(const char* why);

    // ---- codec_connection --------------------------------------------------

    bool has_string_table() const override { return _string_table != nullptr; }
    void write_indexed_string(bit_stream& stream, const indexed_string& text) override;
    bool read_indexed_string(bit_stream& stream, indexed_string& text) override;
    bool compressing_points() const override { return false; }
    vec2 get_compression_point() const override { return vec2(); }
    uint32_t get_replicant_index(net_object*) override { return no_replicant_index; }
    net_object* resolve_replicant(uint32_t) override { return nullptr; }

    // ---- state and accessors -----------------------------------------------

    uint32_t get_connection_state() const { return _connection_state; }
    void set_connection_state(uint32_t state) { _connection_state = state; }
    // The state's name; "Unknown" for a value outside the table.
    const char* get_connection_state_c_str() const;
    static const char* get_connection_state_c_str(uint32_t state);

    bool is_connection_initiator() const { return _is_initiator; }
    bool is_connection_host() const { return !_is_initiator; }

    net_connection_owner* get_interface() const { return _interface.get_pointer(); }
    void set_interface(net_connection_owner* owner) { _interface = owner; }
    void set_introduced(bool introduced) { _introduced = introduced; }
    bool is_introduced() const { return _introduced; }

    // The endpoint's index of this connection.
    uint32_t get_notify_connection() const { return _connection_index; }
    void set_notify_connection(uint32_t connection_index) { _connection_index = connection_index; }

    // The peer's address: on the host, from its connect request; on the
    // initiator, the address it connects to (an introduced connection learns
    // it from the endpoint's events). Host 0, port 0 until known.
    const address& get_remote_address() const { return _remote_address; }
    void set_remote_address(const address& remote) { _remote_address = remote; }
    float get_round_trip_time() const { return _round_trip_time; }
    float get_one_way_time() const { return _round_trip_time * 0.5f; }
    net_string_table* get_string_table() const { return _string_table; }
    // The record of the packet being written: the newest in the queue.
    packet_notify* get_current_write_packet_notify() const { return _notify_queue_tail; }

    // ---- rate ---------------------------------------------------------------

    // Stores the local limits (each must fit the rate block), marks them for
    // sending and renegotiates.
    void set_fixed_rate_parameters(uint32_t min_send_period, uint32_t min_recv_period,
                                   uint32_t max_send_bandwidth, uint32_t max_recv_bandwidth);
    void compute_negotiated_rate();
    const connection_rate& get_local_rate() const { return _local_rate; }
    const connection_rate& get_remote_rate() const { return _remote_rate; }
    uint32_t get_packet_send_size() const { return _current_packet_send_size; }
    uint32_t get_packet_send_period() const { return _current_packet_send_period; }
    time get_peer_receive_delay() const { return _peer_receive_delay; }
    time get_last_acked_send_time() const { return _last_acked_send_time; }

    // Writes the rate block, recording in the packet's record whether it
    // carried the local rate.
    void write_packet_rate_info(bit_stream& stream, packet_notify* record);
    // Reads a rate block; a carried rate becomes the remote rate unless the
    // stream ran short. Returns false then.
    bool read_packet_rate_info(bit_stream& stream);

    // Handed to the sequenced layer when the connection is established.
    void set_simulated_net_params(float loss, uint32_t latency_ms);
    void get_simulated_net_params(float& loss, uint32_t& latency_ms) const;

    // Gives the connection its string table (once); see net_string_table.h.
    void use_indexed_strings();

    // Asks the owning manager to end this connection with the reason bytes.
    void disconnect(ref_ptr<byte_buffer>& reason);
    // Ends the connection at its next send pass instead, where the manager
    // holds it, for a layer that finds it must go in the middle of a caller's
    // work (a budget the peer overran). why (a fixed text) is then logged on
    // "notify_socket", which a running program shows, and sent to the peer
    // as the disconnection's reason.
    void end_at_next_send(const char* why);

    // True when a record is outstanding and the last sequence sent is more
    // than max_outstanding_sequence_gap past the oldest record's.
    bool window_full() const;

    // Writes and sends one data packet when one is due; force skips the rate
    // check. The manager calls it once per send pass with force false.
    void check_packet_send(bool force, time now);

    // Reports every queued record as dropped, oldest first.
    void _clear_all_packet_notifies();

private:
    time pass_time() const;
    void append_notify(packet_notify* record);
    packet_notify* take_oldest_notify();
    void take_back_newest_notify(packet_notify* record);
    void sample_round_trip(const packet_notify* record);
    void write_data_packet(bit_stream& stream, packet_notify* record, time now);

    time _last_acked_send_time;
    uint32_t _connection_state;
    bool _is_initiator;
    connection_rate _local_rate;
    connection_rate _remote_rate;
    // The local rate must go out in the next packet.
    bool _local_rate_changed;
    uint32_t _current_packet_send_size;   // bytes
    uint32_t _current_packet_send_period; // ms
    // Packets sent and not yet notified, oldest first.
    packet_notify* _notify_queue_head;
    packet_notify* _notify_queue_tail;
    uint32_t _connection_index;
    time _last_receive_time; // 0: no packet read yet
    float _round_trip_time;  // ms
    send_credit _send_credit;
    time _last_send_time;
    safe_ptr<net_connection_owner> _interface;
    uint32_t _last_sequence_sent;
    time _peer_receive_delay; // ms
    net_string_table* _string_table; // owned; null unless use_indexed_strings
    address _remote_address;
    bool _introduced;
    uint32_t _simulated_latency_ms;
    float _simulated_loss;
    // Set while destroy_self reports the remaining records.
    bool _destroying;
    // Set by end_at_next_send; null otherwise.
    const char* _end_reason;
};

} // namespace orvane
