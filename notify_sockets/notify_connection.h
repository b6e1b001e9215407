#pragma once
// The datagram-level half of one live connection: numbered data packets,
// acknowledgement masks, delivery and loss reports, keep-alive pings and the
// silence time-out. Nothing is ever resent here; the layers above decide what
// to do about a lost packet from the packet-notify reports.
//
// Connection packet header, bits filled from bit 0 of each byte:
//
//   bits  field
//   2     packet type (net_packet_type; 3 is invalid)
//   5     send sequence bits 0-4
//   1     connection-packet flag, always 1: the top bit of byte 0, which
//         routes the datagram to a connection
//   6     send sequence bits 5-10
//   10    acknowledged sequence: low 10 bits of the last received sequence
//   3     ack byte count 0..4 (range 0..4; 5-7 are refused)
//   8×n   the low 8×n bits of the ack mask, as one field
//   0-7   pad to the byte boundary
//
// That is 4 to 8 bytes. A data packet's payload runs from the first byte after
// the header to the end of the datagram; ping and ack packets end after it.
//
// Sequences are u32 counters that start at random values and wrap at 2^32:
// every comparison is a modular difference against the counter it is relative
// to, never a plain < or >.
//
// Lifetime: created by the endpoint when the handshake completes, destroyed by
// the endpoint on disconnect or time-out. Main thread only.

#include "core/byte_buffer.h"
#include "core/ref_object.h"
#include "core/time.h"
#include "notify_sockets/address.h"
#include "notify_sockets/symmetric_cipher.h"

#include <cstdint>

namespace orvane
{

class bit_stream;
class random_generator;
class notify_connection;

// What a connection needs of the endpoint that owns it: a way to send
// datagrams, the shared generator for simulated loss, and the event queue.
// The endpoint derives from it; tests put an in-memory link in its place.
class notify_connection_owner : public ref_object
{
public:
    // Sends the size bytes as one datagram to the peer at once.
    virtual void send_to(const address& destination, uint32_t size, const uint8_t* bytes) = 0;
    // Sends the stream's bytes (up to its next byte position) once delay_ms
    // milliseconds have passed; used for simulated latency.
    virtual void send_to_delayed(const address& destination, bit_stream& stream,
                                 uint32_t delay_ms) = 0;
    // The endpoint's generator, drawn from only while simulated loss is on.
    virtual random_generator& random() = 0;

    // Connection packet event: a data packet with new data arrived. sequence is
    // the absolute sequence of that packet; the payload bytes are copied.
    virtual void post_connection_packet(const notify_connection& connection, uint32_t sequence,
                                        const uint8_t* payload, uint32_t payload_size) = 0;
    // Packet-notify event: the fate of one own data packet, numbered from 1
    // relative to the initial send sequence. Posted in sequence order, before
    // the connection packet event of the datagram that carried the news.
    virtual void post_packet_notify(const notify_connection& connection, uint32_t sequence,
                                    bool delivered) = 0;
};

enum net_packet_type : uint32_t
{
    data_packet = 0,
    ping_packet = 1,
    ack_packet = 2,
    invalid_packet_type = 3,
};

class notify_connection
{
public:
    // Names of the three valid packet types, for logging.
    static const char* const packet_type_names[3];

    static constexpr uint32_t max_datagram_size = 1536;
    // Data packets that may be outstanding (sent, fate unknown).
    static constexpr uint32_t window_size = 30;
    // Entries in the last-received-at-send table; a power of two above the window.
    static constexpr uint32_t send_history_size = 32;
    static constexpr uint32_t default_ping_timeout_ms = 5000;
    static constexpr uint32_t default_ping_retry_count = 5;

    notify_connection(uint64_t initiator_nonce, uint32_t initial_send_sequence,
                      uint32_t connection_index, bool is_initiator);
    notify_connection(const notify_connection&) = delete;
    notify_connection& operator=(const notify_connection&) = delete;

    // The peer's starting sequence from the handshake.
    void set_initial_recv_sequence(uint32_t sequence);

    void set_address(const address& peer) { _address = peer; }
    void set_net_socket(notify_connection_owner* owner) { _owner = owner; }
    void set_shared_secret(const ref_ptr<byte_buffer>& secret) { _shared_secret = secret; }
    void set_symmetric_cipher(const ref_ptr<symmetric_cipher>& cipher)
    {
        _symmetric_cipher = cipher;
    }
    void set_host_nonce(uint64_t nonce) { _host_nonce = nonce; }

    // Links of the endpoint's list of live connections; the endpoint keeps them.
    notify_connection* get_next_connection() const { return _next; }
    void set_next_connection(notify_connection* next) { _next = next; }
    notify_connection* get_prev_connection() const { return _prev; }
    void set_prev_connection(notify_connection* prev) { _prev = prev; }

    // Builds a packet of the given type and sends it (or drops it under
    // simulated loss). For a data packet, data/length is the payload; a data
    // packet may only be sent while window_full() is false. sequence, when
    // given, receives the number of the last data packet sent, counted from 1.
    void send_packet(net_packet_type type, const uint8_t* data, uint32_t length,
                     uint32_t* sequence);
    void send_ping_packet();
    void send_ack_packet();

    // True when window_size data packets are outstanding.
    bool window_full() const;

    void write_packet_header(bit_stream& stream, net_packet_type type);
    // True when the packet is accepted and carries new data for the layers
    // above; on true the stream stands at the first payload byte.
    bool read_packet_header(bit_stream& stream);

    // A datagram routed to this connection, from bit 0 to the stream size.
    // True when it raised a connection packet event.
    bool read_raw_packet(bit_stream& stream);

    // Restarts the silence clock.
    void keep_alive();
    // True when the peer stayed silent through every ping; may send a ping.
    bool check_timeout(time now);

    // loss: fraction 0..1 of packets dropped each way; latency in milliseconds.
    void set_simulated_net_params(float loss, uint32_t latency_ms);

    uint32_t get_last_send_sequence() const { return _last_send_sequence; }
    uint32_t get_last_received_sequence() const { return _last_received_sequence; }
    uint32_t get_initial_send_sequence() const { return _initial_send_sequence; }
    uint64_t get_initiator_nonce() const { return _initiator_nonce; }
    uint64_t get_host_nonce() const { return _host_nonce; }
    const ref_ptr<byte_buffer>& get_shared_secret() const { return _shared_secret; }
    const ref_ptr<symmetric_cipher>& get_symmetric_cipher() const { return _symmetric_cipher; }
    const address& get_address() const { return _address; }
    uint32_t get_connection_index() const { return _connection_index; }
    bool is_initiator() const { return _is_initiator; }

private:
    // The fields of a header as they travel, before they are rebuilt.
    struct header_fields
    {
        uint32_t type;
        uint32_t sequence; // 11 bits
        uint32_t ack;      // 10 bits
        uint32_t mask;     // bits beyond the bytes sent are 0
    };

    bool read_header_fields(bit_stream& stream, header_fields& fields);
    bool accept_overtaken_data() const;
    void notify_acked(uint32_t acked, uint32_t newly_acked, uint32_t mask);
    void log_received(uint32_t sequence, uint32_t type);
    void append_payload(bit_stream& stream, const uint8_t* data, uint32_t length);
    void transmit(bit_stream& stream);
    bool simulated_drop();
    void reject_packet(const char* reason);
    bool reject_header(const char* reason);

    notify_connection* _next;
    notify_connection* _prev;
    safe_ptr<notify_connection_owner> _owner;
    address _address;
    uint32_t _connection_index;
    bool _is_initiator;
    uint64_t _initiator_nonce;
    uint64_t _host_nonce;
    // Kept for the endpoint; connection packets travel in the clear.
    ref_ptr<byte_buffer> _shared_secret;
    ref_ptr<symmetric_cipher> _symmetric_cipher;

    // For each data packet sent, at (its sequence AND 31): the last received
    // sequence when it was sent.
    uint32_t _last_received_at_send[send_history_size];
    uint32_t _last_received_sequence;   // highest peer sequence accepted
    uint32_t _highest_acked_sequence;   // highest own sequence the peer acknowledged
    uint32_t _last_send_sequence;       // sequence of the last data packet sent
    // Bit k: peer packet (last received − k) was a data packet that arrived.
    uint32_t _ack_mask;
    // Highest peer sequence whose acknowledgement the peer is known to have
    // seen; the mask is sent only back to it.
    uint32_t _last_received_ack_ack;
    uint32_t _initial_send_sequence;
    uint32_t _initial_recv_sequence;

    time _ping_timeout;
    uint32_t _ping_retry_count;
    uint32_t _ping_send_count; // pings sent since the peer was last heard
    time _last_ping_time;      // 0: the silence clock restarts at the next check

    uint32_t _simulated_latency_ms; // 0: none
    float _simulated_loss;          // 0: none

    // Set when a header has told the peer the fate of the last received
    // sequence, cleared when that sequence advances. A data packet arriving
    // after its own sequence was already reported (overtaken by a ping or ack
    // carrying the same sequence) is handed up only while this is clear.
    bool _last_received_reported;
    uint32_t _rejected_packet_count; // for thinning the drop log only
};

} // namespace orvane
