// One server tick of a fight: 32 ships firing Phasers while turning and
// thrusting, with the live projectiles kept at 500 by Bouncer shots that
// fly inside a walled arena. One iteration is one 32 ms tick: every ship's
// move replayed as a client's would be, then the server game's tick (objects,
// delete list, socket and sends).
#include "bench/bench_support.h"
#include "core/memory_functions.h"
#include "game/projectile.h"
#include "game/ship.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using namespace orvane;

constexpr float arena = 4000;
constexpr uint32_t ship_count = 32;
constexpr uint32_t live_projectiles = 500;
constexpr uint32_t tick_ms = 32;

struct Fight : bench::PracticeServer
{
    Fight()
    {
        bench::addArenaWalls(server, arena);
        for(uint32_t i = 0; i < ship_count; i++)
        {
            const vec2 place(-1500 + 500.0f * (i % 8), -1500 + 800.0f * (i / 8));
            Ship* const ship = new(__FILE__, __LINE__) Ship(indexed_string(), int32_t(i % 2), 0, place, 1);
            ship->addToGame(server);
            ships.push_back(ship);
        }
    }

    uint32_t liveProjectiles() const
    {
        uint32_t count = 0;
        for(GameObject* object : server->getGameObjectList())
            if(Projectile* const shot = dynamic_cast<Projectile*>(object))
                count += shot->isAlive() && !shot->hasCollided();
        return count;
    }

    // Bouncers from the arena's middle rows, in every direction.
    void topUpProjectiles()
    {
        for(uint32_t live = liveProjectiles(); live < live_projectiles; live++)
        {
            const float angle = float(serial++) * 2.39996f;
            const vec2 direction(std::cos(angle), std::sin(angle));
            Projectile* const shot = new(__FILE__, __LINE__)
                Projectile(ProjectileBounce, vec2(0, -200.0f + float(serial % 5) * 100), direction * 540, 1500);
            shot->addToGame(server);
        }
    }

    void tick()
    {
        for(uint32_t i = 0; i < ships.size(); i++)
        {
            const float phase = float(frame) * 0.05f + float(i);
            Move move = bench::circlingMove(phase);
            move.angle = phase * 1.7f;
            move.fire = true;
            move.time = tick_ms;
            bench::replayAsClientMove(ships[i], move);
        }
        server->idle(tick_ms);
        frame++;
    }

    std::vector<Ship*> ships;
    uint32_t serial = 0;
    uint32_t frame = 0;
};

void BM_ServerTickOf32FiringShips(benchmark::State& state)
{
    Fight fight;
    for(int i = 0; i < 100; i++)
    {
        fight.topUpProjectiles();
        fight.tick();
    }
    for(auto _ : state)
    {
        state.PauseTiming();
        fight.topUpProjectiles();
        state.ResumeTiming();
        fight.tick();
    }
    state.counters["objects"] = double(fight.server->getGameObjectList().size());
    state.counters["live_projectiles"] = double(fight.liveProjectiles());
}
BENCHMARK(BM_ServerTickOf32FiringShips)->Unit(benchmark::kMicrosecond);

} // namespace
