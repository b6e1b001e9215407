// hash_table_flat against std::unordered_map with the same unsigned keys and
// values: lookups that hit, lookups that miss, and filling a table from empty.
// Both containers allocate through the guarded heap (the global operators are
// replaced). The flat table's lookups should be no slower than the map's.
#include "core/hash_table_flat.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
using flat_table = orvane::hash_table_flat<uint32_t, uint32_t>;
using standard_map = std::unordered_map<uint32_t, uint32_t>;

// count distinct random keys that are stored, and count more that are not.
struct key_sets
{
    std::vector<uint32_t> stored;
    std::vector<uint32_t> absent;

    explicit key_sets(size_t count)
    {
        std::mt19937 random(20240611);
        std::unordered_set<uint32_t> seen;
        while(stored.size() < count || absent.size() < count)
        {
            const uint32_t key = random();
            if(!seen.insert(key).second)
                continue;
            (stored.size() < count ? stored : absent).push_back(key);
        }
    }
};

void fill(flat_table& table, const std::vector<uint32_t>& keys)
{
    for(uint32_t key : keys)
        table.insert(key, key);
}

void fill(standard_map& map, const std::vector<uint32_t>& keys)
{
    for(uint32_t key : keys)
        map.emplace(key, key);
}

uint32_t* look_up(flat_table& table, uint32_t key)
{
    return table.find(key).value();
}

uint32_t* look_up(standard_map& map, uint32_t key)
{
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

template <class Table> Table* make_table();
template <> flat_table* make_table<flat_table>()
{
    return new flat_table(0);
}
template <> standard_map* make_table<standard_map>()
{
    return new standard_map;
}

// One lookup per iteration, cycling through the keys in a fixed random order.
template <class Table, bool hit> void BM_lookup(benchmark::State& state)
{
    const key_sets keys(static_cast<size_t>(state.range(0)));
    Table* table = make_table<Table>();
    fill(*table, keys.stored);
    const std::vector<uint32_t>& probes = hit ? keys.stored : keys.absent;
    size_t next = 0;
    for(auto _ : state)
    {
        benchmark::DoNotOptimize(look_up(*table, probes[next]));
        if(++next == probes.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    delete table;
}

// Fills an empty table with all keys per iteration, growth included.
template <class Table> void BM_insert(benchmark::State& state)
{
    const key_sets keys(static_cast<size_t>(state.range(0)));
    for(auto _ : state)
    {
        Table* table = make_table<Table>();
        fill(*table, keys.stored);
        benchmark::ClobberMemory();
        delete table;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
} // namespace

BENCHMARK(BM_lookup<flat_table, true>)->Name("flat_lookup_hit")->RangeMultiplier(32)->Range(1 << 5, 1 << 20);
BENCHMARK(BM_lookup<standard_map, true>)->Name("unordered_map_lookup_hit")->RangeMultiplier(32)->Range(1 << 5, 1 << 20);
BENCHMARK(BM_lookup<flat_table, false>)->Name("flat_lookup_miss")->RangeMultiplier(32)->Range(1 << 5, 1 << 20);
BENCHMARK(BM_lookup<standard_map, false>)->Name("unordered_map_lookup_miss")->RangeMultiplier(32)->Range(1 << 5, 1 << 20);
BENCHMARK(BM_insert<flat_table>)->Name("flat_insert")->RangeMultiplier(32)->Range(1 << 5, 1 << 15);
BENCHMARK(BM_insert<standard_map>)->Name("unordered_map_insert")->RangeMultiplier(32)->Range(1 << 5, 1 << 15);
