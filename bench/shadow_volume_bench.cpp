// One frame's shadow volume: the view's border and then the edges of the
// walls in view, all relative to the viewer. Walls are small boxes, wound so
// that their near sides face the viewer, scattered over an 800 by 600 view.
// The build figure is the time to merge every edge into the list; the frame
// figure adds both draws (shadows and outline) through the canvas, with the
// GL recorder counting calls in place of GL.
#include "lumarc/canvas.h"
#include "lumarc/shadow_volume.h"
#include "tests/lumarc/gl_recorder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using orvane::vec2;

struct segment
{
    vec2 a;
    vec2 b;
};

// edge_count / 4 boxes of 10 to 40 units, turned at random, none over the viewer.
std::vector<segment> wall_edges(int edge_count)
{
    std::mt19937 random(500);
    std::uniform_real_distribution<float> x(-400, 400), y(-300, 300), unit(0, 1);
    std::vector<segment> edges;
    while(int(edges.size()) < edge_count)
    {
        const vec2 centre(x(random), y(random));
        if(centre.len() < 60)
            continue;
        const float angle = unit(random) * 6.2831853f;
        const vec2 u = vec2(std::cos(angle), std::sin(angle)) * (5 + 15 * unit(random));
        const vec2 v(-u.y, u.x);
        const vec2 corners[4] = {centre - u - v, centre - u + v, centre + u + v, centre + u - v};
        for(int i = 0; i < 4; i++)
            edges.push_back({corners[i], corners[(i + 1) % 4]});
    }
    return edges;
}

void build(orvane::shadow_volume& volume, const std::vector<segment>& walls)
{
    const vec2 corners[4] = {vec2(-410, -310), vec2(410, -310), vec2(410, 310), vec2(-410, 310)};
    for(int i = 0; i < 4; i++)
        volume.add_edge(corners[i], corners[(i + 1) % 4], true);
    for(const segment& s : walls)
        volume.add_edge(s.a, s.b, false);
}

void BM_shadow_volume_build(benchmark::State& state)
{
    const std::vector<segment> walls = wall_edges(int(state.range(0)));
    size_t edges = 0;
    for(auto _ : state)
    {
        orvane::shadow_volume volume;
        build(volume, walls);
        edges = volume.edges().size();
        benchmark::DoNotOptimize(volume.edges().begin());
    }
    state.counters["list_edges"] = double(edges);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_shadow_volume_frame(benchmark::State& state)
{
    const std::vector<segment> walls = wall_edges(int(state.range(0)));
    orvane::test::gl_recorder gl(false);
    orvane::canvas C;
    for(auto _ : state)
    {
        orvane::shadow_volume volume;
        build(volume, walls);
        volume.render_shadows(C, vec2(400, 300), 500);
        volume.render(C, vec2(400, 300));
    }
    state.counters["vertices"] = double(gl.count(orvane::test::gl_entry::glVertex2f)) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_shadow_volume_build)->Arg(150)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_shadow_volume_frame)->Arg(150)->Arg(500)->Unit(benchmark::kMicrosecond);
