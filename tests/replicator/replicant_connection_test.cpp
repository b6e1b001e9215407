#include "replicator/replicant_connection.h"

#include "core/context.h"
#include "core/net_type_io.h"
#include "core/packet_stream.h"
#include "core/type_database.h"
#include "replicator/net_interface.h"
#include "tests/replicator/test_connections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

using namespace orvane;
using namespace test_connections;

namespace
{

// ---- bits -------------------------------------------------------------------

std::string float_bits(float value)
{
    uint32_t raw;
    memcpy(&raw, &value, sizeof raw);
    return field(raw, 32);
}

// A payload whose layers below replication are empty: no rate, a receive
// delay of 0, no calls.
const std::string empty_lower_layers = std::string("0") + field(0, 8) + "00";

// ---- replicated classes -----------------------------------------------------

// States: 0 value, 1 x, 2 partner, 3 extra.
class test_object : public net_object
{
public:
    type_record* get_type_record() const override { return get_global_type_record(this); }

    void set(uint32_t new_value, float new_x, uint32_t new_extra)
    {
        value = new_value;
        x = new_x;
        extra = new_extra;
        set_dirty_mask_bits(0xB);
    }

    void on_replicant_available(replicant_connection*) override { available++; }

    unsigned int value = 0;
    float x = 0;
    safe_ptr<test_object> partner;
    unsigned int extra = 0;
    int available = 0;
};

class marker_object : public net_object
{
public:
    type_record* get_type_record() const override { return get_global_type_record(this); }
    bool flag = false;
};

// A class whose replicants are always refused.
class refusing_object : public net_object
{
public:
    type_record* get_type_record() const override { return get_global_type_record(this); }
    bool on_replicant_add(replicant_connection*) override { return false; }
    unsigned int value = 0;
};

// Class indices; three classes take 2 bits, so index 3 fits the bits and
// names no class.
enum : uint32_t
{
    test_object_class,
    marker_object_class,
    refusing_object_class,
};
constexpr uint32_t class_index_bits = 2;

template <typename C, typename T>
T* member_at_zero(T C::*member)
{
    const C probe{};
    const char* const member_address = reinterpret_cast<const char*>(&(probe.*member));
    return reinterpret_cast<T*>(uintptr_t(member_address - reinterpret_cast<const char*>(&probe)));
}

void register_classes(type_database& db)
{
    type_record* const no_super = get_global_type_record<empty_type>();
    db.begin_class("test_object", get_global_type_record<test_object>(), no_super, true);
    db.add_public_slot("value", member_at_zero(&test_object::value), 0);
    db.add_public_slot("x", member_at_zero(&test_object::x), 1);
    db.add_public_slot("partner", member_at_zero(&test_object::partner), 2);
    db.add_public_slot("extra", member_at_zero(&test_object::extra), 3);
    db.end_class();
    db.begin_class("marker_object", get_global_type_record<marker_object>(), no_super, true);
    db.add_public_slot("flag", member_at_zero(&marker_object::flag), 0);
    db.end_class();
    db.begin_class("refusing_object", get_global_type_record<refusing_object>(), no_super, true);
    db.add_public_slot("value", member_at_zero(&refusing_object::value), 0);
    db.end_class();
}

// Puts its list of objects in scope.
class scope_keeper : public net_object
{
public:
    void perform_scope_query(replicant_connection* connection) override
    {
        for(net_object* object : in_scope)
            connection->object_in_scope(object);
    }
    void remove(net_object* object) { in_scope.erase(std::find(in_scope.begin(), in_scope.end(), object)); }
    std::vector<net_object*> in_scope;
};

// ---- connections and owners -------------------------------------------------

// Sends whenever the rate allows, as the game's control layer above does.
class test_connection : public replicant_connection
{
public:
    explicit test_connection(bool is_initiator) : replicant_connection(is_initiator) {}
    bool is_data_to_transmit() override { return true; }
    void on_start_replicating() override { starts++; }
    void on_end_replicating() override { ends++; }
    int starts = 0;
    int ends = 0;
};

// The source's manager: a real one, so that dirty states reach the records,
// but its packets go to the test.
class test_manager : public net_interface
{
public:
    bool send_to_connection(uint32_t, const uint8_t* bytes, uint32_t size, uint32_t* sequence) override
    {
        sent.emplace_back(bytes, bytes + size);
        *sequence = uint32_t(sent.size());
        return true;
    }
    void disconnect(net_connection* connection, ref_ptr<byte_buffer>&) override
    {
        disconnects++;
        connection->set_connection_state(connection_disconnected);
    }
    std::vector<std::vector<uint8_t>> sent;
    int disconnects = 0;
};

// A source (the host) and a target (the initiator) joined by an in-memory
// link that plays the sequenced layer: a packet is delivered or lost, packets
// that arrive are read in sending order, and the sender learns each fate in
// sending order, as late as the test decides.
class ReplicationLink : public testing::Test
{
protected:
    struct side
    {
        ref_ptr<test_connection> connection;
        std::vector<std::vector<uint8_t>>* sent;
        // Fates not yet reported to the sender, oldest first.
        std::deque<bool> unreported;
    };

    ReplicationLink()
    {
        register_classes(db);
        manager = new(__FILE__, __LINE__) test_manager();
        source.connection = new(__FILE__, __LINE__) test_connection(false);
        target.connection = new(__FILE__, __LINE__) test_connection(true);
        source.sent = &manager->sent;
        target.sent = &target_owner.sent;
        source.connection->set_interface(manager);
        target.connection->set_interface(&target_owner);
        connect(*target.connection, *source.connection);
        source.connection->set_type_database(&db);
        source.connection->set_replicant_from(true);
        source.connection->set_scope_object(&scope);
        target.connection->set_type_database(&db);
        target.connection->set_replicant_to(true);
    }

    ~ReplicationLink() override
    {
        source.connection = nullptr;
        target.connection = nullptr;
        for(test_object* object : objects)
            delete object;
        manager = nullptr;
    }

    static void connect(rpc_connection& initiator, rpc_connection& host)
    {
        EXPECT_TRUE(exchange_connect_request(initiator, host));
        initiator.set_connection_state(connection_established);
        host.set_connection_state(connection_established);
    }

    side& other(side& s) { return &s == &source ? target : source; }

    test_object* make_object(uint32_t value, bool in_scope = true)
    {
        test_object* const object = new(__FILE__, __LINE__) test_object();
        object->value = value;
        objects.push_back(object);
        if(in_scope)
            scope.in_scope.push_back(object);
        return object;
    }

    void destroy(test_object* object)
    {
        if(std::find(scope.in_scope.begin(), scope.in_scope.end(), object) != scope.in_scope.end())
            scope.remove(object);
        objects.erase(std::find(objects.begin(), objects.end(), object));
        delete object;
    }

    // One packet from the side; the peer reads it when it is delivered.
    void send(side& from, bool delivered = true)
    {
        if(&from == &source)
            manager->collapse_dirty_list();
        const size_t before = from.sent->size();
        from.connection->check_packet_send(true, orvane::time(1000));
        ASSERT_EQ(from.sent->size(), before + 1) << "the window is full";
        if(delivered)
            receive(*other(from).connection, from.sent->back());
        from.unreported.push_back(delivered);
    }

    void report_oldest(side& from)
    {
        const bool delivered = from.unreported.front();
        from.unreported.pop_front();
        from.connection->on_packet_notify(0, delivered);
    }

    void report_all(side& from)
    {
        while(!from.unreported.empty())
            report_oldest(from);
    }

    // A packet each way, every fate reported.
    void exchange()
    {
        send(source);
        send(target);
        report_all(source);
        report_all(target);
    }

    // Exchanges until the source has nothing left to send.
    void settle()
    {
        report_all(source);
        report_all(target);
        for(int round = 0; round < 200; round++)
        {
            exchange();
            if(source.connection->get_pending_replicant_count() == 0)
                return;
        }
        FAIL() << "replication did not settle";
    }

    void start_replicating()
    {
        source.connection->activate_replicating();
        // The start call reaches the target, its confirmation the source.
        exchange();
        ASSERT_TRUE(source.connection->is_replicating());
    }

    // The replica of a source object, or null.
    test_object* replica_of(test_object* original)
    {
        const uint32_t slot = source.connection->get_replicant_index(original);
        return static_cast<test_object*>(target.connection->get_local_replicant(slot));
    }

    net_object* replica_of_slot(uint32_t slot) { return target.connection->get_local_replicant(slot); }

    uint32_t replicant_count()
    {
        uint32_t count = 0;
        for(uint32_t slot = 0; slot < replicant_connection::max_replicant_count; slot++)
            count += target.connection->get_local_replicant(slot) != nullptr;
        return count;
    }

    // The replication block of the source's newest packet, which must carry
    // nothing of the layers below.
    std::string last_block()
    {
        const std::string bits = bits_of(manager->sent.back());
        EXPECT_EQ(bits.substr(0, 1), "0") << "no rate block";
        EXPECT_EQ(bits.substr(9, 2), "00") << "no calls";
        return bits.substr(empty_lower_layers.size());
    }

    // Receives a hand-made replication block on the target.
    void receive_block(const std::string& block)
    {
        receive(*target.connection, bytes_of(empty_lower_layers + block));
    }

    context engine_context;
    type_database db{&engine_context};
    ref_ptr<test_manager> manager;
    fake_owner target_owner;
    scope_keeper scope;
    std::vector<test_object*> objects;
    side source;
    side target;
};

// ---- starting and stopping ----------------------------------------------------

TEST_F(ReplicationLink, StartAndStop)
{
    test_object* const object = make_object(7);
    EXPECT_FALSE(source.connection->does_replicant_to());
    EXPECT_FALSE(target.connection->does_replicant_from());

    start_replicating();
    EXPECT_EQ(target.connection->starts, 1);
    settle();
    ASSERT_NE(replica_of(object), nullptr);
    EXPECT_EQ(replica_of(object)->value, 7u);
    EXPECT_TRUE(replica_of(object)->is_replicant());
    EXPECT_EQ(object->available, 1);

    // A confirmation of an earlier sequence starts nothing.
    source.connection->reset_replicating();
    exchange();
    EXPECT_EQ(target.connection->ends, 1);
    EXPECT_EQ(replicant_count(), 0u) << "the peer holds nothing after a reset";
    EXPECT_EQ(source.connection->get_replicant_count(), 0u);
    source.connection->rpc_ready_for_normal_replicants(source.connection->get_replicating_sequence() - 1);
    EXPECT_FALSE(source.connection->is_replicating());

    // A new level: the object comes back under a new sequence.
    start_replicating();
    settle();
    ASSERT_NE(replica_of(object), nullptr);
    EXPECT_EQ(replica_of(object)->value, 7u);
}

// Packets in flight across a reset carry records of the old sequence: their
// fates change nothing afterwards.
TEST_F(ReplicationLink, FatesOfPacketsFromBeforeAResetAreIgnored)
{
    test_object* const first = make_object(1);
    test_object* const second = make_object(2);
    start_replicating();
    settle();
    first->set(10, 1, 1);
    send(source, true);
    second->set(20, 2, 2);
    send(source, false);
    source.connection->reset_replicating();
    source.connection->activate_replicating();
    report_all(source);
    EXPECT_EQ(source.connection->get_replicant_count(), 0u);
    EXPECT_EQ(source.connection->get_pending_replicant_count(), 0u);
    exchange();
    settle();
    EXPECT_EQ(replicant_count(), 2u);
    EXPECT_EQ(replica_of(second)->value, 20u);
}

// ---- the block on the wire ----------------------------------------------------

struct width_case
{
    uint32_t pending_slot;
    uint32_t width_code;
};

class SlotWidth : public ReplicationLink, public testing::WithParamInterface<width_case>
{
};

// The width is that of the largest pending slot, at least 3 bits.
TEST_P(SlotWidth, FollowsTheLargestPendingSlot)
{
    const width_case& c = GetParam();
    for(uint32_t i = 0; i <= c.pending_slot; i++)
        make_object(i);
    start_replicating();
    settle();
    test_object* const changed = objects[c.pending_slot];
    ASSERT_EQ(source.connection->get_replicant_index(changed), c.pending_slot);

    changed->set(99, 1.5f, 3);
    send(source);
    const uint32_t width = c.width_code + 3;
    EXPECT_EQ(last_block().substr(0, 4 + 1 + width + 1 + 4),
              std::string("1") + field(c.width_code, 3) + "1" + field(c.pending_slot, width) + "0" + "1101");
    EXPECT_EQ(replica_of(changed)->value, 99u);
}

INSTANTIATE_TEST_SUITE_P(Slots, SlotWidth,
                         testing::Values(width_case{0, 0}, width_case{7, 0}, width_case{8, 1}, width_case{200, 5},
                                         width_case{1023, 7}));

// A creation carries the class index and every state; an update its mask in
// the class's state count; a deletion nothing after its deleted bit.
TEST_F(ReplicationLink, RecordLayouts)
{
    test_object* const object = make_object(5);
    object->x = 2.5f;
    object->extra = 9;
    start_replicating();
    send(source);
    const std::string creation = std::string("1") + field(0, 3) + "1" + field(0, 3) + "0" + field(test_object_class, 2) +
                                 field(5, 32) + float_bits(2.5f) + "0" + field(9, 32) + "0";
    EXPECT_EQ(last_block().substr(0, creation.size()), creation);
    EXPECT_EQ(db.find_type("test_object")->initial_update_count, 1u);
    report_all(source);

    object->x = -1.0f;
    object->set_dirty_state(1);
    send(source);
    const std::string update = std::string("1") + field(0, 3) + "1" + field(0, 3) + "0" + "0100" + float_bits(-1.0f) + "0";
    EXPECT_EQ(last_block().substr(0, update.size()), update);
    EXPECT_EQ(db.find_type("test_object")->partial_update_count, 1u);
    report_all(source);

    // An object with nothing to send stays on the peer after leaving scope,
    // until it changes.
    scope.remove(object);
    send(source);
    EXPECT_EQ(last_block().substr(0, 5), std::string("1") + field(0, 3) + "0");
    EXPECT_EQ(replicant_count(), 1u);
    object->set_dirty_state(0);
    send(source);
    EXPECT_EQ(last_block().substr(0, 10), std::string("1") + field(0, 3) + "1" + field(0, 3) + "1" + "0");
    EXPECT_EQ(replicant_count(), 0u);
    report_all(source);
    EXPECT_EQ(source.connection->get_replicant_count(), 0u);

    send(source);
    EXPECT_EQ(last_block().substr(0, 5), std::string("1") + field(0, 3) + "0") << "nothing to write";
}

// ---- creation and deletion in flight ------------------------------------------

TEST_F(ReplicationLink, ObjectCreatedAndDestroyedBetweenPacketsIsNeverSent)
{
    start_replicating();
    test_object* const object = make_object(1, false);
    source.connection->object_in_scope(object);
    EXPECT_EQ(source.connection->get_replicant_count(), 1u);
    destroy(object);
    send(source);
    EXPECT_EQ(last_block().substr(0, 5), std::string("1") + field(0, 3) + "0");
    EXPECT_EQ(source.connection->get_replicant_count(), 0u);
    EXPECT_EQ(db.find_type("test_object")->initial_update_count, 0u);
}

// Destroyed while its creation is in flight: deleted on the peer once the
// creation is acknowledged, or freed without a word if it was lost.
TEST_F(ReplicationLink, ObjectDestroyedWhileItsCreationIsInFlight)
{
    for(const bool creation_arrives : {true, false})
    {
        SCOPED_TRACE(creation_arrives ? "creation delivered" : "creation lost");
        test_object* const object = make_object(3);
        if(!source.connection->is_replicating())
            start_replicating();
        send(source, creation_arrives);
        EXPECT_EQ(replicant_count(), creation_arrives ? 1u : 0u);
        destroy(object);
        send(source);
        EXPECT_EQ(replicant_count(), creation_arrives ? 1u : 0u) << "no deletion while the creation is in flight";
        report_all(source);
        settle();
        EXPECT_EQ(replicant_count(), 0u);
        EXPECT_EQ(source.connection->get_replicant_count(), 0u);
        EXPECT_EQ(target_owner.disconnects, 0);
    }
}

// A lost deletion is written again.
TEST_F(ReplicationLink, LostDeletionIsRetried)
{
    test_object* const object = make_object(3);
    start_replicating();
    settle();
    destroy(object);
    send(source, false);
    report_all(source);
    EXPECT_EQ(replicant_count(), 1u);
    settle();
    EXPECT_EQ(replicant_count(), 0u);
    EXPECT_EQ(source.connection->get_replicant_count(), 0u);
}

// ---- updates under loss ---------------------------------------------------------

TEST_F(ReplicationLink, LostUpdateReDirtiesOnlyStatesNoLaterPacketCarried)
{
    test_object* const object = make_object(1);
    start_replicating();
    settle();
    const replicant_info* const info = source.connection->find_replicant_info(object);

    object->value = 10;
    object->x = 1.0f;
    object->set_dirty_mask_bits(0x3);
    send(source, false); // states 0 and 1, lost
    object->x = 2.0f;
    object->extra = 30;
    object->set_dirty_mask_bits(0xA);
    send(source, true); // states 1 and 3
    EXPECT_EQ(info->update_mask, 0u);

    report_oldest(source);
    EXPECT_EQ(info->update_mask, 0x1u) << "state 1 went again in the later packet";
    report_oldest(source);
    settle();
    EXPECT_EQ(replica_of(object)->value, 10u);
    EXPECT_EQ(replica_of(object)->x, 2.0f);
    EXPECT_EQ(replica_of(object)->extra, 30u);

    // Both lost: each re-dirties what it carried.
    object->set_dirty_mask_bits(0x3);
    send(source, false);
    object->set_dirty_mask_bits(0x8);
    send(source, false);
    report_all(source);
    EXPECT_EQ(info->update_mask, 0xBu);
}

TEST_F(ReplicationLink, DeletionGoesBeforeUpdates)
{
    for(uint32_t i = 0; i < 4; i++)
        make_object(i);
    start_replicating();
    settle();
    for(test_object* object : objects)
        object->set(50, 0, 0);
    manager->collapse_dirty_list();
    // Waiting raises the base priority of the updates, still far below a
    // deletion's.
    for(int packet = 0; packet < 3; packet++)
        source.connection->prepare_write_packet();
    EXPECT_EQ(source.connection->find_replicant_info(objects[0])->update_skips, 3);
    scope.remove(objects[2]);
    send(source);
    EXPECT_EQ(last_block().substr(0, 10), std::string("1") + field(0, 3) + "1" + field(2, 3) + "1" + "1");
    report_all(source);
    settle();
    EXPECT_EQ(replicant_count(), 3u);
}

// Priorities decide the order; a NaN priority counts as the lowest instead of
// breaking the sort.
TEST_F(ReplicationLink, PriorityOrderWithNaN)
{
    class ranked_object : public test_object
    {
    public:
        float get_update_priority(net_object*, bit_set, uint32_t) override { return rank; }
        float rank = 0;
    };
    std::vector<ranked_object*> ranked;
    const float ranks[] = {1.0f, std::nanf(""), 3.0f, 2.0f, std::nanf(""), 0.5f};
    for(float rank : ranks)
    {
        ranked_object* const object = new(__FILE__, __LINE__) ranked_object();
        object->rank = rank;
        objects.push_back(object);
        scope.in_scope.push_back(object);
        ranked.push_back(object);
    }
    start_replicating();
    settle();
    for(ranked_object* object : ranked)
        object->set_dirty_state(3);
    send(source);
    // Slots in the order written: highest rank first, equal ranks by slot.
    std::string expected = std::string("1") + field(0, 3);
    for(uint32_t slot : {2u, 3u, 0u, 5u, 1u, 4u})
        expected += std::string("1") + field(slot, 3) + "0" + "0001" + field(0, 32);
    EXPECT_EQ(last_block().substr(0, expected.size()), expected);
}

// Records that find no room keep their masks and go in later packets.
TEST_F(ReplicationLink, RecordsThatRunOutOfSpaceAreRetried)
{
    for(uint32_t i = 0; i < 120; i++)
        make_object(i);
    start_replicating();
    send(source);
    const uint32_t left = source.connection->get_pending_replicant_count();
    ASSERT_GT(left, 0u);
    ASSERT_LT(left, 120u);
    EXPECT_LE(manager->sent.back().size(), size_t(net_connection::max_payload_size));
    uint32_t waiting = 0;
    for(test_object* object : objects)
    {
        const replicant_info* const info = source.connection->find_replicant_info(object);
        if(info->flags & replicant_info::not_yet_created)
        {
            waiting++;
            EXPECT_EQ(info->update_mask, 0xFFFFFFFFu);
        }
    }
    EXPECT_EQ(waiting, left);
    send(source);
    EXPECT_LT(source.connection->get_pending_replicant_count(), left);
    for(test_object* object : objects)
    {
        const replicant_info* const info = source.connection->find_replicant_info(object);
        if(info->flags & replicant_info::not_yet_created)
        {
            EXPECT_EQ(info->update_skips, 1) << "waited one packet";
        }
    }
    settle();
    EXPECT_EQ(target_owner.disconnects, 0) << "a record taken back leaves the rest of the packet readable";
    EXPECT_EQ(replicant_count(), 120u);
    for(test_object* object : objects)
        EXPECT_EQ(replica_of(object)->value, object->value);
}

// A record that would run past the end of the packet buffer is taken back
// whole, error flag included, and the block still ends cleanly.
TEST_F(ReplicationLink, RecordAtTheBufferEndIsTakenBack)
{
    for(uint32_t i = 0; i < 10; i++)
        make_object(i);
    start_replicating();
    source.connection->prepare_write_packet();
    packet_stream stream(packet_stream::max_datagram_size);
    stream.set_stream_byte_size(64);
    packet_notify* const record = source.connection->alloc_notify();
    source.connection->write_packet(stream, record);
    EXPECT_FALSE(stream.was_error_detected());
    const uint32_t written = 10 - source.connection->get_pending_replicant_count();
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, 10u);

    std::string bits = bits_of(std::vector<uint8_t>(stream.get_buffer(), stream.get_buffer() + 64));
    bits.resize(stream.get_bit_position());
    receive(*target.connection, bytes_of(std::string("0") + field(0, 8) + bits));
    EXPECT_EQ(target_owner.disconnects, 0);
    EXPECT_EQ(replicant_count(), written);
    source.connection->packet_received(record);
    delete record;
    settle();
    EXPECT_EQ(replicant_count(), 10u);
}

// A reference to an object the peer does not hold yet goes as null, and the
// state stays dirty until the peer has the object.
TEST_F(ReplicationLink, ReferenceToAnUnacknowledgedObjectArrivesAsNull)
{
    test_object* const first = make_object(1);
    test_object* const second = make_object(2);
    second->partner = first;
    start_replicating();
    send(source);
    ASSERT_NE(replica_of_slot(1), nullptr);
    EXPECT_TRUE(static_cast<test_object*>(replica_of_slot(1))->partner.is_null());
    EXPECT_EQ(source.connection->get_replicant_index(first), codec_connection::no_replicant_index)
        << "creation not yet acknowledged";
    EXPECT_EQ(source.connection->find_replicant_info(second)->update_mask, 0x4u);
    report_all(source);
    settle();
    EXPECT_EQ(replica_of(second)->partner.get_pointer(), replica_of(first));
}

// ---- malformed input ------------------------------------------------------------

std::string creation_of_test_object(uint32_t slot, uint32_t value)
{
    return std::string("1") + field(slot, 3) + "0" + field(test_object_class, class_index_bits) + field(value, 32) +
           float_bits(0) + "0" + field(0, 32);
}

struct malformed_case
{
    const char* name;
    std::string block;
    uint32_t replicants_left;
};

// Each ends the connection without a crash and leaves no half-made replicant.
TEST_F(ReplicationLink, MalformedBlocksEndTheConnection)
{
    const std::string header = std::string("1") + field(0, 3);
    const malformed_case cases[] = {
        {"class index beyond the classes", header + "1" + field(1, 3) + "0" + field(3, 2) + "0", 0},
        {"deletion of an empty slot", header + "1" + field(1, 3) + "1" + "0", 0},
        {"fields cut short", header + "1" + field(1, 3) + "0" + field(test_object_class, 2) + field(5, 20), 0},
        {"reference to an empty slot",
         header + "1" + field(1, 3) + "0" + field(test_object_class, 2) + field(5, 32) + float_bits(0) + "1" +
             field(6, 10) + field(0, 32) + "0",
         0},
        {"refused replicant",
         header + "1" + field(1, 3) + "0" + field(refusing_object_class, 2) + field(5, 32) + "0", 0},
        {"record after a good one cut short", header + creation_of_test_object(2, 8) + "1" + field(3, 3), 1},
        {"update mask cut short", header + creation_of_test_object(2, 8) + "1" + field(2, 3) + "0" + "01", 1},
    };
    for(const malformed_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        target.connection = new(__FILE__, __LINE__) test_connection(true);
        target.connection->set_interface(&target_owner);
        connect(*target.connection, *source.connection);
        target.connection->set_type_database(&db);
        target.connection->set_replicant_to(true);
        const int before = target_owner.disconnects;
        receive_block(c.block);
        EXPECT_EQ(target_owner.disconnects, before + 1);
        EXPECT_EQ(replicant_count(), c.replicants_left);
    }
}

// A well-formed block with two records reads cleanly, so the table above
// fails for the reason each row names.
TEST_F(ReplicationLink, HandMadeBlockIsRead)
{
    receive_block(std::string("1") + field(0, 3) + creation_of_test_object(1, 5) + creation_of_test_object(6, 9) + "0");
    EXPECT_EQ(target_owner.disconnects, 0);
    ASSERT_EQ(replicant_count(), 2u);
    EXPECT_EQ(static_cast<test_object*>(target.connection->get_local_replicant(6))->value, 9u);
    receive_block(std::string("1") + field(0, 3) + "1" + field(1, 3) + "1" + "0");
    EXPECT_EQ(replicant_count(), 1u);
    EXPECT_EQ(target_owner.disconnects, 0);
}

// Only a target reads the block: a source ignores whatever a peer put there.
TEST_F(ReplicationLink, SourceNeverReadsTheBlock)
{
    receive(*source.connection, bytes_of(empty_lower_layers + "1" + field(0, 3) + "1" + field(1, 3) + "1" + "0"));
    EXPECT_EQ(manager->disconnects, 0);
}

// Replication calls sent to the wrong side end the connection.
TEST_F(ReplicationLink, ReplicationCallsToTheWrongSideEndTheConnection)
{
    target.connection->call(&replicant_connection::rpc_start_replicating, 1u);
    send(target);
    EXPECT_EQ(manager->disconnects, 1);

    target.connection->call(&replicant_connection::rpc_end_replicating);
    source.connection->set_connection_state(connection_established);
    send(target);
    EXPECT_EQ(manager->disconnects, 2);

    source.connection->call(&replicant_connection::rpc_ready_for_normal_replicants, 1u);
    send(source);
    EXPECT_EQ(target_owner.disconnects, 1);
}

// ---- soak -----------------------------------------------------------------------

// 200 objects change every tick, some leave scope and come back, and each
// direction loses 20% of its packets; another 5% arrive behind a newer packet,
// which the sequenced layer below drops, so they count as lost here. Fates
// are reported up to three packets late. Once the changes stop and the link
// is clean, every replica equals its original.
TEST_F(ReplicationLink, SoakUnderLossAndReorder)
{
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for(uint32_t i = 0; i < 200; i++)
        make_object(i);
    start_replicating();
    std::vector<test_object*> out_of_scope;

    // 20% lost, and 5% overtaken and so dropped below.
    auto fate = [&] { return unit(random) >= 0.25f; };
    for(int tick = 0; tick < 3000; tick++)
    {
        for(test_object* object : objects)
        {
            const uint32_t states = uint32_t(random()) & 0xF;
            if(states & 1)
                object->value = uint32_t(random());
            if(states & 2)
                object->x = unit(random);
            if(states & 4)
                object->partner = objects[random() % objects.size()];
            if(states & 8)
                object->extra = uint32_t(random());
            if(states)
                object->set_dirty_mask_bits(states);
        }
        if(random() % 4 == 0)
        {
            test_object* const leaving = objects[random() % objects.size()];
            if(std::find(out_of_scope.begin(), out_of_scope.end(), leaving) == out_of_scope.end())
            {
                scope.remove(leaving);
                out_of_scope.push_back(leaving);
            }
        }
        if(!out_of_scope.empty() && random() % 4 == 0)
        {
            scope.in_scope.push_back(out_of_scope.back());
            out_of_scope.pop_back();
        }
        send(source, fate());
        send(target, fate());
        for(side* s : {&source, &target})
            while(s->unreported.size() > random() % 4)
                report_oldest(*s);
        ASSERT_EQ(target_owner.disconnects, 0);
        ASSERT_EQ(manager->disconnects, 0);
    }

    // Every object back in scope. A replica whose partner left scope lost its
    // reference with the partner's replica, and references are only sent
    // again when they change: send them all once more.
    for(test_object* object : out_of_scope)
        scope.in_scope.push_back(object);
    for(test_object* object : objects)
        object->set_dirty_state(2);
    settle();
    EXPECT_EQ(replicant_count(), objects.size());
    for(net_object* in_scope : scope.in_scope)
    {
        test_object* const original = static_cast<test_object*>(in_scope);
        test_object* const replica = replica_of(original);
        ASSERT_NE(replica, nullptr);
        EXPECT_EQ(replica->value, original->value);
        EXPECT_EQ(replica->x, original->x);
        EXPECT_EQ(replica->extra, original->extra);
        test_object* const partner = original->partner.get_pointer();
        const bool partner_replicated = partner && source.connection->find_replicant_info(partner);
        EXPECT_EQ(replica->partner.get_pointer(), partner_replicated ? replica_of(partner) : nullptr);
    }
}

} // namespace
