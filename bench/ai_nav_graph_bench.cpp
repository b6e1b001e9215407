// The bots' navigation graph on a generated open arena of about 10,000 nodes
// (rocks, teleporters, speed pads and a walled-in room): the build, with the
// heap it takes; route searches between reachable nodes, timed one by one for
// their median and 99th percentile with the nodes expanded; and the worst
// case, a goal in the walled-in room, which no search reaches before its
// 5,001 expansions run out. Counters are per search or per 10,000 nodes.
// BM_BuildLevelGraph/<level>: the build on the wall-heavy level (0) and on
// every shipped level, in milliseconds per build.
#include "ai/ai_classes.h"
#include "ai/ai_nav_graph.h"
#include "ai/ai_services.h"
#include "core/context.h"
#include "core/memory_functions.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/net_class_registry.h"
#include "game/server_game.h"
#include "modes/mode_classes.h"
#include "bench/ai_bench_world.h"
#include "tests/ai/generated_levels.h"
#include "tests/ai/nav_fixtures.h"
#include "tests/ai/wall_heavy_level.h"
#include "tests/support/shipped_levels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace orvane;
using bench::NavWorld;
using nav_test::reachableFrom;

// 10 x 10 cells of 2 grid units: 5120 units square, about 11,000 flood
// points less the rocks'.
std::string arenaLevel()
{
    nav_test::LevelPlan plan;
    plan.seed = 5;
    plan.columns = 10;
    plan.rows = 10;
    plan.maze = false;
    plan.rocks = 30;
    plan.teleporterPairs = 4;
    plan.speedPads = 6;
    return nav_test::generatedLevel(plan);
}

uint64_t liveHeapBytes()
{
    uint64_t bytes = 0;
    mem_header* const sentinel = get_alloc_list();
    for(mem_header* block = sentinel->next; block != sentinel; block = block->next)
        bytes += block->size;
    return bytes;
}

void BM_BuildGraph(benchmark::State& state)
{
    NavWorld world(arenaLevel());
    uint64_t bytes = 0;
    double milliseconds = 0;
    for(auto _ : state)
    {
        world.graph.destroy();
        const uint64_t before = liveHeapBytes();
        const auto start = std::chrono::steady_clock::now();
        world.graph.generateNavGraph();
        milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        bytes = liveHeapBytes() - before;
    }
    const double per10k = 10000.0 / double(world.graph.getNodeCount());
    state.counters["nodes"] = double(world.graph.getNodeCount());
    state.counters["ms_per_10k_nodes"] = milliseconds / double(state.iterations()) * per10k;
    state.counters["MiB_per_10k_nodes"] = double(bytes) * per10k / (1024.0 * 1024.0);
}
BENCHMARK(BM_BuildGraph)->Unit(benchmark::kMillisecond)->Iterations(3);

// The wall-heavy level, then the shipped levels by name.
const std::vector<std::string>& graphLevels()
{
    static const std::vector<std::string> names = {
        "wall_heavy", "bustin1.txt",   "ctf1.txt",      "ctf2.txt",      "ctf3.txt",      "ctf4.txt",
        "football1.txt", "football2.txt", "football3.txt", "football4.txt", "football5.txt", "hunters1.txt",
        "hunters2.txt",  "rabbit1.txt",   "retrieve1.txt", "retrieve2.txt", "retrieve3.txt", "soccer1.txt",
        "zm1.txt",
    };
    return names;
}

void BM_BuildLevelGraph(benchmark::State& state)
{
    const std::string& name = graphLevels()[size_t(state.range(0))];
    state.SetLabel(name);
    const std::string text = state.range(0) == 0 ? nav_test::wallHeavyLevel() : test::shipped_level_copy(name, "10");
    if(text.empty())
    {
        state.SkipWithError("the level cannot be read");
        return;
    }
    NavWorld world(text);
    for(auto _ : state)
    {
        world.graph.destroy();
        world.graph.generateNavGraph();
    }
    state.counters["nodes"] = double(world.graph.getNodeCount());
}
BENCHMARK(BM_BuildLevelGraph)->DenseRange(0, 18)->Unit(benchmark::kMillisecond)->MinTime(0.5);

struct Timings
{
    std::vector<double> microseconds;
    std::vector<uint32_t> expansions;
};

void report(benchmark::State& state, Timings& timings)
{
    std::sort(timings.microseconds.begin(), timings.microseconds.end());
    std::sort(timings.expansions.begin(), timings.expansions.end());
    const size_t count = timings.microseconds.size();
    state.counters["searches"] = double(count);
    state.counters["median_us"] = timings.microseconds[count / 2];
    state.counters["p99_us"] = timings.microseconds[count * 99 / 100];
    state.counters["max_us"] = timings.microseconds.back();
    state.counters["median_expansions"] = double(timings.expansions[count / 2]);
    state.counters["p99_expansions"] = double(timings.expansions[count * 99 / 100]);
}

// Searches from random nodes to random nodes that they reach (the walled-in
// room and its spawn aside).
void BM_FindPathReachable(benchmark::State& state)
{
    NavWorld world(arenaLevel());
    world.graph.generateNavGraph();
    const array<AIPathNode*>& nodes = world.graph.getNodes();
    std::mt19937 pick(3);
    AIPathNode* const hub = nodes[0];
    const std::set<AIPathNode*> connected = reachableFrom(hub);
    std::vector<AIPathNode*> candidates(connected.begin(), connected.end());
    Timings timings;
    for(auto _ : state)
        for(int search = 0; search < 2000; search++)
        {
            AIPathNode* const from = candidates[pick() % candidates.size()];
            AIPathNode* const to = candidates[pick() % candidates.size()];
            array<AIPathStep> steps;
            const auto start = std::chrono::steady_clock::now();
            const bool found = world.graph.findPath(from->mPos, to->mPos, steps);
            const auto end = std::chrono::steady_clock::now();
            if(!found)
                state.SkipWithError("a reachable goal was not found");
            timings.microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            timings.expansions.push_back(world.graph.getLastExpansions());
        }
    state.counters["nodes"] = double(nodes.size());
    report(state, timings);
}
BENCHMARK(BM_FindPathReachable)->Unit(benchmark::kMillisecond)->Iterations(1);

// Goals in the walled-in room, which the search from outside exhausts its
// expansions looking for.
void BM_FindPathUnreachable(benchmark::State& state)
{
    NavWorld world(arenaLevel());
    world.graph.generateNavGraph();
    const array<AIPathNode*>& nodes = world.graph.getNodes();
    const std::set<AIPathNode*> outside = reachableFrom(nodes[0]);
    std::vector<AIPathNode*> from(outside.begin(), outside.end()), room;
    for(AIPathNode* node : nodes)
        if(!outside.count(node) && !reachableFrom(node).count(nodes[0]))
            room.push_back(node);
    if(room.empty())
    {
        state.SkipWithError("the level has no walled-in room");
        return;
    }
    std::mt19937 pick(4);
    Timings timings;
    for(auto _ : state)
        for(int search = 0; search < 100; search++)
        {
            array<AIPathStep> steps;
            const vec2 start = from[pick() % from.size()]->mPos;
            const vec2 goal = room[pick() % room.size()]->mPos;
            const auto begin = std::chrono::steady_clock::now();
            const bool found = world.graph.findPath(start, goal, steps);
            const auto end = std::chrono::steady_clock::now();
            if(found)
                state.SkipWithError("an unreachable goal was found");
            timings.microseconds.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
            timings.expansions.push_back(world.graph.getLastExpansions());
        }
    report(state, timings);
}
BENCHMARK(BM_FindPathUnreachable)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
