// The bot pilot's think on a generated open arena (rocks, teleporters, speed
// pads, a turret and a force-field projector) with 12 bots of one team and 4
// enemy ships that fly in circles. Nobody can be hurt, so the fight goes on
// for as long as the benchmark runs. Each iteration is one server tick: the
// 12 thinks are timed one by one, then the server's own tick (untimed, and
// thinking once more) moves the world on.
//
// BM_Think: each bot's task steers straight for a fixed point (no route
// search). BM_ThinkWithRouteSearch: the goal moves every think, so each think
// plans a route through the navigation graph. Counters are per think;
// tick_p99_us is the whole server tick with its 12 bots.
//
// For instruction counts per think (they repeat where times do not):
//   valgrind --tool=callgrind --toggle-collect='orvane::AIShip::aiThink()'
//       build/bench/bench_ai_pilot_bench --benchmark_filter='BM_Think$'
// then instructions per think = the collected total / the thinks made.
#include "ai/ai_profile.h"
#include "ai/ai_ship.h"
#include "ai/ai_system.h"
#include "ai/ai_task.h"
#include "bench/ai_bench_world.h"
#include "tests/ai/generated_levels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{

using namespace orvane;
using Clock = std::chrono::steady_clock;

constexpr uint32_t bot_count = 12;
constexpr uint32_t enemy_count = 4;
constexpr uint32_t tick_ms = 10;

// 4 x 4 open cells of 512 units.
std::string arenaLevel()
{
    nav_test::LevelPlan plan;
    plan.seed = 7;
    plan.columns = 4;
    plan.rows = 4;
    plan.maze = false;
    plan.closedRoom = false;
    plan.rocks = 2;
    return nav_test::generatedLevel(plan);
}

class UnhurtBot : public AIShip
{
public:
    using AIShip::AIShip;
    void damageObject(DamageInfo*) override {}
};

class UnhurtShip : public Ship
{
public:
    using Ship::Ship;
    void damageObject(DamageInfo*) override {}
};

// Steers straight for a fixed point, searching no route; with roam, for
// the other of two points every think along a route, so every think plans
// one.
class SteerTask : public AITask
{
public:
    SteerTask(const vec2& goal, const vec2& other, bool roam)
        : AITask(AIAttackShipTaskBit, 10), mGoal(goal), mOther(other), mRoam(roam)
    {
    }
    void calculatePriority() override {}
    bool process(vec2& goal) override
    {
        if(!mRoam)
        {
            goal = mGoal;
            return true;
        }
        std::swap(mGoal, mOther);
        setGoalPosition(mGoal, false);
        return AITask::process(goal);
    }
    const char* getTaskString() override { return "SteerTask"; }

private:
    vec2 mGoal;
    vec2 mOther;
    bool mRoam;
};

// The arena with the bot system switched on, the bots and the enemies.
struct PilotWorld : bench::NavWorld
{
    explicit PilotWorld(bool roam) : NavWorld(arenaLevel())
    {
        gameServices().bots = &bots;
        gameServices().settings.botsEnabled = true;
        bots.initialize(server);

        const Rect extents = server->computeWorldObjectExtents();
        const vec2 size = extents.max - extents.min;
        const auto at = [&](float fx, float fy) { return extents.min + vec2(size.x * fx, size.y * fy); };
        profiles.resize(bot_count);
        for(uint32_t i = 0; i < bot_count; i++)
        {
            profiles[i].loadData(AIProfileManager::getProfileData(i * 5));
            profiles[i].mReactionTime = 100;
            const float fx = 0.2f + 0.6f * float(i % 4) / 3.0f, fy = 0.25f + 0.5f * float(i / 4) / 2.0f;
            AIShip* const bot = new(__FILE__, __LINE__) UnhurtBot(&profiles[i], 0, 0, at(fx, fy));
            bot->setIsAIShip();
            bot->addToGame(server);
            bot->addTask(new SteerTask(at(1.0f - fx, 1.0f - fy), at(fx, 1.0f - fy), roam));
            pilots.push_back(bot);
        }
        for(uint32_t i = 0; i < enemy_count; i++)
        {
            const vec2 place = at(0.3f + 0.4f * float(i % 2), 0.3f + 0.4f * float(i / 2));
            Ship* const enemy = new(__FILE__, __LINE__) UnhurtShip(indexed_string(), 1, 0, place);
            enemy->addToGame(server);
            enemies.push_back(enemy);
        }
        // Past every spawn pause.
        for(uint32_t i = 0; i < 100; i++)
            tick();
    }
    ~PilotWorld()
    {
        // The ships leave the bot system before it goes.
        delete server;
        server = nullptr;
        graph.getHintPaths().clear();
        bots.clear();
    }

    // The enemies fly in circles; the server ticks once.
    void tick()
    {
        const float phase = float(server->getCurrentTime()) * 0.002f;
        for(uint32_t i = 0; i < enemies.size(); i++)
        {
            Move move;
            const float a = phase + float(i);
            move.right = std::max(0.0f, std::cos(a));
            move.left = std::max(0.0f, -std::cos(a));
            move.down = std::max(0.0f, std::sin(a));
            move.up = std::max(0.0f, -std::sin(a));
            enemies[i]->setCurrentMove(move);
        }
        server->idle(tick_ms);
    }

    AISystem bots;
    std::vector<AIProfile> profiles;
    std::vector<AIShip*> pilots;
    std::vector<Ship*> enemies;
};

double percentile(std::vector<double> values, double p)
{
    if(values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void runThinks(benchmark::State& state, bool roam)
{
    PilotWorld world(roam);
    std::vector<double> thinks;
    std::vector<double> ticks;
    uint32_t fired = 0;
    for(auto _ : state)
    {
        for(AIShip* pilot : world.pilots)
        {
            const Clock::time_point start = Clock::now();
            pilot->aiThink();
            thinks.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            fired += pilot->getCurrentMove().fire;
        }
        const Clock::time_point start = Clock::now();
        world.tick();
        ticks.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    double total = 0;
    for(double t : thinks)
        total += t;
    state.counters["think_mean_us"] = thinks.empty() ? 0 : total / double(thinks.size());
    state.counters["think_p99_us"] = percentile(thinks, 0.99);
    state.counters["tick_p99_us"] = percentile(ticks, 0.99);
    state.counters["fire_share"] = thinks.empty() ? 0 : double(fired) / double(thinks.size());
}

void BM_Think(benchmark::State& state)
{
    runThinks(state, false);
}
BENCHMARK(BM_Think)->Iterations(2000);

void BM_ThinkWithRouteSearch(benchmark::State& state)
{
    runThinks(state, true);
}
BENCHMARK(BM_ThinkWithRouteSearch)->Iterations(500);

} // namespace
