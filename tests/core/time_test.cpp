#include "core/base_type_io.h"
#include "core/journal.h"
#include "core/time.h"
#include "tests/core/test_journal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <string>
#include <thread>

using namespace orvane;
using journal_scenario::read_header;
using journal_scenario::scenario_phase;

namespace
{
int64_t realtime_milliseconds()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// 0 while recording, 1 while playing back.
int replay_phase;

// Records steps 0 .. count-1, with between_steps after each outside any
// entry point, then plays them back the same way; the playback must end
// exactly at the recorded length, so every block was read as written.
// Returns the recorded length in bits.
uint32_t record_then_replay(void (*body)(unsigned int), unsigned int count, void (*between_steps)())
{
    const std::string path = testing::TempDir() + "time_test_" + std::to_string(getpid()) + ".journal";
    for(replay_phase = 0; replay_phase < 2; replay_phase++)
    {
        scenario_phase phase(replay_phase, path, body);
        for(unsigned int n = 0; n < count; n++)
        {
            phase.step(n);
            between_steps();
        }
        phase.finish();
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

TEST(Time, DifferencesAndSumsHoldAtTheLimitsOfInt64)
{
    struct row
    {
        int64_t a, b;
        int64_t difference, sum;
    };
    const row rows[] = {
        {INT64_MAX, INT64_MIN, INT64_MAX, -1},
        {INT64_MIN, INT64_MAX, INT64_MIN, -1},
        {INT64_MAX, 1, INT64_MAX - 1, INT64_MAX},
        {INT64_MIN, -1, INT64_MIN + 1, INT64_MIN},
        {INT64_MIN, 1, INT64_MIN, INT64_MIN + 1},
        {INT64_MAX, -1, INT64_MAX, INT64_MAX - 1},
        {-5, 7, -12, 2},
    };
    for(const row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.a << " and " << r.b);
        EXPECT_EQ((orvane::time(r.a) - orvane::time(r.b)).get_milliseconds(), r.difference);
        EXPECT_EQ((orvane::time(r.a) + orvane::time(r.b)).get_milliseconds(), r.sum);
    }
}

TEST(Time, AWaitIsOverAfterItsIntervalOrOnceTheClockWasSetBack)
{
    struct row
    {
        int64_t start, now, interval;
        bool over;
    };
    const row rows[] = {
        {1000, 1000, 1500, false},
        {1000, 2500, 1500, false},     // exactly the interval: not yet
        {1000, 2501, 1500, true},
        {1000, 999, 1500, true},       // the clock was set back: over at once
        {1000, 1000 - 3600000, 1500, true},
        {INT64_MAX, INT64_MIN, 1500, true},
        {INT64_MIN, INT64_MAX, 1500, true},
    };
    for(const row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.start << " to " << r.now);
        EXPECT_EQ(wait_is_over(orvane::time(r.start), orvane::time(r.now), r.interval), r.over);
    }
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

namespace
{
int64_t extreme_difference[2];
bool extreme_wait_over = false;

void difference_of_two_readings(unsigned int)
{
    const orvane::time first = orvane::time::get_current();
    const orvane::time second = orvane::time::get_current();
    extreme_difference[0] = (second - first).get_milliseconds();
    extreme_difference[1] = (first - second).get_milliseconds();
    extreme_wait_over = wait_is_over(first, second, 1500);
}

// Overwrites the 64-bit payload that starts at bit_position of the file.
void patch_reading(const std::string& path, uint32_t bit_position, int64_t value)
{
    FILE* file = fopen(path.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    uint8_t bytes[128] = {};
    const size_t size = fread(bytes, 1, sizeof bytes, file);
    bit_stream stream(bytes, uint32_t(size));
    stream.set_bit_position(bit_position);
    write(stream, static_cast<unsigned long long>(value));
    ASSERT_FALSE(stream.was_error_detected());
    fseek(file, 0, SEEK_SET);
    ASSERT_EQ(fwrite(bytes, 1, size, file), size);
    fclose(file);
}
} // namespace

TEST(TimeJournal, ReplayedReadingsAtTheLimitsOfInt64DoNotOverflow)
{
    // A journal whose two clock readings were changed to the extremes of
    // int64 replays whole; their differences hold at the limits (a wrapped
    // or overflowing difference would stop the sanitized build).
    const std::string path = testing::TempDir() + "time_extremes_" + std::to_string(getpid()) + ".journal";
    {
        scenario_phase recording(0, path, difference_of_two_readings);
        recording.step(0);
        recording.finish();
    }
    // Header 32, the entry 64, then each block: 8 + 6 + 16 * 8 bits of
    // marker and name, the 64-bit reading and an 8-bit end marker.
    const uint32_t first_reading = 32 + 64 + 142;
    const uint32_t second_reading = first_reading + 64 + 8 + 142;
    patch_reading(path, first_reading, INT64_MIN);
    patch_reading(path, second_reading, INT64_MAX);
    {
        scenario_phase playback(1, path, difference_of_two_readings);
        playback.step(0);
        playback.finish();
    }
    unlink(path.c_str());
    EXPECT_EQ(extreme_difference[0], INT64_MAX);
    EXPECT_EQ(extreme_difference[1], INT64_MIN);
    EXPECT_TRUE(extreme_wait_over);
}
