// Interning cost in a table that holds a given number of names: a text that
// is already there (hash, chain walk, compare), and a text that is not (the
// same plus a node made and, when its only reference goes, removed).
#include "core/indexed_string.h"
#include "core/page_allocator.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using namespace orvane;

// A table filled with count names "ShipClass0" and on, all held. Members go
// in reverse order, so the names are released before their table.
struct filled_table
{
    page_allocator pages;
    indexed_string::table strings{&pages};
    std::vector<std::string> texts;
    std::vector<indexed_string> held;

    explicit filled_table(int count)
    {
        for(int i = 0; i < count; i++)
            texts.push_back("ShipClass" + std::to_string(i));
        for(const std::string& text : texts)
            held.emplace_back(&strings, text.c_str());
    }
};

void BM_intern_existing(benchmark::State& state)
{
    filled_table table(int(state.range(0)));
    size_t next = 0;
    for(auto _ : state)
    {
        const indexed_string name(&table.strings, table.texts[next].c_str());
        benchmark::DoNotOptimize(name.hash());
        next = next + 1 == table.texts.size() ? 0 : next + 1;
    }
}

void BM_intern_new(benchmark::State& state)
{
    filled_table table(int(state.range(0)));
    const char* const fresh = "FreshlyNamedObject";
    for(auto _ : state)
    {
        const indexed_string name(&table.strings, fresh);
        benchmark::DoNotOptimize(name.hash());
    }
}
} // namespace

BENCHMARK(BM_intern_existing)->Arg(16)->Arg(1000);
BENCHMARK(BM_intern_new)->Arg(16)->Arg(1000);
