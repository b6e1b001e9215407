#pragma once
// Remote procedure calls over a connection. A class derived from
// rpc_connection registers its remote methods once, in its constructor, each
// with a guarantee and a direction. Calling such a method through the call
// templates of functor_callable does not run it here: the packaged call is
// queued and written into the next data packets, and runs on the peer.
//
// Guarantees:
//   guaranteed ordered  every call arrives once and runs in calling order;
//                       a lost one is sent again with its old sequence
//   guaranteed          every call arrives once and runs on arrival; a lost
//                       one is sent again ahead of newer calls
//   unguaranteed        a lost call is forgotten
//
// Call block of a data packet, in stream order (after the layers below):
//
//   [1][index][arguments]                 one unordered call, repeated
//   [0]                                   end of the unordered calls
//   [1][1]        [index][arguments]      an ordered call whose sequence is
//                                         the previous call's + 1
//   [1][0][seq 7] [index][arguments]      any other ordered call (always the
//                                         first of a packet): sequence AND 127
//   [0]                                   end of the ordered calls
//
// index is the call's registration number in get_next_binary_log(count) bits,
// count being the number of registered calls, which both ends compare in the
// connect request. The arguments are the functor's value codecs in
// declaration order. No method name or hash travels.
//
// The sender keeps at most ordered_window ordered calls beyond the last one
// known delivered; the receiver rebuilds each 7-bit sequence next to the one
// it expects, so the two stay within 128 of each other.
//
// A peer that sends an index without a call, a call in the direction it may
// not travel, or arguments that cannot be read loses its connection: nothing
// of that packet's call block runs, and the disconnection happens once the
// packet has been read.
//
// A class that registers calls keeps rpc_connection as its first base, so
// that a call dispatched on the connection reaches the registering class at
// the same address.
//
// Lifetime: per connection, held by ref_ptr like every connection. Main
// thread only.

#include "core/array.h"
#include "core/functor.h"
#include "core/functor_callable.h"
#include "core/ref_object.h"
#include "replicator/net_connection.h"
#include "replicator/packet_notify.h"

#include <cstdint>

namespace orvane
{

enum rpc_guarantee_type : int32_t
{
    rpc_guaranteed_ordered = 0,
    rpc_guaranteed = 1,
    rpc_unguaranteed = 2,
};

// Who may send a call: either end, only the host (to the initiator), or only
// the initiator (to the host).
enum rpc_direction : int32_t
{
    rpc_direction_any = 0,
    rpc_direction_host_to_initiator = 1,
    rpc_direction_initiator_to_host = 2,
};

class rpc_connection : public net_connection, public functor_callable
{
public:
    // Ordered calls written beyond the last one known delivered.
    static constexpr int32_t ordered_window = 126;
    // Width of a written ordered sequence.
    static constexpr uint32_t sequence_bits = 7;
    static constexpr int32_t sequence_mask = (1 << sequence_bits) - 1;
    // The budget of calls a connection holds unsent: queued, or back from a
    // lost packet. A peer that lets them pile up past it (by reporting its
    // packets lost, or taking them slower than they are made) loses the
    // connection at the next send pass; calls made meanwhile are dropped.
    static constexpr uint32_t max_queued_calls = 1024;

    // How one registered call travels; entry i describes callable i.
    struct rpc_record
    {
        rpc_guarantee_type guarantee;
        rpc_direction direction;
    };

    // One queued, in-flight or received call. Owned by exactly one list at a
    // time (a send queue, a packet's record, a receive list).
    struct event_note
    {
        ref_ptr<functor> call;
        event_note* next = nullptr;
        uint32_t index = 0;  // registration number of the call
        int32_t sequence = -1; // ordered sequence; -1 for unordered calls
    };

    // A list of notes with both ends, linked through event_note::next.
    struct event_queue
    {
        event_note* head = nullptr;
        event_note* tail = nullptr;
        uint32_t count = 0;

        bool is_empty() const { return head == nullptr; }
        void push_back(event_note* note);
        event_note* pop_front();
        // Puts the whole of front before the first note; front ends empty.
        void push_front(event_queue& front);
        // Inserts note after every note of a lower sequence. False, leaving
        // the queue unchanged, when a note of the same sequence is present.
        bool insert_by_sequence(event_note* note);
        // Deletes every note.
        void release_all();
    };

    // The packet record: which calls a packet carried, unordered ones first,
    // then ordered ones, in writing order. Owns them until the packet's fate
    // is known.
    struct event_packet_notify : packet_notify
    {
        ~event_packet_notify() override { events.release_all(); }
        event_queue events;
    };

    explicit rpc_connection(bool is_initiator = false);
    // Releases every note still queued, waiting or in flight.
    ~rpc_connection() override;

    // Registers method as the next remote call. Both ends must register the
    // same calls in the same order; base classes register first.
    template <class M> void register_rpc(M method, rpc_guarantee_type guarantee, rpc_direction direction)
    {
        register_callable(method);
        _rpc_records.push_back(rpc_record{guarantee, direction});
    }

    // Runs a received call on this connection while it is Established;
    // otherwise the call is discarded.
    void process_rpc(functor* the_call);

    const rpc_record& get_rpc_record(uint32_t index) const { return _rpc_records[index]; }
    // Calls held unsent, counted against max_queued_calls.
    uint32_t get_queued_call_count() const { return _ordered_send_queue.count + _unordered_send_queue.count; }
    // Both set by the connect request exchange; 0 before it, when every
    // received index is refused.
    uint32_t get_rpc_count() const { return _rpc_count; }
    uint32_t get_rpc_index_width() const { return _rpc_index_width; }

    // ---- net_connection ----------------------------------------------------

    // The base's request, then the number of registered calls (u32).
    void write_connect_request(bit_stream& stream) override;
    // Refuses, with no refusal data, a peer whose number of calls differs.
    bool read_connect_request(const address& remote, bit_stream& request, bit_stream& response) override;
    void packet_received(packet_notify* record) override;
    void packet_dropped(packet_notify* record) override;
    bool is_data_to_transmit() override;
    // Reads the packet, then ends the connection when its call block broke
    // the protocol. Holds a reference to the connection meanwhile.
    void on_packet(uint32_t sequence, bit_stream& stream) override;
    void write_packet(bit_stream& stream, packet_notify* record) override;
    // A call block that breaks the protocol raises the stream's error flag,
    // so the layers that read after this one must check it and read nothing.
    void read_packet(bit_stream& stream) override;
    packet_notify* alloc_notify() override;

    // ---- functor_callable --------------------------------------------------

    // Queues a call of a method registered on this connection (a method that
    // is not is a programming error). A prepared call may be queued on many
    // connections; each writes it with its own stream.
    void _call(ref_ptr<functor>& the_call) override;

private:
    // Calls read from one packet, held until the whole block has been read.
    struct received_calls
    {
        event_queue unordered;
        event_queue ordered;
        ~received_calls()
        {
            unordered.release_all();
            ordered.release_all();
        }
    };

    void write_event(bit_stream& stream, const event_note* note) const;
    static bool has_room_after_event(const bit_stream& stream);
    bool fits_in_empty_block(const bit_stream& stream, const event_note* note, bool ordered,
                             uint32_t block_start, packet_notify* record) const;
    void write_unordered_events(bit_stream& stream, event_packet_notify* record, uint32_t block_start);
    void write_ordered_events(bit_stream& stream, event_packet_notify* record, uint32_t block_start);
    void drop_oversized(event_queue& queue, bool ordered);

    // Notes come from the spares and go back to them: a connection makes
    // and drops a note for every call it sends or receives, and each block
    // from the heap costs a lock and guard checks. At most max_spare_notes
    // are kept; a released note holds no call.
    static constexpr uint32_t max_spare_notes = 64;
    event_note* make_note();
    void release_note(event_note* note);

    bool read_event(bit_stream& stream, event_note* note);
    bool read_unordered_events(bit_stream& stream, received_calls& calls);
    bool read_ordered_events(bit_stream& stream, received_calls& calls);
    bool receivable(uint32_t index) const;
    void run_received(received_calls& calls);

    array<rpc_record> _rpc_records;
    // Guarantee 0 not yet written, or written in a dropped packet; by sequence.
    event_queue _ordered_send_queue;
    // Guarantees 1 and 2 not yet written.
    event_queue _unordered_send_queue;
    // Ordered calls read and waiting for an earlier one; by sequence, at most
    // one note per sequence.
    event_queue _received_ordered;
    // Ordered calls in delivered packets waiting for an earlier delivery.
    event_queue _delivered_ordered;
    // Notes no longer used, for the next calls.
    event_queue _spare_notes;
    int32_t _next_ordered_send_sequence;
    int32_t _next_expected_ordered_sequence;
    int32_t _last_delivered_ordered_sequence;
    // Highest ordered sequence ever written into a packet; -1 before any.
    int32_t _highest_written_ordered_sequence;
    uint32_t _rpc_count;
    uint32_t _rpc_index_width; // bits
    // The packet being read broke the protocol; on_packet disconnects.
    bool _protocol_error;
};

} // namespace orvane
