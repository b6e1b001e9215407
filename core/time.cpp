#include "core/time.h"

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
    return int64_t(now.tv_sec) * 1000 + int64_t(now.tv_usec) / 1000;
}
} // namespace

time time::get_current()
{
    return time(read_wall_clock());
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
    while(nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

} // namespace orvane
