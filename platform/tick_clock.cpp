/*
 * Turns clock readings into tick lengths; carriedMilliseconds keeps the fraction left over between
 * calls.
 */
#include "platform/tick_clock.h"

#include <cmath>

namespace orvane
{

uint32_t TickClock::takeTick(time now, float time_scale)
{
    const double elapsed = double((now - lastTickTime).get_milliseconds());
    // Example: 15 ms elapsed with 0.4 carried at scale 1 gives 15.4, so a 15-ms tick with 0.4
    // carried on; 7 ms (7.4 with the carry) gives 0 and keeps lastTickTime.
    double scaled = (elapsed + carriedMilliseconds) * double(time_scale);
    // A tick's length is an unsigned 32-bit count.
    scaled = std::fmin(std::fmax(scaled, 0.0), 4294967295.0);
    const uint32_t milliseconds = uint32_t(scaled);
    if(milliseconds < min_tick_ms)
        return 0;
    lastTickTime = now;
    carriedMilliseconds = scaled - double(milliseconds);
    return milliseconds;
}

} // namespace orvane
