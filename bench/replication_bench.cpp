// Server-side cost of replication: each tick 20 of 200 objects change, the
// manager spreads their dirty states, and each of 32 source connections (all
// with the 200 objects in scope) runs its scope query, writes one packet and
// has it acknowledged. No socket and no target: the packets are only counted.
#include "core/context.h"
#include "core/type_database.h"
#include "replicator/net_interface.h"
#include "replicator/replicant_connection.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace orvane;

namespace
{

// Each iteration sends 32 packets, one per connection. At 20 changes a tick, each of the 200
// objects changes once every 10 iterations.
constexpr uint32_t connection_count = 32;
constexpr uint32_t object_count = 200;
constexpr uint32_t changes_per_tick = 20;

// States: 0 value, 1 position, 2 extra.
class bench_object : public net_object
{
public:
    type_record* get_type_record() const override { return get_global_type_record(this); }
    unsigned int value = 0;
    float x = 0;
    float y = 0;
    unsigned int extra = 0;
};

class bench_scope : public net_object
{
public:
    // Every object is put in scope on every query, so each connection replicates all 200.
    void perform_scope_query(replicant_connection* connection) override
    {
        for(bench_object* object : objects)
            connection->object_in_scope(object);
    }
    std::vector<bench_object*> objects;
};

// Counts what the connections send.
class bench_manager : public net_interface
{
public:
    // One manager serves all connections, so bytes and packets are totals. The sequence is the
    // running packet count, so sequences rise by one per send across all connections, and every
    // send reports success.
    bool send_to_connection(uint32_t, const uint8_t*, uint32_t size, uint32_t* sequence) override
    {
        bytes += size;
        *sequence = uint32_t(++packets);
        return true;
    }
    uint64_t bytes = 0;
    uint64_t packets = 0;
};

// Measures the member's byte offset in a default-constructed probe and returns it as a T pointer,
// the address the member would have in an object at address zero. If value sat 8 bytes in, the
// result would be (unsigned*)8. C must be default-constructible.
template <typename C, typename T>
T* member_at_zero(T C::*member)
{
    const C probe{};
    const char* const member_address = reinterpret_cast<const char*>(&(probe.*member));
    return reinterpret_cast<T*>(uintptr_t(member_address - reinterpret_cast<const char*>(&probe)));
}

void register_bench_object(type_database& db)
{
    db.begin_class("bench_object", get_global_type_record<bench_object>(), get_global_type_record<empty_type>(),
                   true);
    // The last argument is the state: value in 0, x and y in 1, extra in 2.
    db.add_public_slot("value", member_at_zero(&bench_object::value), 0);
    db.add_public_slot("x", member_at_zero(&bench_object::x), 1);
    db.add_public_slot("y", member_at_zero(&bench_object::y), 1);
    db.add_public_slot("extra", member_at_zero(&bench_object::extra), 2);
    db.end_class();
}

// One packet on every connection, each acknowledged at once.
void send_pass(std::vector<ref_ptr<replicant_connection>>& connections, orvane::time now)
{
    for(ref_ptr<replicant_connection>& connection : connections)
    {
        // The notify follows each send, so it answers the packet just written.
        connection->check_packet_send(true, now);
        connection->on_packet_notify(0, true);
    }
}

void BM_replication_send_pass(benchmark::State& state)
{
    context engine_context;
    type_database db(&engine_context);
    register_bench_object(db);
    ref_ptr<bench_manager> manager = new(__FILE__, __LINE__) bench_manager();
    bench_scope scope;
    std::vector<bench_object*> objects;
    for(uint32_t i = 0; i < object_count; i++)
    {
        objects.push_back(new(__FILE__, __LINE__) bench_object());
        scope.objects.push_back(objects.back());
    }
    std::vector<ref_ptr<replicant_connection>> connections;
    for(uint32_t i = 0; i < connection_count; i++)
    {
        replicant_connection* const connection = new(__FILE__, __LINE__) replicant_connection();
        connections.push_back(connection);
        connection->set_interface(manager);
        connection->set_type_database(&db);
        connection->set_replicant_from(true);
        connection->set_scope_object(&scope);
        connection->activate_replicating();
        // The connection is handed its own replicating sequence, since there is no peer to send
        // one.
        connection->rpc_ready_for_normal_replicants(connection->get_replicating_sequence());
    }
    // The time never advances during the run.
    const orvane::time now(1000);
    // Every object created on every peer before the measurement.
    for(int pass = 0; pass < 100 && connections[0]->get_pending_replicant_count() != 0; pass++)
        send_pass(connections, now);

    // The counters are cleared after the warm-up passes, so only measured packets count.
    uint32_t next_change = 0;
    manager->bytes = 0;
    manager->packets = 0;
    for(auto _ : state)
    {
        for(uint32_t i = 0; i < changes_per_tick; i++)
        {
            // next_change runs modulo 200: ticks 0 to 9 change objects 0 to 199, then the cycle
            // repeats.
            bench_object* const object = objects[next_change++ % object_count];
            object->value++;
            object->x += 1.0f;
            // Mask 0x3 marks states 0 and 1 (value and position); extra, in state 2, is never
            // dirtied here.
            object->set_dirty_mask_bits(0x3);
        }
        // Collapsing comes before send_pass so this tick's changes go into this tick's packets.
        manager->collapse_dirty_list();
        send_pass(connections, now);
    }
    const double packets = double(manager->packets);
    // kIsRate divides by elapsed seconds, and kInvert flips the result, giving seconds per million
    // packets, that is microseconds per packet: 320 packets in 0.001 s gives 3.125.
    state.counters["us_per_connection_packet"] =
        benchmark::Counter(packets * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // With no packets the figure is 0 rather than a division by zero.
    state.counters["bytes_per_packet"] = packets > 0 ? double(manager->bytes) / packets : 0;

    // Connections are released first, while the objects they track still exist.
    connections.clear();
    for(bench_object* object : objects)
        delete object;
}
BENCHMARK(BM_replication_send_pass)->Unit(benchmark::kMicrosecond);

} // namespace
