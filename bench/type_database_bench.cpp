// Writing and reading one replicated object's fields through the type
// database, as the replication layer does for every object in a packet: a
// class chain of two descriptors, twelve fields of mixed codecs (two of them
// compound points), every state dirty. Items are objects, so the per-item time
// is the cost per object update; the stream is reset each iteration and
// nothing is allocated inside the loop.
#include "core/bit_stream.h"
#include "core/context.h"
#include "core/type_database.h"
#include "core/vector_math.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
using orvane::bit_stream;
using orvane::get_global_type_record;
using orvane::type_database;
using orvane::vec2;

struct bench_object
{
    virtual ~bench_object() = default;
    uint32_t dirty_mask = 0;
};

struct bench_item : bench_object
{
    vec2 position{120.5f, -33.25f};
    vec2 velocity{4.0f, 9.5f};
    float angle = 1.25f;
    int_ranged<-1, 15> team{3};
};

struct bench_ship : bench_item
{
    float energy = 77.0f;
    unsigned score = 1450;
    unsigned kills = 12;
    bool shielded = true;
    bool boosting = false;
    enumeration<4u> mode{2u};
    unit_float<6u> health{0.75f};
    unit_float<6u> armor{0.5f};
};

template <typename C, typename T>
T* member_at_zero(T C::*member)
{
    const C probe{};
    const char* const field = reinterpret_cast<const char*>(&(probe.*member));
    return reinterpret_cast<T*>(uintptr_t(field - reinterpret_cast<const char*>(&probe)));
}

// The engine context and the registered classes, built once; the trace goes
// to standard output before the first figure.
struct bench_world
{
    orvane::context engine_context;
    type_database db{&engine_context};
    type_database::type_rep* ship;

    bench_world()
    {
        db.begin_class("Point", get_global_type_record<vec2>(), get_global_type_record<empty_type>(), false);
        db.add_public_slot("x", member_at_zero(&vec2::x), 0);
        db.add_public_slot("y", member_at_zero(&vec2::y), 0);
        db.end_class();

        db.begin_class("Item", get_global_type_record<bench_item>(), get_global_type_record<bench_object>(), true);
        db.add_compound_slot("position", member_at_zero(&bench_item::position), 0);
        db.add_compound_slot("velocity", member_at_zero(&bench_item::velocity), 0);
        db.add_public_slot("angle", member_at_zero(&bench_item::angle), 0);
        db.add_public_slot("team", member_at_zero(&bench_item::team), 1);
        db.end_class();

        db.begin_class("Ship", get_global_type_record<bench_ship>(), get_global_type_record<bench_item>(), true);
        db.add_public_slot("energy", member_at_zero(&bench_ship::energy), 2);
        db.add_public_slot("score", member_at_zero(&bench_ship::score), 3);
        db.add_public_slot("kills", member_at_zero(&bench_ship::kills), 3);
        db.add_public_slot("shielded", member_at_zero(&bench_ship::shielded), 4);
        db.add_public_slot("boosting", member_at_zero(&bench_ship::boosting), 4);
        db.add_public_slot("mode", member_at_zero(&bench_ship::mode), 4);
        db.add_public_slot("health", member_at_zero(&bench_ship::health), 5);
        db.add_public_slot("armor", member_at_zero(&bench_ship::armor), 5);
        db.end_class();
        ship = db.find_type("Ship");
        fflush(stdout);
    }
};

bench_world& world()
{
    static bench_world instance;
    return instance;
}

constexpr uint32_t all_states = 0xFFFFFFFF;

void BM_type_database_write_object(benchmark::State& state)
{
    const type_database::type_rep* ship = world().ship;
    const bench_ship object;
    uint8_t buffer[64];
    bit_stream stream(buffer, sizeof buffer);
    for(auto _ : state)
    {
        stream.set_bit_position(0);
        benchmark::DoNotOptimize(ship->write_object_fields(stream, &object, all_states));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bits"] = double(stream.get_bit_position());
}

void BM_type_database_read_object(benchmark::State& state)
{
    const type_database::type_rep* ship = world().ship;
    const bench_ship source;
    uint8_t buffer[64];
    bit_stream out(buffer, sizeof buffer);
    ship->write_object_fields(out, &source, all_states);
    const uint32_t bits = out.get_bit_position();

    bench_ship object;
    bit_stream stream(buffer, sizeof buffer);
    stream.set_stream_bit_size(bits);
    for(auto _ : state)
    {
        stream.set_bit_position(0);
        benchmark::DoNotOptimize(ship->read_object_fields(stream, &object, all_states));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    if(stream.get_bit_position() != bits)
        state.SkipWithError("the read did not consume the written update");
}

BENCHMARK(BM_type_database_write_object);
BENCHMARK(BM_type_database_read_object);

} // namespace
