// Small-block allocation against the C library allocator, 16 to 1024 bytes:
// one block at a time, and a burst of 64 blocks allocated then freed.
#include "core/page_allocator.h"
#include "core/small_block_allocator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
using namespace orvane;

// All 64 blocks are held at once, so every allocation in a burst comes before any free.
constexpr int burst = 64;

void BM_small_block_alloc_free(benchmark::State& state)
{
    const uint32_t size = static_cast<uint32_t>(state.range(0));
    page_allocator pages;
    small_block_allocator<> blocks(&pages, nullptr);
    for(auto _ : state)
    {
        void* block = blocks.allocate(size);
        benchmark::DoNotOptimize(block);
        // deallocate is static: it takes the block alone, with no allocator or size.
        small_block_allocator<>::deallocate(block);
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

void BM_small_block_burst(benchmark::State& state)
{
    const uint32_t size = static_cast<uint32_t>(state.range(0));
    page_allocator pages;
    small_block_allocator<> blocks(&pages, nullptr);
    void* held[burst];
    for(auto _ : state)
    {
        for(void*& block : held)
            block = blocks.allocate(size);
        // Passing the array keeps the 64 results observable, so the allocations are not removed.
        benchmark::DoNotOptimize(held);
        for(void* block : held)
            small_block_allocator<>::deallocate(block);
    }
    // Items count blocks, so the reported rate is per block, not per burst.
    state.SetItemsProcessed(state.iterations() * burst);
}

void BM_malloc_burst(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    void* held[burst];
    for(auto _ : state)
    {
        for(void*& block : held)
            block = malloc(size);
        benchmark::DoNotOptimize(held);
        for(void* block : held)
            free(block);
    }
    state.SetItemsProcessed(state.iterations() * burst);
}
} // namespace

// A multiplier of 4 from 16 to 1024 runs sizes 16, 64, 256 and 1024.
BENCHMARK(BM_small_block_alloc_free)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(BM_malloc_free)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(BM_small_block_burst)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(BM_malloc_burst)->RangeMultiplier(4)->Range(16, 1024);
