/*
 * Tests the dirty-state list that a net_interface keeps for objects replicated by its connections.
 * Marking a state on an object that is in scope sets a bit in its dirty mask. collapse_dirty_list
 * then ORs that mask into the object's record on every connection, clears the mask and empties the
 * list. The fixture registers one class, builds two source connections, and acknowledges each
 * object's creation by hand, so every update mask starts at zero. The tests cover repeated marks,
 * objects never in scope, destruction while listed, copies, an object outliving its manager, and
 * an empty mask.
 */
#include "replicator/net_object.h"

#include "core/context.h"
#include "core/packet_stream.h"
#include "core/type_database.h"
#include "replicator/net_interface.h"
#include "replicator/replicant_connection.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace
{

class thing : public net_object
{
public:
    type_record* get_type_record() const override { return get_global_type_record(this); }
    unsigned int value = 0;
};

// Builds a default C and returns the member's byte distance from the object's start, cast to a T
// pointer; add_public_slot receives the slot's offset in this form. For example, a member 4 bytes
// in yields a pointer whose value is 4.
template <typename C, typename T>
T* member_at_zero(T C::*member)
{
    const C probe{};
    const char* const member_address = reinterpret_cast<const char*>(&(probe.*member));
    return reinterpret_cast<T*>(uintptr_t(member_address - reinterpret_cast<const char*>(&probe)));
}

// Two source connections of one manager, replicating and with their objects'
// creations acknowledged, so that every record starts with nothing to send.
// Packets are written and acknowledged by hand; nothing is read.
class DirtyList : public testing::Test
{
protected:
    DirtyList()
    {
        db.begin_class("thing", get_global_type_record<thing>(), get_global_type_record<empty_type>(), true);
        db.add_public_slot("value", member_at_zero(&thing::value), 0);
        db.add_empty_state(3);
        db.end_class();
        manager = new(__FILE__, __LINE__) net_interface();
        for(ref_ptr<replicant_connection>& connection : connections)
        {
            connection = new(__FILE__, __LINE__) replicant_connection();
            connection->set_interface(manager);
            connection->set_type_database(&db);
            connection->set_replicant_from(true);
            connection->activate_replicating();
            // Confirms the connection's own current sequence, as a peer would after the start
            // call, so that the connection counts as replicating without any packet exchange.
            connection->rpc_ready_for_normal_replicants(connection->get_replicating_sequence());
        }
    }

    // The connections are dropped before the manager they were attached to.
    ~DirtyList() override
    {
        for(ref_ptr<replicant_connection>& connection : connections)
            connection = nullptr;
        manager = nullptr;
    }

    // Puts the object in scope on every connection and acknowledges its
    // creation.
    void replicate(net_object& object)
    {
        for(ref_ptr<replicant_connection>& connection : connections)
        {
            connection->object_in_scope(&object);
            connection->set_scope_object(&object);
            // The object is scope object while the packet is written, so the scope query keeps it
            // in scope and its creation record goes out and is then acknowledged.
            write_and_acknowledge(*connection);
            connection->set_scope_object(nullptr);
        }
    }

    static void write_and_acknowledge(replicant_connection& connection)
    {
        packet_stream stream(packet_stream::max_datagram_size);
        // The notify record is reported as delivered straight away and is owned and freed here.
        packet_notify* const record = connection.alloc_notify();
        connection.write_packet(stream, record);
        connection.packet_received(record);
        delete record;
    }

    uint32_t update_mask(int connection, net_object& object)
    {
        const replicant_info* const info = connections[connection]->find_replicant_info(&object);
        // A missing record returns 0xDEAD, which matches no mask the tests expect, so the check
        // fails instead of dereferencing null.
        return info ? info->update_mask : 0xDEAD;
    }

    context engine_context;
    type_database db{&engine_context};
    ref_ptr<net_interface> manager;
    ref_ptr<replicant_connection> connections[2];
};

// The scope object answers for the object in scope itself.
class self_scoped : public thing
{
public:
    void perform_scope_query(replicant_connection* connection) override { connection->object_in_scope(this); }
};

TEST_F(DirtyList, DirtyStatesReachEveryConnectionOnce)
{
    self_scoped object;
    replicate(object);
    ASSERT_EQ(update_mask(0, object), 0u);
    ASSERT_EQ(update_mask(1, object), 0u);

    object.set_dirty_state(0);
    object.set_dirty_state(3);
    object.set_dirty_state(0);
    // 0x9 is bit 0 plus bit 3, and marking state 0 a second time adds nothing.
    EXPECT_EQ(uint32_t(object.get_dirty_mask()), 0x9u);
    EXPECT_EQ(connections[0]->get_pending_replicant_count(), 0u) << "nothing spread before the pass";

    manager->collapse_dirty_list();
    EXPECT_EQ(uint32_t(object.get_dirty_mask()), 0u);
    for(int connection = 0; connection < 2; connection++)
    {
        // Each connection receives the whole mask and one pending record: 0x9 on both.
        EXPECT_EQ(update_mask(connection, object), 0x9u);
        EXPECT_EQ(connections[connection]->get_pending_replicant_count(), 1u);
    }

    // The list is empty again: a second pass adds nothing, and the object
    // can be listed anew.
    manager->collapse_dirty_list();
    object.set_dirty_state(1);
    manager->collapse_dirty_list();
    // No packet was written, so bits 0 and 3 are still pending; adding bit 1 gives 0x9 | 0x2 =
    // 0xB.
    EXPECT_EQ(update_mask(0, object), 0xBu);
}

TEST_F(DirtyList, ObjectNeverInScopeIsNeverListed)
{
    thing object;
    object.set_dirty_state(2);
    // The object was never in scope on any connection, so marking a state leaves its mask at 0.
    EXPECT_EQ(uint32_t(object.get_dirty_mask()), 0u);
    manager->collapse_dirty_list();
}

// A listed object that is destroyed leaves the list, and every connection
// deletes it on its peer.
TEST_F(DirtyList, DestroyedWhileListed)
{
    self_scoped* const object = new(__FILE__, __LINE__) self_scoped();
    replicate(*object);
    const replicant_info* const info = connections[0]->find_replicant_info(object);
    object->set_dirty_state(0);
    delete object;
    manager->collapse_dirty_list();
    // The record held by connection 0 outlives the object: its pointer is cleared and it waits for
    // a kill.
    EXPECT_EQ(info->object, nullptr);
    EXPECT_TRUE(info->flags & replicant_info::kill_pending);
    EXPECT_EQ(connections[1]->get_pending_replicant_count(), 1u);
}

TEST_F(DirtyList, CopyStartsWithoutReplicationState)
{
    self_scoped object;
    replicate(object);
    object.set_dirty_state(0);
    const self_scoped copy(object);
    EXPECT_EQ(uint32_t(copy.get_dirty_mask()), 0u);
    EXPECT_EQ(connections[0]->find_replicant_info(const_cast<self_scoped*>(&copy)), nullptr);
    EXPECT_FALSE(copy.is_replicant());
    manager->collapse_dirty_list();
}

// Objects outliving their manager stop joining its list.
TEST_F(DirtyList, ObjectOutlivesItsManager)
{
    self_scoped object;
    replicate(object);
    object.set_dirty_state(0);
    for(ref_ptr<replicant_connection>& connection : connections)
        connection = nullptr;
    manager = nullptr;
    object.set_dirty_state(1);
    // Once the manager is gone, marks no longer set any mask bits.
    EXPECT_EQ(uint32_t(object.get_dirty_mask()), 0u);
}

TEST_F(DirtyList, EmptyDirtyMaskIsAProgrammingError)
{
    self_scoped object;
    replicate(object);
    // A zero mask aborts with this message.
    EXPECT_DEATH(object.set_dirty_mask_bits(0), "marking no state dirty");
}

} // namespace
