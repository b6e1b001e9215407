// One server tick with 32 ships crowded into one spawn area: every ship
// starts within 30 units of the spawn point, drifting out at the spawn's
// 10 units/s, half of them thrusting in circles, inside a walled arena. One
// iteration is one 10 ms tick: the moving ships' moves replayed as a client's
// would be, then the server game's tick. Every 50 ticks the crowd is put back
// on the spawn point (untimed), so the figures are those of crowded ticks.
// Reported: time per tick, and pushes per tick (mean and most).
#include "bench/bench_support.h"
#include "game/move_object.h"
#include "game/ship.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace orvane;

constexpr uint32_t ship_count = 32;
constexpr uint32_t tick_ms = 10;
constexpr uint32_t ticks_per_crowd = 50;
constexpr float spawn_area = 30;
constexpr float spawn_drift = 10;

struct Crowd : bench::PracticeServer
{
    Crowd()
    {
        bench::addArenaWalls(server, 1600);
        for(uint32_t i = 0; i < ship_count; i++)
        {
            Ship* const ship = new(__FILE__, __LINE__) Ship(indexed_string(), 0, 0, vec2(), 1);
            ship->addToGame(server);
            ships.push_back(ship);
        }
        gather();
    }

    // Every ship back within the spawn area, drifting away from its middle.
    void gather()
    {
        for(uint32_t i = 0; i < ships.size(); i++)
        {
            const float angle = float(i) * 2.39996f;
            const vec2 out(std::cos(angle), std::sin(angle));
            ships[i]->setActualPos(out * (spawn_area * float(i % 4 + 1) / 4), false);
            ships[i]->setVelocity(out * spawn_drift);
            ships[i]->updateExtent();
        }
    }

    void tick()
    {
        for(uint32_t i = 0; i < ships.size(); i += 2)
        {
            const float phase = float(frame) * 0.05f + float(i);
            Move move = bench::circlingMove(phase);
            move.angle = 0;
            move.time = tick_ms;
            bench::replayAsClientMove(ships[i], move);
        }
        server->idle(tick_ms);
        frame++;
    }

    std::vector<Ship*> ships;
    uint32_t frame = 0;
};

void BM_ServerTickOf32CrowdedShips(benchmark::State& state)
{
    Crowd crowd;
    uint64_t pushes = 0;
    uint64_t most = 0;
    uint64_t ticks = 0;
    for(auto _ : state)
    {
        if(crowd.frame % ticks_per_crowd == 0)
        {
            state.PauseTiming();
            crowd.gather();
            state.ResumeTiming();
        }
        const uint64_t before = MoveObject::getPushCount();
        crowd.tick();
        const uint64_t made = MoveObject::getPushCount() - before;
        pushes += made;
        most = std::max(most, made);
        ticks++;
    }
    state.counters["pushes_per_tick"] = ticks ? double(pushes) / double(ticks) : 0;
    state.counters["most_pushes_in_a_tick"] = double(most);
}
BENCHMARK(BM_ServerTickOf32CrowdedShips)->Unit(benchmark::kMicrosecond);

} // namespace
