// Strokes of model shapes: building the stroke program of a path and
// extruding it into triangles. A model builds its strokes at load and
// re-extrudes one whenever its width changes; shapes flagged to rebuild
// every draw do both every frame.
#include "lumarc/poly_line.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace orvane;

namespace
{
// A wavy open path of n points with corners of every angle.
array<vec2> wavy_path(int n)
{
    array<vec2> points;
    for(int i = 0; i < n; i++)
        points.push_back(vec2(float(i) * 3, 40 * std::sin(float(i) * 0.7f) + 15 * std::cos(float(i) * 2.3f)));
    return points;
}

void BM_stroke_program_and_extrusion(benchmark::State& state)
{
    const array<vec2> points = wavy_path(int(state.range(0)));
    PolyLine line;
    for(auto _ : state)
    {
        line.setSource(points, false);
        benchmark::DoNotOptimize(line.extrudeTriangleList(4).begin());
    }
    state.counters["points"] = double(points.size());
}
BENCHMARK(BM_stroke_program_and_extrusion)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_stroke_extrusion_at_a_new_width(benchmark::State& state)
{
    PolyLine line;
    line.setSource(wavy_path(int(state.range(0))), false);
    float width = 1;
    for(auto _ : state)
    {
        width = width == 1 ? 2 : 1;
        benchmark::DoNotOptimize(line.extrudeTriangleList(width).begin());
    }
}
BENCHMARK(BM_stroke_extrusion_at_a_new_width)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
