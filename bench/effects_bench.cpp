// The client's effects and art: one tick of the effects with both pools full
// (7192 sparks, 7492 trails; target 1 ms), a grenade's ripple together with a
// ship's explosion among walls (target 2 ms), a shot's explosion, whose
// sparks each plan a wall bounce, and loading the global art (target 50 ms
// for the models) with GL going to the counting recorder.
#include "bench/bench_support.h"
#include "bench/in_repository.h"
#include "client/fx_manager.h"
#include "core/random_generator.h"
#include "game/game_services.h"
#include "lumarc/global_resources.h"
#include "sim_objects/barrier.h"
#include "tests/lumarc/gl_recorder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace orvane;

namespace
{

const Color colours[4] = {Color(1, 1, 0), Color(1, 0.5f, 0), Color(1, 0, 0), Color(1, 1, 1)};

// The effects of a client whose game holds a ring of 24 walls 300 units
// round the origin, where the explosions happen.
struct EffectsWorld
{
    EffectsWorld()
    {
        GameServices& services = gameServices();
        services.random = &random;
        services.clientGame = practice.server;
        for(int i = 0; i < 24; i++)
        {
            const float a = float(i) * 2 * float_pi / 24;
            const float b = float(i + 1) * 2 * float_pi / 24;
            Barrier* const wall = new(__FILE__, __LINE__)
                Barrier(vec2(std::cos(a), std::sin(a)) * 300, vec2(std::cos(b), std::sin(b)) * 300, 20);
            wall->addToGame(practice.server);
        }
    }
    ~EffectsWorld() { gameServices() = GameServices(); }

    bench::PracticeServer practice;
    random_generator random;
    std::unique_ptr<FXManager> fx = std::make_unique<FXManager>();
};

void BM_tick_full_pools(benchmark::State& state)
{
    EffectsWorld world;
    SparkTweaks tweaks;
    tweaks.collides = false;
    tweaks.trailLength = 17;
    for(uint32_t i = 0; i < FXManager::max_sparks; i++)
    {
        const vec2 direction(std::cos(float(i)), std::sin(float(i)));
        world.fx->emitSpark(vec2(), direction * 200, 200, colours[i % 4], tweaks, 1e6f, nullptr);
    }
    while(world.fx->getNewTrail(ColorI(255, 255, 255, 255), 1e6f, 17, vec2(1, 0)))
        ;
    for(auto _ : state)
        world.fx->tick(0.01f);
    state.counters["sparks"] = world.fx->getSparkCount();
    state.counters["trails"] = world.fx->getActiveTrailCount();
}
BENCHMARK(BM_tick_full_pools)->Unit(benchmark::kMicrosecond);

// What a grenade burst and a ship's explosion emit (Ship::emitShipExplosion),
// the pools emptied between rounds.
void BM_ripple_and_ship_explosion(benchmark::State& state)
{
    EffectsWorld world;
    Color shipColours[12] = {colours[0], colours[1], colours[2], colours[3], colours[0], colours[1],
                             colours[2], colours[3], colours[0], colours[1], colours[2], colours[3]};
    vec2 outline[14];
    for(int i = 0; i < 14; i++)
        outline[i] = vec2(std::cos(float(i)), std::sin(float(i))) * 15;
    for(auto _ : state)
    {
        world.fx->emitRippleExplosion(vec2(), 1, colours, 4, false);
        world.fx->emitImplosion(vec2(), 1.25f, shipColours, 12);
        world.fx->emitBurstImplosion(vec2(), vec2(0.7f, 0.2f), colours[3], colours[0]);
        world.fx->emitBurstImplosion(vec2(), vec2(1, 1), colours[0], colours[3]);
        world.fx->createDebris(colours[0], outline, 14, 4.3f, 80, false, vec2());
        state.PauseTiming();
        world.fx->tick(100);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ripple_and_ship_explosion)->Unit(benchmark::kMicrosecond);

// A shot's explosion of size 1: 100 sparks, each planning its bounce off the
// ring of walls with one line-of-sight query.
void BM_shot_explosion_among_walls(benchmark::State& state)
{
    EffectsWorld world;
    for(auto _ : state)
    {
        world.fx->emitExplosion(vec2(), 1, colours, 4);
        state.PauseTiming();
        world.fx->tick(100);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_shot_explosion_among_walls)->Unit(benchmark::kMicrosecond);

void BM_load_global_art(benchmark::State& state)
{
    bench::in_repository here;
    test::gl_recorder gl(false);
    for(auto _ : state)
    {
        GlobalResources art;
        if(!art.init())
            abort();
    }
}
BENCHMARK(BM_load_global_art)->Unit(benchmark::kMillisecond);

} // namespace
