#pragma once
// The records by which the datagram endpoint reports to the connection
// manager, and the queue that holds them until the manager takes them.
//
// Lifetime: an event, its list link and the copies of its key and data bytes
// are carved from one arena over the endpoint's page allocator and are never
// freed singly. notify_socket::get_next_event clears the whole arena when it
// has no event left to return, so every event handed out, and its bytes, stay
// valid until the get_next_event call that returns null.
//
// Main thread only.

#include "core/arena_allocator.h"
#include "core/page_allocator.h"
#include "notify_sockets/address.h"

#include <cstdint>

namespace orvane
{

// What an event reports; the value is the event's kind.
enum net_socket_event_type : uint32_t
{
    // Initiator: a valid challenge response arrived. Key: the host's public
    // key blob; data: the challenge data.
    challenge_response_event = 1,
    // Host: a valid connect request arrived. Key: the initiator's public key
    // blob; data: the connect data.
    connection_requested_event = 2,
    // Part of the numbering only; the endpoint never raises it.
    connection_accepted_event = 3,
    // A pending connection ran out of retries or time, or a live one timed out.
    connection_timed_out_event = 4,
    // A pending connection was rejected or refused, or a live one was ended
    // by the peer or replaced; data: the peer's disconnect data, if any.
    connection_disconnected_event = 5,
    // A connection became live.
    connection_established_event = 6,
    // A connection packet with data arrived; data: its payload.
    connection_packet_event = 7,
    // The fate of a sent data packet became known (sequence, delivered).
    connection_packet_notify_event = 8,
    // An info datagram (first byte 32 or more) arrived; data: the whole
    // datagram; connection index 0.
    socket_packet_event = 9,
};

struct net_socket_event
{
    net_socket_event* next;      // queue link, oldest first
    uint32_t event_type;         // a net_socket_event_type
    uint32_t connection_index;   // 0 for info datagrams
    uint32_t key_size;
    const uint8_t* key;          // null when key_size is 0
    uint32_t data_size;
    const uint8_t* data;         // null when data_size is 0
    uint32_t sequence;           // connection packets and notifies only
    bool delivered;              // packet notifies only
    address source_address;
};

// First in, first out. Owned by the endpoint; see the lifetime rule above.
class socket_event_queue
{
public:
    explicit socket_event_queue(page_allocator* pages);
    socket_event_queue(const socket_event_queue&) = delete;
    socket_event_queue& operator=(const socket_event_queue&) = delete;

    // Appends an event with no key, no data, sequence 0, not delivered, and
    // returns it for the caller to fill in.
    net_socket_event* post_event(uint32_t event_type, const address& source, uint32_t connection_index);
    // Copy count bytes into the queue's memory and attach them to the event.
    // count is at most arena_allocator<8>::maximum_allocation_size.
    void set_event_key(net_socket_event* event, const uint8_t* bytes, uint32_t count);
    void set_event_data(net_socket_event* event, const uint8_t* bytes, uint32_t count);
    // count bytes that live as long as the queued events; null for 0.
    uint8_t* allocate_queue_data(uint32_t count);

    bool has_event() const { return _event_queue_head != nullptr; }
    // Bytes taken for events, keys and data since the last clear.
    uint32_t get_bytes_held() const { return _bytes_held; }
    // The oldest event, removed from the queue; its memory stays until clear.
    // The queue must not be empty.
    net_socket_event* dequeue();
    // Forgets every event and releases all their memory at once.
    void clear();

private:
    const uint8_t* copy_bytes(const uint8_t* bytes, uint32_t count);

    arena_allocator<8> _arena;
    net_socket_event* _event_queue_head;
    net_socket_event* _event_queue_tail;
    uint32_t _bytes_held;
};

} // namespace orvane
