#pragma once
// Ticking games by the real time that passes, for tests where real UDP on
// 127.0.0.1 carries the traffic: tick(ms) runs with the milliseconds since
// the last tick (at least 10, yielding in between) until done() answers true
// or limit_ms pass. Bounded; never sleeps for a fixed time.

#include "core/time.h"

#include <cstdint>
#include <functional>
#include <thread>

namespace orvane::test
{

inline bool tick_real_time_until(const std::function<bool()>& done, const std::function<void(uint32_t)>& tick,
                                 int64_t limit_ms)
{
    const int64_t start = time::get_monotonic().get_milliseconds();
    int64_t last = start;
    while(!done())
    {
        const int64_t now = time::get_monotonic().get_milliseconds();
        if(now - start > limit_ms)
            return false;
        if(now - last < 10)
        {
            std::this_thread::yield();
            continue;
        }
        tick(uint32_t(now - last));
        last = now;
    }
    return true;
}

} // namespace orvane::test
