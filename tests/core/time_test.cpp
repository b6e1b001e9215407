#include "core/base_type_io.h"
#include "core/journal.h"
#include "core/time.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <string>
#include <thread>

using namespace orvane;

namespace
{
int64_t realtime_milliseconds()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A journal with one entry point, step(n), that runs the test's body.
class scenario_journal : public journal
{
public:
    explicit scenario_journal(void (*body)(unsigned int)) : _body(body)
    {
        register_callable(&scenario_journal::step);
    }
    void step(unsigned int n) { _body(n); }

private:
    void (*_body)(unsigned int);
};

// 0 while recording, 1 while playing back.
int replay_phase;

uint32_t read_header(const std::string& path)
{
    uint8_t bytes[4] = {};
    FILE* file = fopen(path.c_str(), "rb");
    if(!file)
        return 0;
    const size_t got = fread(bytes, 1, 4, file);
    fclose(file);
    if(got != 4)
        return 0;
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Records steps 0 .. count-1, with between_steps after each outside any
// entry point, then plays them back the same way; the playback must end
// exactly at the recorded length, so every block was read as written.
// Returns the recorded length in bits.
uint32_t record_then_replay(void (*body)(unsigned int), unsigned int count, void (*between_steps)())
{
    const std::string path = testing::TempDir() + "time_test_" + std::to_string(getpid()) + ".journal";
    {
        replay_phase = 0;
        scenario_journal recorder(body);
        recorder.set_current_on_thread();
        EXPECT_TRUE(recorder.start_record(path.c_str()));
        for(unsigned int n = 0; n < count; n++)
        {
            recorder.call(&scenario_journal::step, n);
            between_steps();
        }
        recorder.end_record();
    }
    {
        replay_phase = 1;
        scenario_journal player(body);
        player.set_current_on_thread();
        EXPECT_TRUE(player.start_playback(path.c_str()));
        for(unsigned int n = 0; n < count; n++)
        {
            EXPECT_EQ(player.process_next_entry(), journal_playback_running) << "step " << n;
            between_steps();
        }
        const journal_playback_state end = player.process_next_entry();
        EXPECT_EQ(end, journal_playback_finished) << player.get_failed_check();
    }
    const uint32_t recorded_bits = read_header(path);
    unlink(path.c_str());
    return recorded_bits;
}

int64_t clock_seen[2][2];

void read_clock_in_steps(unsigned int n)
{
    if(n == 0)
    {
        clock_seen[replay_phase][0] = orvane::time::get_current().get_milliseconds();
        clock_seen[replay_phase][1] = orvane::time::get_current().get_milliseconds();
        return;
    }
    // A worker thread has no journal: it reads the clock live, unrecorded.
    std::thread worker([] { orvane::time::get_current(); });
    worker.join();
}

// The main thread outside an entry point: live and unrecorded in every mode.
void read_clock_between_steps()
{
    orvane::time::get_current();
}
} // namespace

TEST(Time, ArithmeticAndComparisonsAreOnTheMillisecondCount)
{
    const orvane::time a(5000000000LL); // beyond 32 bits
    const orvane::time b(-250);
    EXPECT_EQ((a - b).get_milliseconds(), 5000000250LL);
    EXPECT_EQ((a + b).get_milliseconds(), 4999999750LL);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a > b);
    EXPECT_TRUE(b <= b);
    EXPECT_FALSE(a <= b);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a != a);

    orvane::time c;
    c = 42;
    EXPECT_EQ(c.get_milliseconds(), 42);
}

TEST(Time, CurrentTimeIsTheWallClockSinceTheEpoch)
{
    const int64_t before = realtime_milliseconds();
    const int64_t now = orvane::time::get_current().get_milliseconds();
    const int64_t after = realtime_milliseconds();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(Time, MonotonicClockNeverGoesBack)
{
    orvane::time previous = orvane::time::get_monotonic();
    for(int i = 0; i < 1000; i++)
    {
        const orvane::time now = orvane::time::get_monotonic();
        EXPECT_FALSE(now < previous);
        previous = now;
    }
}

TEST(Time, SleepLastsAtLeastTheMillisecondsAsked)
{
    // Checks the unit conversion: a sleep in microseconds or nanoseconds
    // by mistake would return far too early.
    const orvane::time start = orvane::time::get_monotonic();
    orvane::os_sleep(3);
    EXPECT_GE((orvane::time::get_monotonic() - start).get_milliseconds(), 3);
    orvane::os_sleep(0);
}

TEST(TimeJournal, ClockReadingsInsideEntryPointsReplayAndNoOthersAreRecorded)
{
    const int64_t before = realtime_milliseconds();
    // Header 32 bits, two entries of 16 + 32 + 16 bits (one entry point: no
    // method bits), and step 0's two blocks of 8 + 6 + 16 * 8 + 64 + 8 bits.
    // Any block from outside an entry point or from the worker would add to it.
    EXPECT_EQ(record_then_replay(read_clock_in_steps, 2, read_clock_between_steps), 32u + 2 * 64 + 2 * 214);
    EXPECT_LE(before, clock_seen[0][0]);
    EXPECT_LE(clock_seen[0][0], clock_seen[0][1]);
    EXPECT_EQ(clock_seen[1][0], clock_seen[0][0]);
    EXPECT_EQ(clock_seen[1][1], clock_seen[0][1]);
}
