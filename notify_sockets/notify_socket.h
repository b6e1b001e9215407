#pragma once
// The one UDP endpoint of a game program, client or server. The connection
// manager makes it, binds it and, once per tick, calls get_next_event until
// it returns null (one pass, bounded: see below). The endpoint receives
// every datagram, sorts it by its first byte, runs the connection handshake,
// keeps the pending and live connection tables, retries and times them out,
// and reports everything the layers above must know as net_socket_event
// records. Every datagram it refuses is counted by reason (get_drops) and
// logged within a budget.
//
// Answered challenge requests are logged within a budget of their own, as
// anyone can ask for them from any source: the first answers of each minute
// are logged on "notify_socket", the rest only on "notify_handshake", a
// channel that is off unless switched on to trace every handshake, and a
// minute that left answers out ends with "N challenge requests answered in
// the last minute".
//
// First byte of a datagram:
//   top bit set   connection packet, read by the live connection at the source
//   0 .. 5        handshake (below)
//   6 .. 8        introductions and punches (below)
//   9 .. 31       dropped
//   32 and above  info datagram, reported whole as socket_packet_event
//
// Handshake datagrams (integers little-endian; bb = u32 length, then bytes;
// "sealed" = from that byte to the end, a 5-byte trailer included, enciphered
// with a cipher made afresh from the shared secret):
//   0 challenge request  0, initiator nonce u64, host nonce u64 (17 bytes)
//   1 challenge response 1, initiator nonce, identity token u32, puzzle nonce
//                        u64, difficulty u32, bb host key, bb challenge data
//   2 connect reject     2, initiator nonce, host nonce, reason u32 (21 bytes)
//   3 connect request    3, initiator nonce, host nonce, token, difficulty,
//                        solution u32, bb initiator key; sealed: initiator's
//                        16 session key bytes, initial send sequence u32,
//                        bb connect data
//   4 connect accept     4, initiator nonce, host nonce; sealed from byte 17:
//                        host's initial send sequence u32, host's 16 session
//                        key bytes (42 bytes)
//   5 disconnect         5, initiator nonce, host nonce; sealed from byte 17:
//                        reason u32, data length u32 (at most 511), data
//
// Introduction datagrams (in the clear):
//   6 introduction request  6, initiator nonce of the sender's live connection
//                           to the introducer u64, remote index u32, 1 when
//                           the sender is the introduced initiator else 0 u8
//                           (14 bytes, a side to its introducer)
//   7 introduction          7, initiator nonce of the recipient's live
//                           connection to the introducer u64, the other side's
//                           index at the introducer u32, its address (host
//                           u32, port u16), initiator nonce u64 and host nonce
//                           u64 of the new connection (35 bytes)
//   8 punch                 8, initiator nonce, host nonce of the new
//                           connection (17 bytes, each side to the other)
//
// Introduced connection: connect_introduced (initiator) and
// accept_introduction (host) ask the introducer, resending every 2500 ms, 4
// times; the introducer answers both once both have asked; each side then
// punches the address it was given every 2500 ms, 6 times. The initiator's
// first punch from the other side starts the handshake below at the
// challenge request; the host waits for that challenge request.
//
// Initiator: connect → challenge request (resent every 2500 ms, 4 times) →
// challenge_response_event → accept_connection_challenge → puzzle solved on
// the worker → connect request (resent every 2500 ms, 4 times) → accept →
// connection_established_event. Host: keeps nothing until a connect request
// passes every check, then connection_requested_event; the manager answers
// with accept_connection or disconnect (a refusal whose data reaches the
// initiator in its connection_disconnected_event).
//
// Only one live connection per address: a new one from the same address ends
// the old one, which is reported as connection_disconnected_event.
//
// One pass is the run of get_next_event calls up to the one that returns
// null, which frees the event memory. A pass reads at most
// max_datagrams_per_pass datagrams and holds at most max_event_bytes_per_pass
// bytes of events, whatever arrives; the rest waits in the socket for the
// next tick, so a flood can neither hold the tick nor grow memory. The
// periodic work (retries, time-outs, delayed sends, finished puzzles) runs
// once at the start of each pass. Datagrams are read up to
// receive_batch_size at a time, in one system call where the socket can.
//
// A send batch, which the connection manager opens around its send pass,
// keeps the datagrams sent meanwhile and sends them together, in as few
// system calls as the socket allows, when it closes or fills.
//
// Lifetime: as long as the connection manager; it owns its socket, pending
// records, live connections, puzzle worker and event memory. Main thread
// only, apart from the puzzle worker, which touches nothing of it.

#include "core/array.h"
#include "core/byte_buffer.h"
#include "core/hash_table_flat.h"
#include "core/log_tally.h"
#include "core/page_allocator.h"
#include "core/random_generator.h"
#include "core/ref_object.h"
#include "core/time.h"
#include "notify_sockets/address.h"
#include "notify_sockets/asymmetric_key.h"
#include "notify_sockets/client_puzzle.h"
#include "notify_sockets/datagram_drops.h"
#include "notify_sockets/introduction.h"
#include "notify_sockets/notify_connection.h"
#include "notify_sockets/pending_connection.h"
#include "notify_sockets/puzzle_solver.h"
#include "notify_sockets/request_rate_limit.h"
#include "notify_sockets/socket_event.h"
#include "notify_sockets/udp_socket.h"

#include <cstdint>

namespace orvane
{

class bit_stream;
class packet_stream;

// The most data a disconnect carries, in bytes.
constexpr uint32_t net_sockets_max_status_datagram_size = 511;

// The first byte of every datagram that is not a connection packet.
enum socket_packet_type : uint8_t
{
    connect_challenge_request_packet = 0,
    connect_challenge_response_packet = 1,
    connect_reject_packet = 2,
    connect_request_packet = 3,
    connect_accept_packet = 4,
    disconnect_packet = 5,
    introduction_request_packet = 6,
    introduction_packet = 7,
    punch_packet = 8,
    first_ignored_packet_type = 9,
    first_info_packet_type = 32,
};

// Why a connect request was rejected; only a failed puzzle check is sent.
enum connect_reject_reason : uint32_t
{
    reject_puzzle_failed = 0,
};

// Why a connection was ended.
enum disconnect_reason : uint32_t
{
    // Replaced by a new connection from the same peer, or the endpoint is
    // being destroyed.
    disconnect_replaced_or_shutdown = 1,
    // The connection manager ended it (or refused the connect request).
    disconnect_by_manager = 4,
};

class notify_socket : public notify_connection_owner
{
public:
    // Where the endpoint reads the time; time::get_current unless a test
    // puts its own clock in.
    using clock_source = time (*)();

    // Retry clocks of the pending states, in milliseconds.
    static constexpr uint32_t challenge_retry_interval = 2500;
    static constexpr uint32_t challenge_retries = 4;
    static constexpr uint32_t connect_request_retry_interval = 2500;
    static constexpr uint32_t connect_request_retries = 4;
    static constexpr uint32_t manager_decision_timeout = 30000;
    static constexpr uint32_t puzzle_timeout = 30000;
    static constexpr uint32_t introduction_request_retry_interval = 2500;
    static constexpr uint32_t introduction_request_retries = 4;
    static constexpr uint32_t punch_retry_interval = 2500;
    static constexpr uint32_t punch_retries = 6;
    // An introduced host waits this long for the connect request after the
    // challenge request.
    static constexpr uint32_t introduced_challenge_timeout = 45000;
    // The introducer forgets an arranged pair this many milliseconds after
    // arranging it.
    static constexpr int64_t introduction_lifetime = 30000;
    // Retries and time-outs are looked at no more often than this (ms).
    static constexpr int64_t check_interval = 1500;
    // Bounds of one pass (see above): datagrams read, and bytes of events,
    // keys and data held.
    static constexpr uint32_t max_datagrams_per_pass = 512;
    static constexpr uint32_t max_event_bytes_per_pass = 256 * 1024;
    // A lost accept is sent again at most once in this many milliseconds.
    static constexpr int64_t accept_resend_interval = 1000;
    // Datagrams read at once, and the bounds of an open send batch.
    static constexpr uint32_t receive_batch_size = 64;
    static constexpr uint32_t send_batch_size = 64;
    static constexpr uint32_t send_batch_bytes = 64 * 1024;
    // Answered challenge requests logged on "notify_socket" per period.
    static constexpr uint32_t answer_log_burst = 8;
    static constexpr int64_t answer_log_period_ms = 60000;

    // Makes the endpoint's generator, its key pair, puzzle manager, puzzle
    // worker and identity secret. It does not take connections until
    // set_allows_connections(true): only a program that hosts does that.
    notify_socket();
    // Ends every live connection with a disconnect datagram.
    ~notify_socket() override;
    notify_socket(const notify_socket&) = delete;
    notify_socket& operator=(const notify_socket&) = delete;

    // Binds the socket non-blocking, broadcast allowed, with a 256 KiB
    // receive buffer and a 32768-byte send buffer.
    bind_result bind(const address& bind_address);
    // The bound address; a host of 0 is replaced by the machine's first
    // interface address, when it has one.
    address get_first_bound_interface_address();

    void set_allows_connections(bool allows) { _allows_connections = allows; }
    bool get_allows_connections() const { return _allows_connections; }
    // Challenge and connect requests from a banned host (any port) are
    // dropped unread.
    void ban_host(const address& host);
    void unban_host(const address& host);

    // Handshake operations for the connection manager.
    // Starts a connection to remote; returns its connection index (never 0).
    uint32_t connect(const address& remote, const uint8_t* connect_data, uint32_t connect_data_size);
    // The initiator's manager goes on after challenge_response_event.
    void accept_connection_challenge(uint32_t connection_index);
    // The host's manager accepts after connection_requested_event.
    void accept_connection(uint32_t connection_index);
    // Ends a live or pending connection, sending the peer up to 511 bytes of
    // data; also how a host refuses a connect request. No event is raised on
    // this side.
    void disconnect(uint32_t connection_index, const uint8_t* disconnect_data, uint32_t disconnect_data_size);

    // Introductions (introduction.cpp). Both ask the live connection
    // introducer_index for an introduction to the connection remote_index
    // holds there, and return the new connection index, or 0 (nothing made,
    // nothing sent) when no live connection has introducer_index.
    // The introduced initiator carries the connect data to the other side.
    uint32_t connect_introduced(uint32_t introducer_index, uint32_t remote_index, uint32_t connect_data_size,
                                const uint8_t* connect_data);
    // The introduced host waits for the other side's handshake.
    uint32_t accept_introduction(uint32_t introducer_index, uint32_t remote_index);
    // Introducer: arranges a connection from the live connection
    // initiator_index to the live connection host_index, with fresh nonces.
    // Both sides are introduced once both have asked, within
    // introduction_lifetime.
    void add_introduction(uint32_t initiator_index, uint32_t host_index);

    // Sends a data packet on the live connection with that index; false when
    // there is none.
    bool send_to_connection(uint32_t connection_index, const uint8_t* bytes, uint32_t size, uint32_t* sequence);
    // One raw datagram; a failure is logged by the socket. While a send
    // batch is open it waits in the batch.
    void send_to(const address& destination, uint32_t size, const uint8_t* bytes) override;
    // Opens a send batch (see above); close_send_batch sends what it holds
    // and closes it.
    void open_send_batch() { _send_batch_open = true; }
    void close_send_batch();
    // Queues the stream's bytes (up to its next byte position) to go out once
    // the process time has passed the current one + delay_ms.
    void send_to_delayed(const address& destination, bit_stream& stream, uint32_t delay_ms) override;
    // Simulated loss (fraction) and latency (ms) for one live connection.
    void set_simulated_net_params(uint32_t connection_index, float loss, uint32_t latency_ms);

    // At the start of a pass runs retries, time-outs and finished puzzles;
    // then, while no event is queued and the pass has room, reads datagrams
    // until one raises an event; returns the oldest event, or null, which
    // ends the pass. Events handed out stay valid until the call that
    // returns null.
    net_socket_event* get_next_event();

    random_generator& random() override { return _random; }
    time get_process_start_time() const { return _process_time; }

    // Packet events of the live connections.
    void post_connection_packet(const notify_connection& connection, uint32_t sequence,
                                const uint8_t* payload, uint32_t payload_size) override;
    void post_packet_notify(const notify_connection& connection, uint32_t sequence, bool delivered) override;

    // Replaces the clock (null restores time::get_current). For tests.
    void set_clock_source(clock_source clock) { _clock = clock ? clock : &time::get_current; }
    // Replaces the secret key of the challenge answer limit, which starts
    // over. For tests that need to know which hosts share a bucket.
    void set_challenge_rate_limit_key(uint64_t key) { _challenge_rate_limit.set_key(key); }

    // Every datagram refused so far, by reason.
    const datagram_drops& get_drops() const { return _drops; }
    // Counts a refused datagram of the given type and logs why, within the
    // log budget of the drops; the second form adds a detail to the line.
    // The layers above drop the info datagrams they refuse through it too.
    void drop(drop_reason reason, uint8_t packet_type, const address& source);
    void drop(drop_reason reason, uint8_t packet_type, const address& source, const char* detail_format, ...)
        __attribute__((format(printf, 5, 6)));

    // The identity token of (source, nonce) under this endpoint's secret, as
    // a challenge response carries it: an answer that only the holder of
    // source can have received, which the endpoint can check again later
    // without keeping anything.
    uint32_t compute_client_identity_token(const address& source, uint64_t nonce) const;
    // Pages of the endpoint's allocator in use: the event memory and the
    // puzzle tables. For tests and diagnostics.
    uint32_t get_pages_used() const { return _page_allocator.get_pages_used(); }

private:
    // A datagram waiting for its simulated latency to pass.
    struct delayed_datagram
    {
        delayed_datagram* next;
        address destination;
        time queue_time;
        time send_time; // queue_time + the delay
        uint32_t delay_ms;
        uint32_t size;
        uint8_t bytes[udp_socket::max_datagram_size];
    };

    time read_clock() const { return _clock(); }
    void process_connections();
    void send_delayed_datagrams();
    void check_pending_retries();
    void resend_pending(pending_connection* record);
    void check_live_timeouts();
    void process_puzzle_results();
    bool pass_has_room() const;
    bool receive_and_dispatch();
    // Reads the next batch of datagrams; false when none came.
    bool receive_batch();
    void flush_send_batch();
    void dispatch(const address& source, bit_stream& stream);
    bool is_banned(const address& source) const;
    void log_drop(drop_reason reason, uint8_t packet_type, const address& source, const char* detail,
                  uint64_t skipped);

    // Pending list.
    pending_connection* find_pending(uint32_t connection_index) const;
    pending_connection* find_pending(const address& peer) const;
    void push_pending(pending_connection* record);
    void remove_pending(pending_connection* record);
    void post_pending_event(pending_connection* record, uint32_t event_type);

    // Live connections.
    notify_connection* find_connection(uint32_t connection_index);
    notify_connection* find_connection(const address& peer);
    // Ends any live connection at the same address (reported to the manager),
    // then inserts.
    void add_connection(notify_connection* connection);
    void remove_connection(notify_connection* connection);
    // Sends the disconnect datagram, removes the connection and reports it.
    void replace_connection(notify_connection* old_connection);

    // Handshake (handshake.cpp).
    void handle_challenge_request(const address& source, bit_stream& stream);
    void handle_challenge_response(const address& source, bit_stream& stream);
    void handle_connect_reject(const address& source, bit_stream& stream);
    void handle_connect_request(const address& source, bit_stream& stream);
    struct connect_request;
    bool check_connect_request_puzzle(const address& source, bit_stream& stream, connect_request& request);
    bool open_connect_request_seal(const address& source, bit_stream& stream, connect_request& request);
    void take_connect_request(const address& source, connect_request& request, pending_connection* record,
                              notify_connection* live);
    void handle_connect_accept(const address& source, bit_stream& stream);
    void handle_disconnect(const address& source, bit_stream& stream);
    void handle_disconnect_for_connection(notify_connection* connection, uint64_t initiator_nonce,
                                          uint64_t host_nonce, bit_stream& stream);
    void handle_disconnect_for_pending(pending_connection* record, uint64_t initiator_nonce,
                                       uint64_t host_nonce, bit_stream& stream);
    // An address no single peer can own, or this endpoint's own: never
    // answered.
    bool is_unanswerable_source(const address& source);
    // The lines of an answered challenge request, within the answer budget.
    void log_challenge_answer(const address& source, uint32_t token);
    // The summary of a minute that left answers out, once it is over.
    void log_answer_summary();
    void send_challenge_request(pending_connection* record);
    void send_connect_request(pending_connection* record);
    void send_connect_accept(notify_connection* connection);
    // False when the accept went again less than accept_resend_interval ago.
    bool resend_connect_accept(notify_connection* connection);
    void send_connect_reject(const address& destination, uint64_t initiator_nonce, uint64_t host_nonce,
                             uint32_t reason);
    void send_disconnect(const address& destination, uint64_t initiator_nonce, uint64_t host_nonce,
                         const byte_buffer* shared_secret, uint32_t reason, const uint8_t* data,
                         uint32_t size);
    void restart_after_reject(pending_connection* record);
    void establish_host_connection(pending_connection* record);
    void establish_initiator_connection(pending_connection* record, uint32_t host_send_sequence);

    // Introductions (introduction.cpp).
    uint32_t start_introduced(pending_connection_type type, uint32_t introducer_index, uint32_t remote_index,
                              const uint8_t* connect_data, uint32_t connect_data_size);
    void send_introduction_request(pending_connection* record);
    void send_punches(pending_connection* record);
    void expire_introductions();
    void handle_introduction_request(const address& source, bit_stream& stream);
    void answer_introduction_request(introduction_record& record);
    void send_introduction(notify_connection* recipient, notify_connection* other,
                           const introduction_record& record);
    void handle_introduction(const address& source, bit_stream& stream);
    void handle_punch(const address& source, bit_stream& stream);
    // Host side of a challenge request: an introduced host record punching
    // for these nonces now has its peer.
    void take_introduced_challenge(const address& source, uint64_t initiator_nonce, uint64_t host_nonce);
    void send_packet(const address& destination, packet_stream& stream);

    // Declared first: the event queue and the puzzle manager take pages from
    // it and must give them back before it goes.
    page_allocator _page_allocator;
    socket_event_queue _event_queue;
    udp_socket _socket;
    random_generator _random;
    ref_ptr<puzzle_solver> _puzzle_solver;
    pending_connection* _pending_list;
    // Introducer: the pairs it has arranged, oldest first.
    array<introduction_record> _introductions;
    // Doubly linked through the connections' own links, newest first, and
    // indexed by connection index and by address (one connection per address).
    notify_connection* _connection_list;
    hash_table_flat<uint32_t, notify_connection*> _connections_by_index;
    hash_table_flat<address, notify_connection*> _connections_by_address;
    // When each live connection last had its accept sent again.
    hash_table_flat<uint32_t, time> _accept_resend_times;
    // The next pending record's index; starts at 1, so 0 names no connection.
    uint32_t _next_connection_index;
    ref_ptr<byte_buffer> _challenge_data;
    ref_ptr<asymmetric_key> _own_key;
    client_puzzle_manager _puzzle_manager;
    // Stamped at the start of each processing pass and before each datagram;
    // every handshake time stamp uses it.
    time _process_time;
    time _last_check_time;
    uint8_t _identity_secret[client_identity_secret_size];
    bool _allows_connections;
    // Hosts (host number only) dropped for challenge and connect requests.
    array<uint32_t> _banned_hosts;
    // Ordered by send time.
    delayed_datagram* _delayed_list;
    // Datagrams read since the last get_next_event that returned null.
    uint32_t _pass_datagrams;
    // A pass has begun: its periodic work is done.
    bool _pass_open;
    // The last batch read, receive_batch_size datagrams made on the first
    // read; those from _received_next on wait for dispatch.
    udp_socket::received_datagram* _received;
    uint32_t _received_count;
    uint32_t _received_next;
    // The open send batch: its datagrams, their bytes packed in
    // _send_batch_bytes (send_batch_bytes, made on first use).
    bool _send_batch_open;
    udp_socket::outgoing_datagram _send_batch[send_batch_size];
    uint8_t* _send_batch_bytes;
    uint32_t _send_batch_count;
    uint32_t _send_batch_used;
    request_rate_limit _challenge_rate_limit;
    datagram_drops _drops;
    log_tally _answer_lines;
    clock_source _clock;
};

} // namespace orvane
