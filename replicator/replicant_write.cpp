// The source side of the replication block: the scope pass before each packet
// and the writing of creations, updates and deletions in priority order.

#include "core/bit_stream.h"
#include "core/core_assert.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "replicator/replicant_connection.h"

#include <algorithm>
#include <cmath>

namespace orvane
{

namespace
{

// The bits that hold slot (1 for 0 and 1), at least the minimum width.
uint32_t slot_width_for(uint32_t largest_slot)
{
    uint32_t width = 1;
    while(width < 32 && (largest_slot >> width) != 0)
        width++;
    return std::max(width, replicant_connection::min_slot_width);
}

// The low state_count bits.
uint32_t states_mask(uint32_t state_count)
{
    return state_count >= 32 ? 0xFFFFFFFFu : (1u << state_count) - 1;
}

const uint32_t in_flight = replicant_info::creation_in_flight | replicant_info::killing;

} // namespace

void replicant_connection::prepare_write_packet()
{
    rpc_connection::prepare_write_packet();
    if(!_replicant_array || !_replicating)
        return;
    for(uint32_t i = 0; i < _replicant_zero_update_index; i++)
    {
        replicant_info* const info = _replicant_array[i];
        info->update_skips++;
        if(!(info->flags & replicant_info::scope_always))
            info->flags &= ~replicant_info::in_scope;
    }
    if(net_object* const scope_object = _scope_object.get_pointer())
    {
        ORVANE_LOG("replicant_connection", "performing scope query.");
        scope_object->perform_scope_query(this);
    }
}

bool replicant_connection::compare_priority(const replicant_info* a, const replicant_info* b)
{
    if(a->priority != b->priority)
        return a->priority < b->priority;
    return a->index > b->index;
}

// Pending records that left scope go to deletion. From the top down, because
// detaching never moves a pending record.
void replicant_connection::detach_out_of_scope()
{
    for(uint32_t i = _replicant_zero_update_index; i-- > 0;)
    {
        replicant_info* const info = _replicant_array[i];
        if(!(info->flags & replicant_info::in_scope))
            detach_object(info);
    }
}

// Frees the records the peer never heard of, sets every other pending
// record's priority and returns the largest pending slot. Freeing swaps a
// record with one already visited, so the walk goes from the top down.
uint32_t replicant_connection::rank_pending_records()
{
    uint32_t largest_slot = 0;
    for(uint32_t i = _replicant_zero_update_index; i-- > 0;)
    {
        replicant_info* const info = _replicant_array[i];
        largest_slot = std::max<uint32_t>(largest_slot, info->index);
        const uint32_t never_created = replicant_info::kill_pending | replicant_info::not_yet_created;
        if((info->flags & never_created) == never_created)
        {
            free_replicant_info(info);
            continue;
        }
        if(info->flags & in_flight)
            info->priority = 0;
        else if((info->flags & replicant_info::kill_pending) || !info->object)
            info->priority = deletion_priority;
        else
            info->priority = info->object->get_update_priority(_scope_object.get_pointer(), info->update_mask,
                                                                uint32_t(info->update_skips));
        // NaN would break the sort's ordering.
        if(std::isnan(info->priority))
            info->priority = 0;
    }
    return largest_slot;
}

void replicant_connection::sort_pending_records()
{
    std::sort(_replicant_array, _replicant_array + _replicant_zero_update_index, compare_priority);
    for(uint32_t i = 0; i < _replicant_zero_update_index; i++)
        _replicant_array[i]->array_index = uint16_t(i);
}

void replicant_connection::write_packet(bit_stream& stream, packet_notify* record)
{
    rpc_connection::write_packet(stream, record);
    replicant_packet_notify* const notify = static_cast<replicant_packet_notify*>(record);
    notify->replicating_sequence = _replicating_sequence;
    if(!_replicant_array)
        return;
    const bool active = _replicating && _scope_object.is_valid();
    if(!stream.write_bool(active))
        return;
    ORVANE_LOG("replicant_connection", "Filling packet -- %d replicants to update", int(_replicant_zero_update_index));
    detach_out_of_scope();
    const uint32_t slot_width = slot_width_for(rank_pending_records());
    sort_pending_records();
    stream.write_integer(slot_width - min_slot_width, slot_width_code_bits);
    write_records(stream, notify, slot_width);
    stream.write_bool(false);
}

// Highest priority first, while the packet has room. A record that does not
// fit is taken back whole and waits, with its mask and its skip count, for
// the next packet. A written record may move to the zero zone, where it swaps
// with a record already visited, so the walk goes from the top down.
void replicant_connection::write_records(bit_stream& stream, replicant_packet_notify* notify, uint32_t slot_width)
{
    for(uint32_t i = _replicant_zero_update_index; i-- > 0 && !stream.is_full();)
    {
        replicant_info* const info = _replicant_array[i];
        if(info->flags & in_flight)
            continue;
        const bit_stream::checkpoint before = stream.save_checkpoint();
        uint32_t written_mask = 0;
        uint32_t failed_mask = 0;
        const bool creation = write_record(stream, info, slot_width, written_mask, failed_mask);
        if(stream.was_error_detected() || stream.get_bit_space_available() < min_remaining_bits)
        {
            stream.restore_checkpoint(before);
            return;
        }
        if(!(info->flags & replicant_info::kill_pending))
        {
            type_database::type_rep* const class_rep = info->class_rep;
            const uint32_t bits = stream.get_bit_position() - before.bit_position;
            if(creation)
            {
                class_rep->initial_update_count++;
                class_rep->initial_update_bits += bits;
            }
            else
            {
                class_rep->partial_update_count++;
                class_rep->partial_update_bits += bits;
            }
            ORVANE_LOG("replicant_connection", "replicant_connection %s GHOST %d", class_rep->name.c_str(),
                       int(info->index));
        }
        note_written(notify, info, written_mask, failed_mask);
    }
}

// Writes one record; returns whether it creates the object. written_mask
// receives the states written, failed_mask those whose fields did not go out.
bool replicant_connection::write_record(bit_stream& stream, replicant_info* info, uint32_t slot_width,
                                        uint32_t& written_mask, uint32_t& failed_mask)
{
    stream.write_bool(true);
    stream.write_integer(info->index, slot_width);
    if(stream.write_bool((info->flags & replicant_info::kill_pending) != 0))
        return false;
    type_database::type_rep* const class_rep = info->class_rep;
    const bool creation = (info->flags & replicant_info::not_yet_created) != 0;
    if(creation)
    {
        // The peer reads every state of a new object.
        stream.write_ranged_uint32(uint32_t(class_rep->class_index), 0,
                                   _type_database->get_indexed_class_count() - 1);
        written_mask = 0xFFFFFFFF;
    }
    else
    {
        written_mask = info->object->filter_dirty_mask(this, info->update_mask) & states_mask(class_rep->state_count);
        stream.write_integer(written_mask, class_rep->state_count);
    }
    ORVANE_LOG("replicant_connection", "Ghost type %s -- mask %08x", class_rep->name.c_str(), written_mask);
    failed_mask = class_rep->write_object_fields(stream, info->object, written_mask);
    core_assert((failed_mask & ~written_mask) == 0 && "failed states outside the written mask");
    return creation;
}

// The packet carries the record: its update goes on the packet's list and at
// the newest end of the record's update chain.
void replicant_connection::note_written(replicant_packet_notify* notify, replicant_info* info,
                                        uint32_t written_mask, uint32_t failed_mask)
{
    update_record* const update = new(__FILE__, __LINE__) update_record();
    update->info = info;
    update->next_in_packet = notify->update_list;
    notify->update_list = update;
    if(info->last_update_chain)
        info->last_update_chain->update_chain = update;
    info->last_update_chain = update;

    if(info->flags & replicant_info::kill_pending)
    {
        info->flags = (info->flags & ~replicant_info::kill_pending) | replicant_info::killing;
        update->flags = update_record::deletion;
        update->mask = info->update_mask;
        info->update_mask = 0;
        replicant_push_to_zero(info);
        return;
    }
    if(info->flags & replicant_info::not_yet_created)
    {
        info->flags = (info->flags & ~replicant_info::not_yet_created) | replicant_info::creation_in_flight;
        update->flags = update_record::creation;
    }
    // States the filter left out are dropped for this peer; failed ones wait.
    info->update_mask = failed_mask;
    update->mask = written_mask & ~failed_mask;
    info->update_skips = 0;
    if(failed_mask == 0)
        replicant_push_to_zero(info);
}

} // namespace orvane
