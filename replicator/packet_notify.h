#pragma once
// The record a connection keeps for each data packet it sends, until the
// peer's acknowledgement tells whether the packet arrived. Connection layers
// that need to remember what a packet carried (calls, object updates) derive
// a larger record and hand it out from net_connection::alloc_notify; the
// connection deletes records through this class, so the destructor is virtual.
//
// Lifetime: made when a data packet is written, deleted once its fate has
// been reported (or when the connection goes). Owned by the connection's
// notify queue.

#include "core/time.h"
#include "replicator/net_string_table.h"

#include <cstdint>

namespace orvane
{

struct packet_notify
{
    packet_notify() = default;
    virtual ~packet_notify() = default;
    packet_notify(const packet_notify&) = delete;
    packet_notify& operator=(const packet_notify&) = delete;

    // This packet carried the local rate; losing it means sending it again.
    bool rate_changed = false;
    // The manager's pass time when the packet was written.
    time send_time;
    // The packet's number relative to the start of the connection, from 1.
    uint32_t sequence = 0;
    // String-table texts first sent in this packet.
    net_string_table::packet_ref_list string_list;
    // The next newer record of the queue.
    packet_notify* next_packet = nullptr;
};

} // namespace orvane
