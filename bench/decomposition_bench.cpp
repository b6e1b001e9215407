// The polygon decomposition library's first four steps on
// a level of about 2,000 edges laid out as the barrier code lays one (the void
// rectangle, voids, closed and open walls crossing each other): Steiner
// vertices, loop extraction, nesting trees and areas with holes, once with the
// progress channel off and once with its lines going to a file, as a client
// writing its log would. Counters: points, loops, areas and progress lines.
#include "bench/counting_log_sink.h"
#include "decomposition/polygon-decomposition.h"
#include "decomposition/progress-log.h"
#include "tests/decomposition/polygon_harness.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

void runLevel(benchmark::State& state, bool progress)
{
    const decomposition_test::PolygonSet level = decomposition_test::levelLikeSet(2026, 2000);
    decomposition::setProgressOutput(progress);
    decomposition::setFaultOutput(progress);
    bench::CountingFileSink sink("decomposition bench", progress ? "decomposition_bench.log" : "/dev/null");
    size_t points = 0, loops = 0, areas = 0;
    for(auto _ : state)
    {
        decomposition::Points verts = level.points;
        auto links = decomposition::insertSteinerVerticesForPolygons(verts, level.polygons);
        auto cut = decomposition::decomposePolygonGraph(verts, std::move(links));
        loops = cut.size();
        auto trees = decomposition::buildPolygonTrees(verts, std::move(cut));
        auto result = decomposition::buildPolygonAreaTrees(std::move(trees));
        points = verts.size();
        areas = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    decomposition::setProgressOutput(true);
    decomposition::setFaultOutput(true);
    state.counters["edges"] = double(level.edgeCount());
    state.counters["points"] = double(points);
    state.counters["loops"] = double(loops);
    state.counters["areas"] = double(areas);
    state.counters["progress_lines"] = double(sink.lines) / double(state.iterations());
    if(progress)
        std::remove("decomposition_bench.log");
}

void BM_level_loops_and_nesting_quiet(benchmark::State& state)
{
    runLevel(state, false);
}

void BM_level_loops_and_nesting_logged_to_file(benchmark::State& state)
{
    runLevel(state, true);
}

BENCHMARK(BM_level_loops_and_nesting_quiet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_level_loops_and_nesting_logged_to_file)->Unit(benchmark::kMillisecond);

} // namespace
