#pragma once
// Time as a signed count of milliseconds, the one rule for waits on the wall
// clock, and the thread pause.
//
// time::get_current reads the wall clock (milliseconds since 1970-01-01 UTC)
// and is journaled, so a played-back run sees the clock values of the
// recorded run. It may step backwards or jump when the system clock is set,
// so elapsed time in the main loop comes from time::get_monotonic instead,
// which is never journaled. Both are safe on any thread.

#include <cstdint>

namespace orvane
{

class time
{
public:
    // Zero; callers assign before they read.
    time() : _milliseconds(0) {}
    time(int64_t milliseconds) : _milliseconds(milliseconds) {}
    time& operator=(int64_t milliseconds)
    {
        _milliseconds = milliseconds;
        return *this;
    }

    int64_t get_milliseconds() const { return _milliseconds; }

    // Differences and sums hold at the limits of int64 instead of wrapping:
    // clock readings come from outside (a replayed journal may hold any
    // value), so no pair of them may overflow.
    time operator-(const time& other) const
    {
        int64_t result;
        if(__builtin_sub_overflow(_milliseconds, other._milliseconds, &result))
            result = other._milliseconds < 0 ? INT64_MAX : INT64_MIN;
        return time(result);
    }
    time operator+(const time& other) const
    {
        int64_t result;
        if(__builtin_add_overflow(_milliseconds, other._milliseconds, &result))
            result = other._milliseconds < 0 ? INT64_MIN : INT64_MAX;
        return time(result);
    }
    bool operator<(const time& other) const { return _milliseconds < other._milliseconds; }
    bool operator>(const time& other) const { return _milliseconds > other._milliseconds; }
    bool operator<=(const time& other) const { return _milliseconds <= other._milliseconds; }
    bool operator!=(const time& other) const { return _milliseconds != other._milliseconds; }

    // The wall clock in milliseconds since the epoch. Inside a journaled entry
    // point on the thread that owns the journal, recording appends the value
    // as the block "time_get_current" and playback returns the recorded value
    // without reading the clock; everywhere else the clock is read live.
    static time get_current();

    // A steady clock in milliseconds from an arbitrary origin: only
    // differences mean anything. Never goes backwards and is never journaled.
    static time get_monotonic();

private:
    int64_t _milliseconds;
};

// Whether a wait of interval_ms milliseconds that began at start is over at
// now: more than interval_ms have passed. Every retry, time-out and periodic
// check on the wall clock asks this. The wall clock may be set backwards; a
// now before start means that happened, and the wait counts as over at once,
// as a clock that waited for the step to be made up would hold every retry
// and time-out for as long as the step. The caller acts and re-stamps start
// with now, so the next wait runs on the new clock.
inline bool wait_is_over(time start, time now, int64_t interval_ms)
{
    const int64_t elapsed = (now - start).get_milliseconds();
    return elapsed < 0 || elapsed > interval_ms;
}

// Suspends the calling thread for at least the given milliseconds (the full
// 32-bit range), resuming the wait when a signal interrupts it. Not journaled.
void os_sleep(uint32_t milliseconds);

} // namespace orvane
