#pragma once
// Object replication over a remote-call connection.
//
// The source side keeps one record per object in scope for its peer, asks its
// scope object before each packet which objects are in scope, and writes
// creations, updates of dirty states and deletions into the packet in
// priority order; a dropped packet makes dirty again whatever no later packet
// carried. The target side creates objects by class index, reads their
// fields and deletes them. In the game the host is the source and the
// initiator the target.
//
// Replication block, right after the remote-call block:
//
//   [active 1]                  0: nothing follows (the source is not replicating)
//   [width - 3 : 3]             slot index width, 3..10 bits
//   per record:
//     [1][slot : width][deleted 1]
//       deleted:  nothing more
//       creation: [class index : ranged 0..class count - 1][every state's fields]
//       update:   [mask : class state count bits][fields of the states in mask]
//   [0]
//
// Starting and stopping run over the three calls this class registers first
// (numbers 0, 1, 2): activate_replicating on the source sends
// rpc_start_replicating(sequence), the target answers
// rpc_ready_for_normal_replicants(sequence), and only a confirmation of the
// current sequence starts replication; reset_replicating sends
// rpc_end_replicating, on which the target deletes every replicant.
//
// A peer that sends a record the target cannot apply (a class index out of
// range, a deletion of an empty slot, fields that cannot be read, a new object
// its class refuses) or a replication call to the wrong side loses its
// connection once the packet has been read. A connection that is not a target
// never reads the block.
//
// Lifetime: per connection, held by ref_ptr. The source tables (1024 records,
// buckets and the record array) and the target's slot table are allocated the
// first time the connection is made a source or a target and freed with it.
// Main thread only.

#include "replicator/net_object.h"
#include "replicator/replicant_info.h"
#include "replicator/rpc_connection.h"

#include <cstdint>

namespace orvane
{

class net_interface;

class replicant_connection : public rpc_connection
{
public:
    // Objects one source connection can replicate at once.
    static constexpr uint32_t max_replicant_count = 1024;
    static constexpr uint32_t min_slot_width = 3;
    static constexpr uint32_t slot_width_code_bits = 3;
    // The priority that puts a deletion ahead of ordinary updates.
    static constexpr float deletion_priority = 10000.0f;

    // The packet record: the calls of the layer below, and one update record
    // per object written, newest first.
    struct replicant_packet_notify : event_packet_notify
    {
        ~replicant_packet_notify() override;
        update_record* update_list = nullptr;
        // The replicating sequence when the packet was written. Records of an
        // earlier sequence were wiped by reset_replicating and are only freed.
        uint32_t replicating_sequence = 0;
    };

    explicit replicant_connection(bool is_initiator = false);
    // Detaches every object this connection replicates and deletes every
    // replicant it holds.
    ~replicant_connection() override;

    // Called on the target when the source starts and ends replicating.
    virtual void on_start_replicating();
    virtual void on_end_replicating();

    // ---- set-up ----------------------------------------------------------------

    // The classes and their indices; must be set before any object is put in
    // scope or read.
    void set_type_database(type_database* database) { _type_database = database; }
    type_database* get_type_database() const { return _type_database; }
    // Each allocates its tables the first time it is given true; false does
    // nothing.
    void set_replicant_from(bool from);
    void set_replicant_to(bool to);
    bool does_replicant_from() const { return _replicant_array != nullptr; }
    bool does_replicant_to() const { return _local_replicants != nullptr; }

    // ---- source side -------------------------------------------------------------

    void set_scope_object(net_object* object) { _scope_object = object; }
    net_object* get_scope_object() const { return _scope_object.get_pointer(); }
    // Called by the scope object's perform_scope_query for each object the
    // peer should see. Ignored unless scoping. An object's class must be
    // registered in the type database.
    void object_in_scope(net_object* object);

    void activate_replicating();
    void reset_replicating();
    uint32_t get_replicating_sequence() const { return _replicating_sequence; }
    // The peer has confirmed the current sequence: packets carry records.
    bool is_replicating() const { return _replicating; }

    // The record of object on this connection, or null.
    replicant_info* find_replicant_info(net_object* object) const;
    // Records in use, and those among them with states to send.
    uint32_t get_replicant_count() const { return _replicant_free_index; }
    uint32_t get_pending_replicant_count() const { return _replicant_zero_update_index; }

    // ---- target side -------------------------------------------------------------

    // The replicant in a slot, or null.
    net_object* get_local_replicant(uint32_t slot) const;

    // ---- codec_connection --------------------------------------------------------

    // On a target, the replicant's slot. On a source, the object's slot once
    // the peer has acknowledged its creation and while it is not being
    // deleted; otherwise (and for null) no_replicant_index.
    uint32_t get_replicant_index(net_object* object) override;
    // The replicant in that slot on a target; null otherwise.
    net_object* resolve_replicant(uint32_t index) override;

    // ---- net_connection ----------------------------------------------------------

    void packet_received(packet_notify* record) override;
    void packet_dropped(packet_notify* record) override;
    bool is_data_to_transmit() override;
    void prepare_write_packet() override;
    void write_packet(bit_stream& stream, packet_notify* record) override;
    void read_packet(bit_stream& stream) override;
    packet_notify* alloc_notify() override;
    // Reads the packet, then ends the connection when its replication block
    // or a replication call broke the protocol.
    void on_packet(uint32_t sequence, bit_stream& stream) override;

    // ---- the replication calls ---------------------------------------------------

    void rpc_end_replicating();
    void rpc_ready_for_normal_replicants(unsigned int sequence);
    void rpc_start_replicating(unsigned int sequence);

    // ---- records -----------------------------------------------------------------

    // Marks the record's object for deletion on the peer and unlinks it from
    // the object.
    void detach_object(replicant_info* info);
    // Returns a record whose update chain is empty to the free zone.
    void free_replicant_info(replicant_info* info);
    // Forgets every record in use and every update in flight.
    void clear_replicant_info();
    void delete_local_replicants();
    // Ascending priority; equal priorities by descending slot, so the order
    // is the same on every run.
    static bool compare_priority(const replicant_info* a, const replicant_info* b);

private:
    friend class net_object;

    net_interface* get_manager() const;
    void protocol_error(const char* why);

    // Zone moves: each swaps the record with the boundary of its zone.
    void swap_array_positions(uint32_t a, uint32_t b);
    void replicant_push_non_zero(replicant_info* info);
    void replicant_push_to_zero(replicant_info* info);
    void replicant_push_zero_to_free(replicant_info* info);
    void replicant_push_free_to_zero(replicant_info* info);
    // Adds states to a record, moving it to the pending zone when it had none.
    void add_update_mask(replicant_info* info, uint32_t mask);
    void link_record(replicant_info* info, net_object* object);
    void unlink_record(replicant_info* info);
    static uint32_t bucket_of(const net_object* object);

    // Writing (replicant_write.cpp).
    void detach_out_of_scope();
    uint32_t rank_pending_records();
    void sort_pending_records();
    void write_records(bit_stream& stream, replicant_packet_notify* notify, uint32_t slot_width);
    bool write_record(bit_stream& stream, replicant_info* info, uint32_t slot_width, uint32_t& written_mask,
                      uint32_t& failed_mask);
    void note_written(replicant_packet_notify* notify, replicant_info* info, uint32_t written_mask,
                      uint32_t failed_mask);

    // Reading (replicant_read.cpp).
    bool read_records(bit_stream& stream);
    bool read_deletion(uint32_t slot);
    bool read_update(bit_stream& stream, net_object* object);
    bool read_creation(bit_stream& stream, uint32_t slot);
    void remove_local_replicant(uint32_t slot);
    // Empties the replicant's slot when it still holds it.
    void forget_local_replicant(net_object* replicant);

    void deliver_update(update_record* update);
    void lose_update(update_record* update);

    type_database* _type_database;
    // Source: the records by zone (see the .cpp); null on a connection that is
    // not a source.
    replicant_info** _replicant_array;
    uint32_t _replicant_zero_update_index;
    uint32_t _replicant_free_index;
    bool _replicating;
    bool _scoping;
    uint32_t _replicating_sequence;
    // Target: the replicants by slot; null on a connection that is not a target.
    net_object** _local_replicants;
    // Source: record i has slot i.
    replicant_info* _replicant_records;
    replicant_info** _replicant_lookup_table;
    safe_ptr<net_object> _scope_object;
    // The packet being read, or a replication call, broke the protocol.
    bool _replication_error;
};

} // namespace orvane
