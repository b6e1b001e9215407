// The surface deformer's update: every vertex of the grid recomputed with
// every active effect, once per client tick. The budget is 2 ms for the grid
// of a 1600-pixel-wide window (160 x 120) with 10 effects.
#include "lumarc/surface_deformer.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace
{
// The world view of an 800 x 600 window around (1000, 1000).
void place_view(SurfaceDeformer& deformer)
{
    deformer.setPosition(vec2(1000, 1000));
    deformer.setExtent(vec2(1600, 1200));
}

// One teleport ripple over the whole screen and pushes spread over the
// view, radii 250 and 400 as the game's explosions use.
void add_effects(SurfaceDeformer& deformer, int count)
{
    if(count > 0)
        deformer.addScreenTeleport();
    for(int i = 1; i < count; i++)
    {
        const vec2 where(400 + 130.0f * i, 500 + 90.0f * i);
        if(i % 2)
            deformer.addBurstExplosion(where, 250);
        else
            deformer.addShipExplosion(where, 400);
    }
}

void BM_surface_deformer_update(benchmark::State& state)
{
    SurfaceDeformer deformer;
    deformer.updateScreenExtent(1600, 1200);
    place_view(deformer);
    add_effects(deformer, int(state.range(0)));
    for(auto _ : state)
    {
        // No time passes, so the effects stay alive for every iteration.
        deformer.update(0);
        benchmark::DoNotOptimize(deformer.getVertices().begin());
    }
    state.counters["vertices"] = double(deformer.getVertices().size());
    state.counters["effects"] = double(deformer.getEffects().size());
}
BENCHMARK(BM_surface_deformer_update)->Arg(0)->Arg(10)->Unit(benchmark::kMicrosecond);

// The worst case: every effect a whole-screen ripple, a sine per vertex each.
void BM_surface_deformer_update_whole_screen_ripples(benchmark::State& state)
{
    SurfaceDeformer deformer;
    deformer.updateScreenExtent(1600, 1200);
    place_view(deformer);
    for(int i = 0; i < state.range(0); i++)
        deformer.addScreenTeleport();
    for(auto _ : state)
    {
        deformer.update(0);
        benchmark::DoNotOptimize(deformer.getVertices().begin());
    }
}
BENCHMARK(BM_surface_deformer_update_whole_screen_ripples)->Arg(10)->Unit(benchmark::kMicrosecond);
} // namespace
