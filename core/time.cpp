/*
 * Reads the wall clock and a steady clock as milliseconds, and pauses the calling thread. Only the
 * wall reading passes through the journal: playback returns the recorded block without touching
 * the clock, while recording reads the clock first and then appends that same value.
 */
#include "core/time.h"

#include "core/base_type_io.h"
#include "core/journal.h"

#include <sys/time.h>

#include <cerrno>
#include <ctime>

namespace orvane
{

namespace
{
int64_t read_wall_clock()
{
    timeval now;
    gettimeofday(&now, nullptr);
    // Microseconds are truncated to whole milliseconds: tv_sec 2 and tv_usec 1999 give 2001.
    return int64_t(now.tv_sec) * 1000 + int64_t(now.tv_usec) / 1000;
}
} // namespace

time time::get_current()
{
    if(journal* const replay = journal_in_entrypoint(journal_mode_playback))
    {
        // A damaged journal leaves 0 here; the journal has then already
        // ended the playback.
        unsigned long long recorded = 0;
        journal_token block(replay, "time_get_current", false);
        read(replay->get_read_stream(), recorded);
        return time(int64_t(recorded));
    }
    const int64_t milliseconds = read_wall_clock();
    if(journal* const record = journal_in_entrypoint(journal_mode_record))
    {
        journal_token block(record, "time_get_current", true);
        write(record->get_write_stream(), static_cast<unsigned long long>(milliseconds));
    }
    return time(milliseconds);
}

time time::get_monotonic()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return time(int64_t(now.tv_sec) * 1000 + int64_t(now.tv_nsec) / 1000000);
}

void os_sleep(uint32_t milliseconds)
{
    // 64-bit arithmetic: the whole 32-bit range of milliseconds is honoured.
    timespec remaining;
    remaining.tv_sec = time_t(milliseconds / 1000);
    remaining.tv_nsec = long(milliseconds % 1000) * 1000000L;
    // nanosleep writes the unslept time back into remaining, so a retry after a signal waits only
    // what was left; any other error ends the wait.
    while(nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

} // namespace orvane
