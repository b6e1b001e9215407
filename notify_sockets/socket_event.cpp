/*
 * Keeps a first-in, first-out linked list of socket events, with every event record and every
 * copied key and data byte taken from one arena and counted in _bytes_held. post_event appends a
 * zeroed event at the tail and returns it; set_event_key and set_event_data then copy bytes into
 * the arena and attach them. dequeue unlinks events from the head, and clear drops the list and
 * the arena together.
 */
#include "notify_sockets/socket_event.h"

#include "core/core_assert.h"

#include <cstring>
#include <new>

namespace orvane
{

socket_event_queue::socket_event_queue(page_allocator* pages)
    : _arena(pages), _event_queue_head(nullptr), _event_queue_tail(nullptr), _bytes_held(0)
{
}

net_socket_event* socket_event_queue::post_event(uint32_t event_type, const address& source,
                                                 uint32_t connection_index)
{
    void* const memory = _arena.allocate(sizeof(net_socket_event));
    _bytes_held += sizeof(net_socket_event);
    // Value-initialisation zeroes next, key, data, sequence and delivered, so an event that nobody
    // fills in carries no key and no data.
    net_socket_event* const event = new(memory) net_socket_event{};
    event->event_type = event_type;
    event->connection_index = connection_index;
    event->source_address = source;
    if(_event_queue_tail)
        _event_queue_tail->next = event;
    else
        _event_queue_head = event;
    _event_queue_tail = event;
    return event;
}

const uint8_t* socket_event_queue::copy_bytes(const uint8_t* bytes, uint32_t count)
{
    // When the arena gives null, as for a zero count, the copy stays null and memcpy is skipped.
    uint8_t* const copy = allocate_queue_data(count);
    if(copy)
        memcpy(copy, bytes, count);
    return copy;
}

void socket_event_queue::set_event_key(net_socket_event* event, const uint8_t* bytes, uint32_t count)
{
    event->key = copy_bytes(bytes, count);
    event->key_size = count;
}

void socket_event_queue::set_event_data(net_socket_event* event, const uint8_t* bytes, uint32_t count)
{
    event->data = copy_bytes(bytes, count);
    event->data_size = count;
}

uint8_t* socket_event_queue::allocate_queue_data(uint32_t count)
{
    _bytes_held += count;
    return static_cast<uint8_t*>(_arena.allocate(count));
}

net_socket_event* socket_event_queue::dequeue()
{
    core_assert(_event_queue_head);
    net_socket_event* const event = _event_queue_head;
    _event_queue_head = event->next;
    if(!_event_queue_head)
        _event_queue_tail = nullptr;
    // Clearing the link stops a handed-out event from still pointing into the queue.
    event->next = nullptr;
    return event;
}

void socket_event_queue::clear()
{
    _event_queue_head = nullptr;
    _event_queue_tail = nullptr;
    _bytes_held = 0;
    // The arena is released last; every event already dequeued and its bytes become invalid here.
    _arena.clear();
}

} // namespace orvane
