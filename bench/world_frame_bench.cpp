// One frame of the client's world view, with GL recorded (counted, not
// executed): the star field, the grid with the glows of 64 ships, 300 shots
// and 4 teleporters, the shadows of the walls in view, every object in its
// two layers (the ships with the shared art's models), and the walls of a
// level of about 400 wall polygons. Reported: time per frame and GL calls per
// frame.
#include "bench/client_frame_scene.h"

#include <benchmark/benchmark.h>

namespace
{

void BM_world_frame(benchmark::State& state)
{
    bench::ClientFrameScene frame;
    uint64_t calls = 0;
    for(auto _ : state)
    {
        frame.gl->clear();
        frame.client->render();
        calls = 0;
        for(uint64_t n : frame.gl->counts)
            calls += n;
    }
    state.counters["gl_calls"] = double(calls);
    state.counters["objects"] = double(frame.client->getGameObjectList().size());
    state.counters["wall_polygons"] = double(frame.client->getWalls().tree.polys.size());
}

} // namespace

BENCHMARK(BM_world_frame)->Unit(benchmark::kMillisecond);
