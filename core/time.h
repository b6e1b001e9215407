#pragma once
// Time as a signed count of milliseconds, and the thread pause.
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

    time operator-(const time& other) const { return time(_milliseconds - other._milliseconds); }
    time operator+(const time& other) const { return time(_milliseconds + other._milliseconds); }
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

// Suspends the calling thread for at least the given milliseconds (the full
// 32-bit range), resuming the wait when a signal interrupts it. Not journaled.
void os_sleep(uint32_t milliseconds);

} // namespace orvane
