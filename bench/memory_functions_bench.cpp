// Guarded-heap allocation against the C library allocator, 16 to 256 bytes.
#include "core/memory_functions.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
void BM_guarded_alloc_free(benchmark::State& state)
{
    const uint64_t size = static_cast<uint64_t>(state.range(0));
    for(auto _ : state)
    {
        // The source file and line are passed along with the size on every allocation.
        void* block = orvane::mem_alloc_r(size, __FILE__, __LINE__);
        benchmark::DoNotOptimize(block);
        orvane::mem_free_r(block);
    }
}

void BM_malloc_free(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    for(auto _ : state)
    {
        void* block = malloc(size);
        benchmark::DoNotOptimize(block);
        free(block);
    }
}
} // namespace

// Both benchmarks run at the same sizes, 16, 32, 64, 128 and 256 bytes, so each guarded allocation
// size has a malloc result beside it.
BENCHMARK(BM_guarded_alloc_free)->RangeMultiplier(2)->Range(16, 256);
BENCHMARK(BM_malloc_free)->RangeMultiplier(2)->Range(16, 256);
