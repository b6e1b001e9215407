#pragma once
// Caps how often the endpoint answers unauthenticated challenge requests, so
// that a flood of spoofed 17-byte requests cannot turn the host into an
// amplifier or fill its log: a token bucket per source host (ports ignored)
// and one for all hosts together.
//
// The per-host buckets sit in a fixed table indexed by a hash of the host; a
// host that lands on a slot held by another host takes the slot over with a
// full bucket. Memory stays fixed whatever the traffic; the overall bucket
// still bounds the total rate when many hosts share slots.
//
// A member of the endpoint, main thread only. Times are the endpoint's
// process time.

#include "core/time.h"

#include <cstdint>

namespace orvane
{

class request_rate_limit
{
public:
    // Per source host: 4 answers a second, up to 8 at once.
    static constexpr uint32_t host_rate_per_second = 4;
    static constexpr uint32_t host_burst = 8;
    // All hosts together: 500 a second, up to 500 at once.
    static constexpr uint32_t total_rate_per_second = 500;
    static constexpr uint32_t total_burst = 500;
    static constexpr uint32_t slot_count = 256;

    request_rate_limit();

    // True when a request from host may be answered now; it then uses up
    // one token of the host's bucket and one of the overall bucket.
    bool allow(uint32_t host, time now);

private:
    // Tokens are counted in thousandths so that refills stay whole numbers.
    struct bucket
    {
        uint32_t host = 0;
        bool used = false;
        int64_t milli_tokens = 0;
        time last_refill;
    };

    static void refill(bucket& b, time now, uint32_t rate_per_second, uint32_t burst);

    bucket _slots[slot_count];
    bucket _total;
};

} // namespace orvane
