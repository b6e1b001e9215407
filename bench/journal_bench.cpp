// The journal's cost on the main loop: recording one tick entry that makes
// two blocks (a clock reading and a queue id, as a server tick does), and
// replaying such ticks from a loaded file, in entries per second.
#include "core/base_type_io.h"
#include "core/journal.h"
#include "vantel/vantel_journal.h"

#include <benchmark/benchmark.h>

#include <string>

#include <unistd.h>

namespace
{
using namespace orvane;

// Both entry points are registered in the constructor, before start_record or start_playback is
// called on the object, so the recorder and the player know the same two callables.
class bench_journal : public vantel_journal
{
public:
    bench_journal()
    {
        register_callable(&bench_journal::idle);
        register_callable(&bench_journal::startup);
    }

    // Each recorded idle call writes two blocks: the full clock, then its low 32 bits. With 16u
    // per call the clock goes from 1700000000000 to 1700000000016, then 1700000000032.
    void idle(unsigned int milliseconds)
    {
        clock += milliseconds;
        benchmark::DoNotOptimize(journaled(clock, "time_get_current"));
        benchmark::DoNotOptimize(journaled(uint32_t(clock), "q_post"));
    }
    void startup(array<string>) {}

    // The block owners' protocol, as the clock and the worker queue follow it.
    template <class T> T journaled(T live, const char* block_name)
    {
        // During playback the live value is ignored and the value stored in the block is returned
        // instead, so a replay sees the recorded clock rather than its own.
        if(get_current_mode() == journal_mode_playback)
        {
            journal_token block(this, block_name, false);
            T recorded = 0;
            read(get_read_stream(), recorded);
            return recorded;
        }
        // In any mode other than playback or record, the live value passes straight through and
        // nothing is written.
        if(get_current_mode() == journal_mode_record)
        {
            journal_token block(this, block_name, true);
            write(get_write_stream(), live);
        }
        return live;
    }

    // Starting value of the simulated clock; only idle moves it forward.
    unsigned long long clock = 1700000000000ull;
};

std::string bench_path(const char* name)
{
    // The process id in the name keeps benchmark runs going at the same time from sharing one
    // file.
    return "/tmp/orvane_journal_bench_" + std::string(name) + "_" + std::to_string(getpid()) + ".bin";
}

void record_idle_with_two_blocks(benchmark::State& state)
{
    const std::string path = bench_path("record");
    {
        bench_journal recorder;
        if(!recorder.start_record(path.c_str()))
        {
            state.SkipWithError("cannot create the journal file");
            return;
        }
        for(auto _ : state)
            recorder.call(&bench_journal::idle, 16u);
        // One journal entry is written per iteration, so the items rate is entries per second.
        state.SetItemsProcessed(state.iterations());
    }
    // The inner scope destroys the recorder before its file is removed.
    unlink(path.c_str());
}
BENCHMARK(record_idle_with_two_blocks);

void replay_idle_with_two_blocks(benchmark::State& state)
{
    const std::string path = bench_path("replay");
    const int64_t entries = state.range(0);
    {
        bench_journal recorder;
        if(!recorder.start_record(path.c_str()))
        {
            state.SkipWithError("cannot create the journal file");
            return;
        }
        // The file is recorded once, outside the timed loop; each iteration then replays all of it
        // with a new player.
        for(int64_t i = 0; i < entries; i++)
            recorder.call(&bench_journal::idle, 16u);
    }
    for(auto _ : state)
    {
        bench_journal player;
        player.start_playback(path.c_str());
        // Entries are processed until the state is no longer running; the check below then
        // requires the finished state.
        while(player.process_next_entry() == journal_playback_running)
        {
        }
        if(player.get_playback_state() != journal_playback_finished)
            state.SkipWithError("the recording did not replay whole");
    }
    // Each iteration replays `entries` entries, so the reported rate counts entries, not whole
    // files.
    state.SetItemsProcessed(state.iterations() * entries);
    unlink(path.c_str());
}
BENCHMARK(replay_idle_with_two_blocks)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
