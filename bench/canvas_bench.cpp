// The canvas's immediate path and one line of HUD text, with the GL recorder
// installed in counting mode (GL calls cost one counter increment each), so
// the figures are the drawing layer's own CPU work per vertex: the combined
// matrix product, the divide by w and the calls through the GL table.
//
// Instruction counts (the budget is about 150 per transformed and emitted
// vertex) come from callgrind, counting only inside draw_lines:
//   valgrind --tool=callgrind --toggle-collect='orvane::canvas::draw_lines*'
//       build/bench/bench_canvas_bench --benchmark_filter=immediate_lines/1024
//       --benchmark_min_time=0.01
// (one command line); callgrind_annotate's total divided by the vertices
// drawn (1024 per call; the call count is in the callgrind output).
#include "lumarc/canvas.h"
#include "lumarc/stroke_text.h"
#include "tests/lumarc/gl_recorder.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace orvane;

namespace
{
// The screens' view: a perspective projection and the canvas
// mapping, so every vertex takes the full product and divide.
void load_screen_view(canvas& C)
{
    C.set_viewport(0, 0, 800, 600);
    const double top = 57.735026918962575, right = top * 800 / 600;
    C.projection.set(mat4::frustum(-right, right, -top, top, 100, 5000));
    C.modelView.scale(1, -1, 1);
    C.modelView.translate(-400, -300, -519.615242f);
}

void report_vertices(benchmark::State& state, const test::gl_recorder& gl)
{
    const double vertices = double(gl.count(test::gl_entry::glVertex2f));
    state.counters["vertices"] = benchmark::Counter(vertices, benchmark::Counter::kIsRate);
    state.counters["ns_per_vertex"] =
        benchmark::Counter(vertices, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_canvas_immediate_lines(benchmark::State& state)
{
    test::gl_recorder gl(false);
    canvas C;
    load_screen_view(C);
    std::vector<vec2> points(state.range(0));
    for(size_t i = 0; i < points.size(); i++)
        points[i] = vec2(float(i % 800), float(i % 600));
    for(auto _ : state)
        C.draw_lines(points.data(), unsigned(points.size()));
    report_vertices(state, gl);
    C.modelView.identity();
}

void BM_canvas_coloured_strip(benchmark::State& state)
{
    test::gl_recorder gl(false);
    canvas C;
    load_screen_view(C);
    std::vector<RenderVertex2C> strip(state.range(0));
    for(size_t i = 0; i < strip.size(); i++)
    {
        strip[i].pos = vec2(float(i % 800), float(i % 600));
        strip[i].color = ColorI(255, 128, 0, 255);
    }
    for(auto _ : state)
        C.draw_line_strip(strip.data(), unsigned(strip.size()));
    report_vertices(state, gl);
}

void BM_canvas_vertex_array_transform(benchmark::State& state)
{
    test::gl_recorder gl(false);
    canvas C;
    load_screen_view(C);
    std::vector<RenderVertex3C> records(state.range(0));
    for(size_t i = 0; i < records.size(); i++)
        records[i].pos = vec3(float(i % 800), float(i % 600), 35);
    for(auto _ : state)
    {
        C.enable_vertex_array(records.data(), unsigned(records.size()));
        C.draw_array_triangles(0, unsigned(records.size()));
        C.disable_vertex_array(records.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One line of HUD text, about 40 characters, as the interface's drawString
// draws it at size 15.
void BM_stroke_font_hud_line(benchmark::State& state)
{
    test::gl_recorder gl(false);
    canvas C;
    load_screen_view(C);
    const char* text = "Score 12  Flags 3/5  Time 04:59  Ping 48";
    for(auto _ : state)
        drawStrokeText(C, 15, 15, 15, text);
    report_vertices(state, gl);
    state.counters["begin_end_per_line"] =
        double(gl.count(test::gl_entry::glBegin)) / double(state.iterations());
}
} // namespace

BENCHMARK(BM_canvas_immediate_lines)->Arg(2)->Arg(64)->Arg(1024);
BENCHMARK(BM_canvas_coloured_strip)->Arg(1024);
BENCHMARK(BM_canvas_vertex_array_transform)->Arg(1024);
BENCHMARK(BM_stroke_font_hud_line);
