#pragma once
// The source side's bookkeeping of object replication: one replicant_info per
// object in scope on one connection, and one update_record per object written
// into a packet.
//
// Lifetime: a source connection allocates its max_replicant_count records
// once, the first time it is made a source, and frees them with itself; a
// record is reused for another object once the peer has deleted the old one.
// Update records are made when a packet is written and released when its fate
// is known. Main thread only.

#include "core/type_database.h"

#include <cstdint>

namespace orvane
{

class net_object;
class replicant_connection;
struct update_record;

struct replicant_info
{
    // Values of flags.
    enum : uint32_t
    {
        in_scope = 1,            // the scope object asked for it this round
        scope_always = 2,        // never cleared by the scope pass
        not_yet_created = 4,     // the next record written creates it
        creation_in_flight = 8,  // a packet that creates it is unacknowledged
        kill_pending = 16,       // the peer is to delete it
        killing = 32,            // a packet that deletes it is unacknowledged
    };

    // Null once detached: the record then only carries the deletion.
    net_object* object = nullptr;
    // States still to send to this peer.
    uint32_t update_mask = 0;
    // The newest update of this object in a packet whose fate is unknown.
    update_record* last_update_chain = nullptr;
    // The object's records on other connections, linked both ways.
    replicant_info* next_object_ref = nullptr;
    replicant_info* prev_object_ref = nullptr;
    replicant_connection* connection = nullptr;
    // The next record in the same hash bucket of the connection.
    replicant_info* next_lookup_info = nullptr;
    // Packets prepared while the record had something to send and was not
    // written; 0 once written.
    int32_t update_skips = 0;
    uint32_t flags = 0;
    // Computed for each packet; higher goes first.
    float priority = 0;
    // The object's number on this connection (0..1023), fixed for the record.
    uint16_t index = 0;
    // The record's position in the connection's array of records.
    uint16_t array_index = 0;
    type_database::type_rep* class_rep = nullptr;
};

// What one packet carried of one object.
struct update_record
{
    // Values of flags: an update has neither.
    enum : uint32_t
    {
        creation = replicant_info::creation_in_flight,
        deletion = replicant_info::killing,
    };

    // The states written (a deletion keeps the mask its record had, so that
    // losing it makes the record pending again).
    uint32_t mask = 0;
    uint32_t flags = 0;
    replicant_info* info = nullptr;
    // The next record of the same packet.
    update_record* next_in_packet = nullptr;
    // The next newer record of the same object in a later packet.
    update_record* update_chain = nullptr;
};

} // namespace orvane
