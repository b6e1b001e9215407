#pragma once
// How the main loop turns real time into ticks. The real milliseconds since
// the last tick, plus the fraction carried from earlier ticks, times the time
// scale, make one tick once at least min_tick_ms have built up: a slow step
// gives one long tick, never several short ones, and the sub-millisecond
// remainder carries over, so with a scale of 1 the ticks add up to real time.
//
// Readings come from the monotonic clock (time::get_monotonic): never
// journaled, never set back. Lifetime: the application's, for the whole run.

#include "core/time.h"

#include <cstdint>

namespace orvane
{

class TickClock
{
public:
    static constexpr uint32_t min_tick_ms = 10;

    // Measures from now.
    explicit TickClock(time now) : lastTickTime(now) {}

    // The milliseconds of a tick due at now, or 0 when less than min_tick_ms
    // have built up; then nothing changes, and the next call measures from
    // the same last tick.
    uint32_t takeTick(time now, float time_scale);

    time lastTickTime;
    double carriedMilliseconds = 0.0;
};

} // namespace orvane
