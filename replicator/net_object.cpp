/*
 * Implements the base replicated object: copies start with no replication state, destruction
 * detaches it from every connection and from the manager's dirty list, and the virtual hooks have
 * default bodies. set_dirty_mask_bits lists the object with its manager when its mask first
 * becomes non-empty, and collapse_dirty_mask later clears the mask and adds it to each of the
 * object's records.
 */
#include "replicator/net_object.h"

#include "core/core_assert.h"
#include "replicator/net_interface.h"
#include "replicator/replicant_connection.h"

namespace orvane
{

net_object::net_object()
    : _replicant_index(no_replicant_index), _first_replicant_info(nullptr), _source_connection(nullptr),
      _net_flags(0), _prev_dirty_list(nullptr), _next_dirty_list(nullptr), _class_rep(nullptr)
{
}

// Replication state belongs to the object it was made for: a copy is a new
// object that no connection knows yet.
net_object::net_object(const net_object& other)
    : ref_object(other), _replicant_index(no_replicant_index), _first_replicant_info(nullptr),
      _source_connection(nullptr), _net_flags(0), _prev_dirty_list(nullptr), _next_dirty_list(nullptr),
      _class_rep(nullptr)
{
}

net_object& net_object::operator=(const net_object& other)
{
    // Only the ref_object part is assigned; the target keeps its own replication state and
    // records.
    ref_object::operator=(other);
    return *this;
}

net_object::~net_object()
{
    // Each detach_object call must take the first record off this object's list, or the loop would
    // not end.
    while(_first_replicant_info)
        _first_replicant_info->connection->detach_object(_first_replicant_info);
    // Leaving the dirty list keeps the manager's next pass from reaching a freed object.
    unlink_dirty_list();
    // A replicant deleted by other code must not stay in its slot.
    if(_source_connection)
        _source_connection->forget_local_replicant(this);
}

bool net_object::on_replicant_add(replicant_connection*) { return true; }
void net_object::on_replicant_remove() {}
void net_object::on_replicant_available(replicant_connection*) {}
bit_set net_object::filter_dirty_mask(replicant_connection*, bit_set mask) { return mask; }

float net_object::get_update_priority(net_object*, bit_set, uint32_t update_skips)
{
    // Example: 5 skips rank 0.5, ahead of 2 skips at 0.2.
    return float(update_skips) * 0.1f;
}

void net_object::perform_scope_query(replicant_connection*)
{
    core_assert(!"a scope object must override perform_scope_query");
}

void net_object::on_replicant_pre_update(replicant_connection*, bit_set) {}
void net_object::on_replicant_update(replicant_connection*, bit_set) {}

void net_object::set_dirty_mask_bits(bit_set bits)
{
    if(is_replicant())
        return;
    core_assert(bits != 0 && "marking no state dirty");
    net_interface* const manager = _interface.get_pointer();
    if(!manager)
        return;
    // Only the change from empty lists the object, keeping add_to_dirty_list's rule that it is not
    // listed yet; later bits just join the mask.
    if(_dirty_mask == 0)
        manager->add_to_dirty_list(this);
    _dirty_mask |= bits;
}

void net_object::collapse_dirty_mask()
{
    const uint32_t mask = _dirty_mask;
    _dirty_mask = 0;
    if(mask == 0)
        return;
    for(replicant_info* info = _first_replicant_info; info; info = info->next_object_ref)
        info->connection->add_update_mask(info, mask);
}

void net_object::unlink_dirty_list()
{
    if(!is_in_dirty_list())
        return;
    // Neighbours are never null here, since the manager's head and tail sentinels bound the list.
    _prev_dirty_list->_next_dirty_list = _next_dirty_list;
    _next_dirty_list->_prev_dirty_list = _prev_dirty_list;
    _prev_dirty_list = nullptr;
    _next_dirty_list = nullptr;
}

} // namespace orvane
