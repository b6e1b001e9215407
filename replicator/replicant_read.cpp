// The target side of the replication block: creations, updates and deletions
// read into the connection's replicants. Every record comes from the peer, so
// each value is checked before it is used; the first one that cannot be
// applied stops the reading and ends the connection.

#include "core/bit_stream.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "replicator/replicant_connection.h"

namespace orvane
{

void replicant_connection::read_packet(bit_stream& stream)
{
    rpc_connection::read_packet(stream);
    // A layer before this one refused its part, or a replication call went
    // to the wrong side: the rest cannot be trusted.
    if(stream.was_error_detected() || _replication_error)
        return;
    // Only a target reads the block; whatever a peer put there is ignored.
    if(!_local_replicants)
        return;
    if(!read_records(stream))
        stream.raise_error();
}

bool replicant_connection::read_records(bit_stream& stream)
{
    const bool active = stream.read_bool();
    if(stream.was_error_detected())
    {
        protocol_error("packet ends before the replication block");
        return false;
    }
    if(!active)
        return true;
    const uint32_t slot_width = stream.read_integer(slot_width_code_bits) + min_slot_width;
    for(;;)
    {
        const bool another = stream.read_bool();
        const uint32_t slot = another ? stream.read_integer(slot_width) : 0;
        const bool deleted = another && stream.read_bool();
        if(stream.was_error_detected())
        {
            protocol_error("packet ends inside a replication record header");
            return false;
        }
        if(!another)
            return true;
        bool applied;
        if(deleted)
            applied = read_deletion(slot);
        else if(net_object* const replicant = _local_replicants[slot])
            applied = read_update(stream, replicant);
        else
            applied = read_creation(stream, slot);
        if(!applied)
            return false;
        ORVANE_LOG("replicant_connection", "replicant_connection %s read GHOST %d",
                   _local_replicants[slot] ? _local_replicants[slot]->get_class_rep()->name.c_str() : "-",
                   int(slot));
    }
}

bool replicant_connection::read_deletion(uint32_t slot)
{
    if(!_local_replicants[slot])
    {
        protocol_error("deletion of an empty replicant slot");
        return false;
    }
    remove_local_replicant(slot);
    return true;
}

bool replicant_connection::read_update(bit_stream& stream, net_object* replicant)
{
    type_database::type_rep* const class_rep = replicant->get_class_rep();
    const bit_set mask = stream.read_integer(class_rep->state_count);
    if(stream.was_error_detected())
    {
        protocol_error("packet ends inside an update mask");
        return false;
    }
    replicant->on_replicant_pre_update(this, mask);
    if(!class_rep->read_object_fields(stream, replicant, mask))
    {
        protocol_error("fields of an update could not be read");
        return false;
    }
    replicant->on_replicant_update(this, mask);
    return true;
}

bool replicant_connection::read_creation(bit_stream& stream, uint32_t slot)
{
    const uint32_t class_count = _type_database ? _type_database->get_indexed_class_count() : 0;
    if(class_count == 0)
    {
        protocol_error("creation on a connection without replicable classes");
        return false;
    }
    const uint32_t class_index = stream.read_ranged_uint32(0, class_count - 1);
    if(stream.was_error_detected() || class_index >= class_count)
    {
        protocol_error("class index out of range");
        return false;
    }
    type_database::type_rep* const class_rep = _type_database->get_indexed_class(class_index);
    const type_record* const record = class_rep->type;
    if(!record || !record->construct)
    {
        protocol_error("creation of a class that cannot be constructed");
        return false;
    }
    // Replicable classes derive from net_object alone, so the object starts
    // at its storage.
    void* const storage = mem_alloc_r(record->size, __FILE__, __LINE__);
    net_object* const replicant = static_cast<net_object*>(record->construct(storage));
    replicant->_class_rep = class_rep;
    replicant->_source_connection = this;
    replicant->_net_flags = net_object::is_replicant_flag;
    replicant->_replicant_index = slot;
    _local_replicants[slot] = replicant;

    const bit_set all_states = 0xFFFFFFFF;
    replicant->on_replicant_pre_update(this, all_states);
    if(!class_rep->read_object_fields(stream, replicant, all_states))
    {
        protocol_error("fields of a new replicant could not be read");
        _local_replicants[slot] = nullptr;
        delete replicant;
        return false;
    }
    if(!replicant->on_replicant_add(this))
    {
        protocol_error("new replicant refused");
        _local_replicants[slot] = nullptr;
        delete replicant;
        return false;
    }
    replicant->on_replicant_update(this, all_states);
    return true;
}

} // namespace orvane
