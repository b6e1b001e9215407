/*
 * Keeps the source side's replication records and the target side's replicant slots for one
 * connection, and runs the start/stop handshake between them. On a source, each object in scope
 * owns one record drawn from a fixed pool; the record moves between three zones of
 * _replicant_array and is reachable from its object's list and from a hash bucket.
 * activate_replicating, rpc_start_replicating, rpc_ready_for_normal_replicants and
 * reset_replicating carry a sequence number so late replies and late packet reports from an
 * earlier round change nothing. When a packet's fate is known, packet_received delivers each
 * update record it carried and packet_dropped makes the lost states pending again. Protocol errors
 * only set a flag, and on_packet disconnects after the whole packet has been read.
 */
#include "replicator/replicant_connection.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "replicator/net_interface.h"

// The source's records live in _replicant_array, split into three zones:
//
//   [0, _replicant_zero_update_index)                       states to send
//   [_replicant_zero_update_index, _replicant_free_index)   in use, nothing to send
//   [_replicant_free_index, max_replicant_count)            free
//
// A record changes zone by swapping places with the record at the boundary,
// which keeps every move O(1); each record knows its position (array_index).

namespace orvane
{

replicant_connection::replicant_packet_notify::~replicant_packet_notify()
{
    // Frees whatever update records are still listed; packet_received and packet_dropped empty the
    // list as they go, so this only frees records of a notify whose fate was never reported.
    while(update_record* const update = update_list)
    {
        update_list = update->next_in_packet;
        delete update;
    }
}

replicant_connection::replicant_connection(bool is_initiator)
    : rpc_connection(is_initiator), _type_database(nullptr), _replicant_array(nullptr),
      _replicant_zero_update_index(0), _replicant_free_index(0), _replicating(false), _scoping(false),
      _replicating_sequence(0), _local_replicants(nullptr), _replicant_records(nullptr),
      _replicant_lookup_table(nullptr), _replication_error(false)
{
    // Numbers 0, 1 and 2 of every replicating connection.
    register_rpc(&replicant_connection::rpc_end_replicating, rpc_guaranteed_ordered, rpc_direction_any);
    register_rpc(&replicant_connection::rpc_ready_for_normal_replicants, rpc_guaranteed_ordered, rpc_direction_any);
    register_rpc(&replicant_connection::rpc_start_replicating, rpc_guaranteed_ordered, rpc_direction_any);
}

replicant_connection::~replicant_connection()
{
    // Records are unlinked from their objects before the tables are deleted, so no object keeps a
    // pointer into freed records; replicants get on_replicant_remove before they are deleted.
    if(_replicant_array)
        clear_replicant_info();
    if(_local_replicants)
        delete_local_replicants();
    delete[] _replicant_array;
    delete[] _replicant_records;
    delete[] _replicant_lookup_table;
    delete[] _local_replicants;
}

void replicant_connection::on_start_replicating() {}
void replicant_connection::on_end_replicating() {}

void replicant_connection::set_replicant_from(bool from)
{
    if(!from || _replicant_array)
        return;
    _replicant_array = new(__FILE__, __LINE__) replicant_info*[max_replicant_count];
    _replicant_records = new(__FILE__, __LINE__) replicant_info[max_replicant_count];
    _replicant_lookup_table = new(__FILE__, __LINE__) replicant_info*[max_replicant_count];
    // Record i always keeps slot i, starts at array position i and has no bucket; with both zone
    // indices at 0, every record starts in the free zone.
    for(uint32_t i = 0; i < max_replicant_count; i++)
    {
        _replicant_records[i].index = uint16_t(i);
        _replicant_records[i].array_index = uint16_t(i);
        _replicant_array[i] = &_replicant_records[i];
        _replicant_lookup_table[i] = nullptr;
    }
}

void replicant_connection::set_replicant_to(bool to)
{
    if(!to || _local_replicants)
        return;
    _local_replicants = new(__FILE__, __LINE__) net_object*[max_replicant_count];
    // Every slot starts empty; a creation read from the peer fills it.
    for(uint32_t i = 0; i < max_replicant_count; i++)
        _local_replicants[i] = nullptr;
}

net_interface* replicant_connection::get_manager() const
{
    // Null when the interface is not a net_interface; object_in_scope then leaves the object's
    // interface untouched.
    return dynamic_cast<net_interface*>(get_interface());
}

void replicant_connection::protocol_error(const char* why)
{
    ORVANE_LOG("replicant_connection", "replicant_connection %d: %s; disconnecting", int(get_notify_connection()),
               why);
    // Only flags the error, so the rest of the read can stop cleanly; on_packet disconnects once
    // the layer below has finished with the packet.
    _replication_error = true;
}

// ---- starting and stopping ------------------------------------------------

void replicant_connection::activate_replicating()
{
    core_assert(_replicant_array && "only a source connection replicates");
    // Each start and each reset raises the sequence. For example, activate gives 1, reset gives 2
    // and activate gives 3; a late rpc_ready_for_normal_replicants(1) then fails the equality test
    // and does not start replication.
    _replicating_sequence++;
    ORVANE_LOG("replicant_connection", "replicating activated - %d", int(_replicating_sequence));
    // Records must already be cleared, which is true right after construction or after
    // reset_replicating.
    core_assert(_replicant_free_index == 0 && _replicant_zero_update_index == 0);
    for(uint32_t i = 0; i < max_replicant_count; i++)
    {
        _replicant_array[i] = &_replicant_records[i];
        _replicant_records[i].array_index = uint16_t(i);
    }
    // Scoping starts now so records can fill before the peer confirms; packets carry records only
    // once _replicating is set.
    _scoping = true;
    call(&replicant_connection::rpc_start_replicating, _replicating_sequence);
}

void replicant_connection::rpc_start_replicating(unsigned int sequence)
{
    ORVANE_LOG("replicant_connection", "Got GhostingStarting %d", int(sequence));
    if(!_local_replicants)
    {
        // The call comes from the peer, so a wrong side ends the connection instead of asserting.
        protocol_error("start of replication on a connection that is not a target");
        return;
    }
    on_start_replicating();
    // Echoes the received sequence, so the source can tell which start this confirms.
    call(&replicant_connection::rpc_ready_for_normal_replicants, sequence);
}

void replicant_connection::rpc_ready_for_normal_replicants(unsigned int sequence)
{
    ORVANE_LOG("replicant_connection", "Got ready for normal replicants %d %d", int(sequence),
               int(_replicating_sequence));
    if(!_replicant_array)
    {
        protocol_error("ready for replicants on a connection that is not a source");
        return;
    }
    // A confirmation of an earlier level's sequence starts nothing.
    if(sequence == _replicating_sequence)
        _replicating = true;
}

void replicant_connection::reset_replicating()
{
    core_assert(_replicant_array && "only a source connection replicates");
    _replicating = false;
    _scoping = false;
    // The end call carries no sequence and is sent before the increment.
    call(&replicant_connection::rpc_end_replicating);
    // Raising the sequence before the wipe makes packet_received and packet_dropped skip updates
    // written under the old round; otherwise a late report could re-add masks to a record that
    // clear_replicant_info has already freed.
    _replicating_sequence++;
    clear_replicant_info();
}

void replicant_connection::rpc_end_replicating()
{
    if(!_local_replicants)
    {
        protocol_error("end of replication on a connection that is not a target");
        return;
    }
    // The table is emptied before on_end_replicating, so the hook sees no replicants.
    delete_local_replicants();
    on_end_replicating();
}

// ---- zones ----------------------------------------------------------------

void replicant_connection::swap_array_positions(uint32_t a, uint32_t b)
{
    replicant_info* const first = _replicant_array[a];
    replicant_info* const second = _replicant_array[b];
    // Each record's array_index must equal its position, or later zone moves would swap the wrong
    // entries.
    core_assert(first->array_index == a && second->array_index == b && "record array out of step");
    _replicant_array[a] = second;
    _replicant_array[b] = first;
    second->array_index = uint16_t(a);
    first->array_index = uint16_t(b);
}

void replicant_connection::replicant_push_non_zero(replicant_info* info)
{
    core_assert(info->array_index >= _replicant_zero_update_index && info->array_index < _replicant_free_index &&
                "record is not in the zero zone");
    // Swaps with the first zero-zone position and then grows the pending zone over it. With zero
    // index 3, free index 7 and the record at 5, it moves to 3 and the zero index becomes 4.
    swap_array_positions(info->array_index, _replicant_zero_update_index);
    _replicant_zero_update_index++;
}

void replicant_connection::replicant_push_to_zero(replicant_info* info)
{
    core_assert(info->array_index < _replicant_zero_update_index && "record is not in the pending zone");
    // Shrinks first, so the swap target is the last pending position, which now belongs to the
    // zero zone.
    _replicant_zero_update_index--;
    swap_array_positions(info->array_index, _replicant_zero_update_index);
}

void replicant_connection::replicant_push_zero_to_free(replicant_info* info)
{
    core_assert(info->array_index >= _replicant_zero_update_index && info->array_index < _replicant_free_index &&
                "record is not in the zero zone");
    // Shrinks the used range first, so the record lands on the first free position.
    _replicant_free_index--;
    swap_array_positions(info->array_index, _replicant_free_index);
}

void replicant_connection::replicant_push_free_to_zero(replicant_info* info)
{
    core_assert(info->array_index >= _replicant_free_index && "record is not free");
    // Swaps with the first free position and then grows the used range over it; the record enters
    // the zero zone.
    swap_array_positions(info->array_index, _replicant_free_index);
    _replicant_free_index++;
}

void replicant_connection::add_update_mask(replicant_info* info, uint32_t mask)
{
    // Only a mask that goes from zero to non-zero moves the record, so a pending record is never
    // pushed twice, which push_non_zero's assert forbids.
    if(mask == 0)
        return;
    if(info->update_mask == 0)
    {
        info->update_mask = mask;
        replicant_push_non_zero(info);
    }
    else
        info->update_mask |= mask;
}

// ---- records and objects --------------------------------------------------

uint32_t replicant_connection::bucket_of(const net_object* object)
{
    // Keeps the low 10 bits of the hash id because 1024 is a power of two; hash 0x1403 gives
    // bucket 3.
    return object->get_hash_id() & (max_replicant_count - 1);
}

replicant_info* replicant_connection::find_replicant_info(net_object* object) const
{
    if(!_replicant_lookup_table || !object)
        return nullptr;
    // Several objects can share a bucket, so the chain is walked comparing object pointers.
    for(replicant_info* walk = _replicant_lookup_table[bucket_of(object)]; walk; walk = walk->next_lookup_info)
        if(walk->object == object)
            return walk;
    return nullptr;
}

// First in the object's record list and first in its bucket.
void replicant_connection::link_record(replicant_info* info, net_object* object)
{
    info->object = object;
    info->prev_object_ref = nullptr;
    info->next_object_ref = object->_first_replicant_info;
    if(object->_first_replicant_info)
        object->_first_replicant_info->prev_object_ref = info;
    object->_first_replicant_info = info;
    replicant_info*& bucket = _replicant_lookup_table[bucket_of(object)];
    info->next_lookup_info = bucket;
    bucket = info;
}

void replicant_connection::unlink_record(replicant_info* info)
{
    net_object* const object = info->object;
    // A detached record has no object, so unlinking it again in free_replicant_info does nothing.
    if(!object)
        return;
    if(info->prev_object_ref)
        info->prev_object_ref->next_object_ref = info->next_object_ref;
    else
        object->_first_replicant_info = info->next_object_ref;
    if(info->next_object_ref)
        info->next_object_ref->prev_object_ref = info->prev_object_ref;
    info->prev_object_ref = nullptr;
    info->next_object_ref = nullptr;
    // Walks pointers to links so the record can be cut out without tracking its predecessor; the
    // record must be in its bucket.
    replicant_info** link = &_replicant_lookup_table[bucket_of(object)];
    while(*link != info)
        link = &(*link)->next_lookup_info;
    *link = info->next_lookup_info;
    info->next_lookup_info = nullptr;
    info->object = nullptr;
}

void replicant_connection::object_in_scope(net_object* object)
{
    // Outside the scoping phase, or on a connection that is not a source, scope queries change
    // nothing.
    if(!_scoping || !_replicant_array)
        return;
    core_assert(_type_database && "set_type_database before putting objects in scope");
    type_database::type_rep* const class_rep = _type_database->find_type(object->get_type_record());
    core_assert(class_rep && "object in scope whose class is not registered");
    core_assert(class_rep->class_index >= 0 && "object in scope whose class is not replicable");
    net_interface* const manager = get_manager();
    if(manager)
    {
        core_assert((object->_interface.is_null() || object->_interface.get_pointer() == manager) &&
                    "object replicated by connections of two managers");
        object->_interface = manager;
    }
    // A known object is only marked in scope again; its record and pending states stay as they
    // are.
    if(replicant_info* const known = find_replicant_info(object))
    {
        known->flags |= replicant_info::in_scope;
        return;
    }
    if(_replicant_free_index == max_replicant_count)
        return;
    // Takes the first free record: free to zero zone, then zero to pending with every state dirty,
    // so the creation writes all states. Its slot is the record's fixed index.
    replicant_info* const info = _replicant_array[_replicant_free_index];
    replicant_push_free_to_zero(info);
    info->update_mask = 0xFFFFFFFF;
    replicant_push_non_zero(info);
    info->flags = replicant_info::in_scope | replicant_info::not_yet_created;
    info->class_rep = class_rep;
    info->last_update_chain = nullptr;
    info->update_skips = 0;
    info->connection = this;
    info->priority = 0;
    link_record(info, object);
}

void replicant_connection::detach_object(replicant_info* info)
{
    info->flags |= replicant_info::kill_pending;
    // Forces the record into the pending zone so the deletion gets written; a record that is
    // already pending keeps its mask.
    if(info->update_mask == 0)
    {
        info->update_mask = 0xFFFFFFFF;
        replicant_push_non_zero(info);
    }
    // The record stays in use, without an object, until the deletion is acknowledged and
    // deliver_update frees it.
    unlink_record(info);
}

void replicant_connection::free_replicant_info(replicant_info* info)
{
    core_assert(info->last_update_chain == nullptr && "record freed with updates in flight");
    unlink_record(info);
    // A pending record goes through the zero zone first, because push_zero_to_free requires it
    // there.
    if(info->array_index < _replicant_zero_update_index)
        replicant_push_to_zero(info);
    replicant_push_zero_to_free(info);
    info->update_mask = 0;
    info->flags = 0;
}

// Updates in flight keep pointing at the records, but their packets carry an
// older replicating sequence by the time they are reported, so they are only
// freed then.
void replicant_connection::clear_replicant_info()
{
    // Covers both the pending and the zero zones; update records are not deleted here because
    // their packet notifies still own them.
    for(uint32_t i = 0; i < _replicant_free_index; i++)
    {
        replicant_info* const info = _replicant_array[i];
        unlink_record(info);
        info->last_update_chain = nullptr;
        info->update_mask = 0;
        info->flags = 0;
    }
    _replicant_zero_update_index = 0;
    _replicant_free_index = 0;
}

void replicant_connection::delete_local_replicants()
{
    // Every slot is scanned, because replicants can sit in any slot.
    for(uint32_t slot = 0; slot < max_replicant_count; slot++)
        if(_local_replicants[slot])
            remove_local_replicant(slot);
}

void replicant_connection::remove_local_replicant(uint32_t slot)
{
    net_object* const replicant = _local_replicants[slot];
    // The hook runs while the replicant still holds its slot; the slot is emptied before delete.
    replicant->on_replicant_remove();
    _local_replicants[slot] = nullptr;
    delete replicant;
}

void replicant_connection::forget_local_replicant(net_object* replicant)
{
    const uint32_t slot = replicant->get_replicant_index();
    // The range and identity checks stop a stale replicant from emptying a slot that now holds
    // another object.
    if(_local_replicants && slot < max_replicant_count && _local_replicants[slot] == replicant)
        _local_replicants[slot] = nullptr;
}

net_object* replicant_connection::get_local_replicant(uint32_t slot) const
{
    if(!_local_replicants || slot >= max_replicant_count)
        return nullptr;
    return _local_replicants[slot];
}

// ---- object references ----------------------------------------------------

uint32_t replicant_connection::get_replicant_index(net_object* object)
{
    if(!object)
        return no_replicant_index;
    // On a target, a replicant this connection created reports its own slot.
    if(_local_replicants && object->get_source_connection() == this)
        return object->get_replicant_index();
    const replicant_info* const info = find_replicant_info(object);
    // While a creation is unacknowledged or a deletion is pending or in flight, the object has no
    // usable slot and no_replicant_index is returned.
    const uint32_t unavailable = replicant_info::not_yet_created | replicant_info::creation_in_flight |
                                 replicant_info::kill_pending | replicant_info::killing;
    if(!info || (info->flags & unavailable))
        return no_replicant_index;
    return info->index;
}

net_object* replicant_connection::resolve_replicant(uint32_t index)
{
    return get_local_replicant(index);
}

// ---- packets --------------------------------------------------------------

packet_notify* replicant_connection::alloc_notify()
{
    return new(__FILE__, __LINE__) replicant_packet_notify();
}

bool replicant_connection::is_data_to_transmit()
{
    // A non-empty pending zone means some record has states to send.
    return rpc_connection::is_data_to_transmit() || _replicant_zero_update_index != 0;
}

void replicant_connection::on_packet(uint32_t sequence, bit_stream& stream)
{
    // Keeps the connection referenced until the method returns, even if disconnect releases other
    // references.
    ref_ptr<replicant_connection> hold(this);
    // Cleared first, so only an error from this packet leads to the disconnect.
    _replication_error = false;
    rpc_connection::on_packet(sequence, stream);
    if(!_replication_error)
        return;
    _replication_error = false;
    ref_ptr<byte_buffer> no_reason;
    disconnect(no_reason);
}

void replicant_connection::packet_received(packet_notify* record)
{
    rpc_connection::packet_received(record);
    replicant_packet_notify* const notify = static_cast<replicant_packet_notify*>(record);
    // Consumes the list, so the notify's destructor later finds it empty.
    while(update_record* const update = notify->update_list)
    {
        notify->update_list = update->next_in_packet;
        // A hook run by an earlier update may have reset replication.
        if(notify->replicating_sequence == _replicating_sequence)
            deliver_update(update);
        delete update;
    }
}

void replicant_connection::deliver_update(update_record* update)
{
    replicant_info* const info = update->info;
    // Only the newest update clears the chain pointer; an older acknowledgement leaves the newer
    // one in place.
    if(info->last_update_chain == update)
        info->last_update_chain = nullptr;
    if(update->flags & update_record::creation)
    {
        // Once the creation is acknowledged, get_replicant_index returns the slot, and an attached
        // object is told it is available.
        info->flags &= ~replicant_info::creation_in_flight;
        if(info->object)
            info->object->on_replicant_available(this);
    }
    else if(update->flags & update_record::deletion)
        free_replicant_info(info);
}

void replicant_connection::packet_dropped(packet_notify* record)
{
    rpc_connection::packet_dropped(record);
    replicant_packet_notify* const notify = static_cast<replicant_packet_notify*>(record);
    while(update_record* const update = notify->update_list)
    {
        notify->update_list = update->next_in_packet;
        if(notify->replicating_sequence == _replicating_sequence)
            lose_update(update);
        delete update;
    }
}

// Only the states that no newer packet carries again are sent again.
void replicant_connection::lose_update(update_record* update)
{
    replicant_info* const info = update->info;
    uint32_t mask = update->mask;
    // Masks out what newer packets carry again. If the lost mask is 0b0110 and a newer packet
    // carried 0b0100, only 0b0010 becomes pending.
    for(const update_record* newer = update->update_chain; newer; newer = newer->update_chain)
        mask &= ~newer->mask;
    add_update_mask(info, mask);
    if(info->last_update_chain == update)
        info->last_update_chain = nullptr;
    if(update->flags & update_record::creation)
    {
        // A lost creation makes the next write create the object again.
        info->flags &= ~replicant_info::creation_in_flight;
        info->flags |= replicant_info::not_yet_created;
    }
    else if(update->flags & update_record::deletion)
    {
        // A lost deletion is queued again; the mask the deletion record kept makes the record
        // pending, so the deletion is rewritten.
        info->flags &= ~replicant_info::killing;
        info->flags |= replicant_info::kill_pending;
    }
}

} // namespace orvane
