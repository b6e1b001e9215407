#pragma once
// The base of every object that replication copies from a source connection
// to its peer.
//
// Each bit of the dirty mask stands for one state of the type database: a
// group of replicated fields. Server code that changes a field marks its
// state dirty; the manager's send pass spreads the mask over the records of
// every connection that has the object in scope, and each of those sends the
// fields again. On the peer the copy (the replicant) is created, updated and
// deleted by the connection it came from.
//
// Lifetime: made by the game, or on a target by its connection from the class
// index a packet names (through the class's type record); a replicant is
// deleted by that connection. Destroying an object detaches it from every
// connection that replicates it, so every peer deletes its replicant. A copy
// starts with none of the original's replication state. Main thread only.

#include "core/bit_set.h"
#include "core/ref_object.h"
#include "core/type_database.h"
#include "core/type_record.h"

#include <cstdint>

namespace orvane
{

class net_interface;
class replicant_connection;
struct replicant_info;

class net_object : public ref_object
{
public:
    // Values of get_net_flags.
    enum : uint32_t
    {
        is_replicant_flag = 2,
        // The game puts only objects marked so in a connection's scope.
        is_replicable_flag = 4,
    };
    static constexpr uint32_t no_replicant_index = 0xFFFFFFFF;

    net_object();
    net_object(const net_object& other);
    net_object& operator=(const net_object& other);
    ~net_object() override;

    // The record of the object's class; replication finds the class's
    // descriptor in the type database through it.
    virtual type_record* get_type_record() const { return get_global_type_record(this); }
    // Called on a new replicant once its first fields are read; false
    // refuses it (and ends the connection it came from).
    virtual bool on_replicant_add(replicant_connection* connection);
    // Called on a replicant just before its connection deletes it.
    virtual void on_replicant_remove();
    // Called on the source object once the peer has acknowledged its creation.
    virtual void on_replicant_available(replicant_connection* connection);
    // The states of mask to send to this connection; the others are dropped
    // for this peer.
    virtual bit_set filter_dirty_mask(replicant_connection* connection, bit_set mask);
    // Higher goes first. The base ranks by how long the object has waited:
    // update_skips × 0.1.
    virtual float get_update_priority(net_object* scope_object, bit_set update_mask, uint32_t update_skips);
    // Asked of a connection's scope object before each packet: calls
    // connection->object_in_scope for every object the peer should see. A
    // scope object must override it.
    virtual void perform_scope_query(replicant_connection* connection);
    // Called on a replicant before and after fields are read into it.
    virtual void on_replicant_pre_update(replicant_connection* connection, bit_set mask);
    virtual void on_replicant_update(replicant_connection* connection, bit_set mask);

    void set_dirty_state(uint32_t state) { set_dirty_mask_bits(bit_set(1u << (state & 31u))); }
    // Marks states changed. Nothing on a replicant, nor before any connection
    // has had the object in scope. bits must not be empty.
    void set_dirty_mask_bits(bit_set bits);

    bool is_replicant() const { return (_net_flags & is_replicant_flag) != 0; }
    void set_replicable() { _net_flags |= is_replicable_flag; }
    bool is_replicable() const { return (_net_flags & is_replicable_flag) != 0; }
    uint32_t get_net_flags() const { return _net_flags; }
    // The low 32 bits of the object's address: the key of the connections'
    // record buckets.
    uint32_t get_hash_id() const { return uint32_t(reinterpret_cast<uintptr_t>(this)); }
    bit_set get_dirty_mask() const { return _dirty_mask; }
    // On a replicant: its slot on the connection it came from.
    uint32_t get_replicant_index() const { return _replicant_index; }
    replicant_connection* get_source_connection() const { return _source_connection; }
    type_database::type_rep* get_class_rep() const { return _class_rep; }

private:
    friend class net_interface;
    friend class replicant_connection;

    // Takes the dirty mask off the object and adds it to every record.
    void collapse_dirty_mask();
    bool is_in_dirty_list() const { return _prev_dirty_list != nullptr && _next_dirty_list != nullptr; }
    void unlink_dirty_list();

    // States changed since the last send pass.
    bit_set _dirty_mask;
    uint32_t _replicant_index;
    // One record per connection that has the object in scope.
    replicant_info* _first_replicant_info;
    // On a replicant, the connection it came from.
    replicant_connection* _source_connection;
    // The manager whose dirty list the object joins, set by the first
    // connection that puts it in scope.
    safe_ptr<net_interface> _interface;
    uint32_t _net_flags;
    // Links of the manager's dirty list; both null when not listed.
    net_object* _prev_dirty_list;
    net_object* _next_dirty_list;
    // On a replicant, the descriptor of its class.
    type_database::type_rep* _class_rep;
};

} // namespace orvane
