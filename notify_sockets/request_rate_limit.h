#pragma once
// Caps how often the endpoint answers unauthenticated challenge requests, so
// that a flood of spoofed 17-byte requests cannot turn the host into an
// amplifier or fill its log: a token bucket per source host (ports ignored)
// and one for all hosts together.
//
// The per-host buckets sit in a fixed table indexed by a keyed hash of the
// host, so memory stays fixed whatever the traffic and a sender cannot tell
// which hosts share a bucket. Hosts that share one spend from it together
// and it is never refilled for a newcomer, so the limit holds for each host
// whatever collides with it. The overall bucket bounds the total rate.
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
    static constexpr uint32_t slot_count = 1024;

    // key: secret bits of the slot hash, drawn by the owner.
    explicit request_rate_limit(uint64_t key = 0);

    // True when a request from host may be answered now; it then uses up
    // one token of the host's bucket and one of the overall bucket.
    bool allow(uint32_t host, time now);

private:
    // Tokens are counted in thousandths so that refills stay whole numbers.
    // A bucket starts full.
    struct bucket
    {
        int64_t milli_tokens;
        time last_refill;
    };

    uint32_t slot_of(uint32_t host) const;
    static void refill(bucket& b, time now, uint32_t rate_per_second, uint32_t burst);

    uint64_t _key;
    bucket _slots[slot_count];
    bucket _total;
};

} // namespace orvane
