// A level load's wall work on a client: about 2,000 edges of barrier and void
// records (voids, closed walls, open zig-zag walls, crossing each other) go
// into the polygon set, which is decomposed, triangulated and built into the
// wall mesh, its outline band and its fill. Once with the progress channel
// off and once with its lines going to a file. Counters: edges, triangles,
// loops, progress lines. A third run takes the records as a client game
// receives them from a server: each one's segments built into the client
// game and its outline added through the game's wall call, then the whole
// mesh (sides, glow band, tops) built by the client game at the level's
// sync.
#include "bench/counting_log_sink.h"
#include "client/client_game.h"
#include "core/context.h"
#include "sim_objects/barrier.h"
#include "decomposition/progress-log.h"
#include "lumarc/level_walls.h"
#include "lumarc/polytron_outline.h"
#include "tests/decomposition/polygon_harness.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

struct Record
{
    orvane::array<orvane::vec2> points;
    float width;
};

// Barrier and void records for a level whose polygon set has about `edges`
// edges, spread over a square whose side grows with the count.
std::vector<Record> levelRecords(uint64_t seed, size_t edges)
{
    decomposition_test::SmallRandom random(seed);
    std::vector<Record> records;
    const float size = 8000.0f * std::sqrt(float(edges) / 2000.0f);
    size_t count = 4;
    while(count < edges)
    {
        Record record;
        const orvane::vec2 centre(float(random.unit()) * size, float(random.unit()) * size);
        const int kind = random.range(0, 9);
        if(kind < 2) // a void
        {
            const int corners = random.range(5, 12);
            const float radius = 150.0f + float(random.unit()) * 450.0f;
            for(int c = 0; c < corners; c++)
            {
                const float angle = 6.2831853f * float(c) / float(corners);
                const float r = radius * (0.6f + 0.4f * float(random.unit()));
                record.points.push_back(centre + orvane::vec2(std::cos(angle), std::sin(angle)) * r);
            }
            record.width = -1.0f;
            count += size_t(corners) + 1;
        }
        else if(kind < 6) // a closed wall
        {
            const float half = 50.0f + float(random.unit()) * 300.0f;
            record.points.push_back(centre + orvane::vec2(-half, -half * 0.3f));
            record.points.push_back(centre + orvane::vec2(half, -half * 0.2f));
            record.points.push_back(centre + orvane::vec2(half * 0.8f, half));
            record.points.push_back(centre + orvane::vec2(-half, -half * 0.3f));
            record.width = 20.0f + float(random.unit()) * 40.0f;
            count += 4;
        }
        else // an open zig-zag wall
        {
            const int n = random.range(2, 5);
            record.points.push_back(centre);
            for(int i = 1; i < n; i++)
                record.points.push_back(record.points[uint32_t(i - 1)] +
                                        orvane::vec2(float(random.unit()) * 600.0f - 300.0f,
                                                     float(random.unit()) * 600.0f - 300.0f));
            record.width = 20.0f + float(random.unit()) * 40.0f;
            count += size_t(2 * n);
        }
        records.push_back(record);
    }
    return records;
}

void runLevel(benchmark::State& state, bool progress)
{
    const std::vector<Record> records = levelRecords(2026, 2000);
    decomposition::setProgressOutput(progress);
    bench::CountingFileSink sink("level walls bench", progress ? "level_walls_bench.log" : "/dev/null");
    size_t edges = 0, triangles = 0, loops = 0;
    for(auto _ : state)
    {
        orvane::level_walls walls;
        for(const Record& record : records)
            walls.add_barrier(record.points, record.width);
        walls.build_mesh();
        orvane::polytron_outline<orvane::vec2> band;
        band.set(walls.mesh, 0.0f, 25.0f);
        orvane::polytron_fill<orvane::vec2> fill;
        fill.set(walls.mesh);
        edges = 0;
        for(const auto& polygon : walls.tree.polys)
            edges += polygon.size();
        triangles = walls.mesh.tri_prim.vertex_count / 3;
        loops = walls.mesh.prims.size();
        benchmark::DoNotOptimize(fill.indices.size());
    }
    decomposition::setProgressOutput(true);
    state.counters["edges"] = double(edges);
    state.counters["triangles"] = double(triangles);
    state.counters["loops"] = double(loops);
    state.counters["progress_lines"] = double(sink.lines) / double(state.iterations());
    if(progress)
        std::remove("level_walls_bench.log");
}

void BM_level_walls_quiet(benchmark::State& state)
{
    runLevel(state, false);
}

void BM_level_walls_logged_to_file(benchmark::State& state)
{
    runLevel(state, true);
}

void BM_level_walls_through_client_game(benchmark::State& state)
{
    const std::vector<Record> records = levelRecords(2026, 2000);
    std::vector<orvane::array<float>> wire;
    for(const Record& record : records)
    {
        orvane::array<float>& numbers = wire.emplace_back();
        for(uint32_t i = 0; i < record.points.size(); i++)
        {
            numbers.push_back(record.points[i].x);
            numbers.push_back(record.points[i].y);
        }
    }
    decomposition::setProgressOutput(false);
    orvane::context engine;
    engine.set_current_on_thread();
    size_t triangles = 0, segments = 0;
    for(auto _ : state)
    {
        orvane::ClientGame client(orvane::address(orvane::named_address::localhost, 0), nullptr, nullptr);
        for(size_t r = 0; r < records.size(); r++)
            orvane::Barrier::constructBarriers(&client, wire[r], records[r].width);
        client.constructWallMeshes();
        triangles = client.getWalls().mesh.tri_prim.vertex_count / 3;
        segments = client.getGameObjectList().size();
        benchmark::DoNotOptimize(client.getWalls().fill.indices.size());
    }
    decomposition::setProgressOutput(true);
    state.counters["triangles"] = double(triangles);
    state.counters["segments"] = double(segments);
}

BENCHMARK(BM_level_walls_through_client_game)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_level_walls_quiet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_level_walls_logged_to_file)->Unit(benchmark::kMillisecond);

} // namespace
