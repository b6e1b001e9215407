// Appending to the growable array against std::vector, for a trivial element
// (int, moved by reallocation) and a reference-counted string (copied and
// destroyed element by element on growth). Both containers start empty each
// iteration, so the figures include every growth step.
//
// At the largest int size the array's figure is dominated by page faults: the
// half-reserve growth lets freed blocks merge below the new one, so the C
// allocator trims its heap top at the end of each iteration and the next one
// faults the pages in again. Running with
//   GLIBC_TUNABLES=glibc.malloc.trim_threshold=67108864
// shows the cost of the growth and copying alone.
#include "core/array.h"
#include "core/string.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void BM_array_push_back_int(benchmark::State& state)
{
    const int count = int(state.range(0));
    for(auto _ : state)
    {
        orvane::array<int> a;
        for(int i = 0; i < count; i++)
            a.push_back(i);
        benchmark::DoNotOptimize(a.begin());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_vector_push_back_int(benchmark::State& state)
{
    const int count = int(state.range(0));
    for(auto _ : state)
    {
        std::vector<int> v;
        for(int i = 0; i < count; i++)
            v.push_back(i);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_array_push_back_string(benchmark::State& state)
{
    const int count = int(state.range(0));
    const orvane::string value("a text long enough to live on the heap");
    for(auto _ : state)
    {
        orvane::array<orvane::string> a;
        for(int i = 0; i < count; i++)
            a.push_back(value);
        benchmark::DoNotOptimize(a.begin());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_vector_push_back_string(benchmark::State& state)
{
    const int count = int(state.range(0));
    const orvane::string value("a text long enough to live on the heap");
    for(auto _ : state)
    {
        std::vector<orvane::string> v;
        for(int i = 0; i < count; i++)
            v.push_back(value);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

BENCHMARK(BM_array_push_back_int)->RangeMultiplier(16)->Range(16, 65536);
BENCHMARK(BM_vector_push_back_int)->RangeMultiplier(16)->Range(16, 65536);
BENCHMARK(BM_array_push_back_string)->RangeMultiplier(16)->Range(16, 65536);
BENCHMARK(BM_vector_push_back_string)->RangeMultiplier(16)->Range(16, 65536);
