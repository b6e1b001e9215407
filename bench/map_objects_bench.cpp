// Turrets at work: 8 turrets on the walls of a 2000-unit arena, each with the
// 32 ships that roam it in its search area, picking, leading and shooting at
// the nearest one it can hit. Nobody is hurt, so the shooting goes on. One
// iteration is the 8 turrets' targeting for one 10 ms tick; a second
// benchmark is the whole server tick with the ships and shots moving too.
#include "bench/bench_support.h"
#include "core/memory_functions.h"
#include "game/projectile.h"
#include "game/ship.h"
#include "sim_objects/barrier.h"
#include "sim_objects/turret.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace orvane;

constexpr uint32_t ship_count = 32;
constexpr uint32_t tick_ms = 10;

struct Crossfire : bench::PracticeServer
{
    Crossfire()
    {
        addWalls();
        addTurrets();
        for(uint32_t i = 0; i < ship_count; i++)
        {
            const vec2 place(-700 + 200.0f * float(i % 8), -600 + 400.0f * float(i / 8));
            Ship* const ship = new(__FILE__, __LINE__) Ship(indexed_string(), 1, 0, place, 1);
            ship->addToGame(server);
            ships.push_back(ship);
        }
    }

    void addWalls()
    {
        const vec2 corners[] = {vec2(-1000, -1000), vec2(1000, -1000), vec2(1000, 1000), vec2(-1000, 1000)};
        for(uint32_t i = 0; i < 4; i++)
            (new(__FILE__, __LINE__) Barrier(corners[i], corners[(i + 1) % 4], 20))->addToGame(server);
    }

    // Two on each wall, 40 units out from it, in grid units of 256.
    void addTurrets()
    {
        const char* const places[][2] = {{"-3.75", "-1.5"}, {"-3.75", "1.5"}, {"3.75", "-1.5"}, {"3.75", "1.5"},
                                         {"-1.5", "-3.75"}, {"1.5", "-3.75"}, {"-1.5", "3.75"}, {"1.5", "3.75"}};
        for(const auto& place : places)
        {
            Turret* const turret = new(__FILE__, __LINE__) Turret();
            turret->addToGame(server);
            const char* words[] = {"0", place[0], place[1]};
            turret->processArguments(3, words);
            turrets.push_back(turret);
        }
    }

    // The ships circle, so that the turrets keep turning and leading.
    void steerShips()
    {
        for(uint32_t i = 0; i < ships.size(); i++)
        {
            const float phase = float(frame) * 0.02f + float(i);
            const Move move = bench::circlingMove(phase);
            ships[i]->setCurrentMove(move);
        }
        frame++;
    }

    void targetingTick()
    {
        for(Turret* turret : turrets)
        {
            Move move;
            move.time = tick_ms;
            turret->setCurrentMove(move);
            turret->idle(ServerIdleMainLoop);
        }
    }

    void clearShots()
    {
        for(GameObject* object : server->getGameObjectList())
            if(dynamic_cast<Projectile*>(object))
                object->deleteObject(0);
        server->processDeleteList(tick_ms);
    }

    std::vector<Turret*> turrets;
    std::vector<Ship*> ships;
    uint32_t frame = 0;
};

void BM_TargetingOf8TurretsAmong32Ships(benchmark::State& state)
{
    Crossfire fight;
    uint32_t ticks = 0;
    for(auto _ : state)
    {
        fight.targetingTick();
        // The shots never fly here; they are cleared away once per reload.
        if(++ticks % 15 == 0)
        {
            state.PauseTiming();
            fight.clearShots();
            state.ResumeTiming();
        }
    }
    state.counters["turrets"] = double(fight.turrets.size());
}
BENCHMARK(BM_TargetingOf8TurretsAmong32Ships)->Unit(benchmark::kMicrosecond);

void BM_ServerTickWith8TurretsAnd32Ships(benchmark::State& state)
{
    Crossfire fight;
    for(int i = 0; i < 100; i++)
    {
        fight.steerShips();
        fight.server->idle(tick_ms);
    }
    for(auto _ : state)
    {
        fight.steerShips();
        fight.server->idle(tick_ms);
    }
    state.counters["objects"] = double(fight.server->getGameObjectList().size());
}
BENCHMARK(BM_ServerTickWith8TurretsAnd32Ships)->Unit(benchmark::kMicrosecond);

} // namespace
