#include "notify_sockets/request_rate_limit.h"

namespace orvane
{

namespace
{
constexpr int64_t milli_per_token = 1000;

uint32_t slot_of(uint32_t host)
{
    // Fold the four octets so that neighbouring hosts spread over the slots.
    const uint32_t folded = host ^ (host >> 8) ^ (host >> 16) ^ (host >> 24);
    return folded % request_rate_limit::slot_count;
}
} // namespace

request_rate_limit::request_rate_limit()
{
    _total.used = true;
    _total.milli_tokens = int64_t(total_burst) * milli_per_token;
}

void request_rate_limit::refill(bucket& b, time now, uint32_t rate_per_second, uint32_t burst)
{
    const int64_t elapsed = (now - b.last_refill).get_milliseconds();
    b.last_refill = now;
    // A clock that stepped backwards refills nothing.
    if(elapsed <= 0)
        return;
    const int64_t cap = int64_t(burst) * milli_per_token;
    // Milliseconds × tokens per second gives thousandths of a token; cap the
    // elapsed time first so that a long pause cannot overflow the product.
    const int64_t capped_elapsed = elapsed < cap ? elapsed : cap;
    const int64_t refilled = b.milli_tokens + capped_elapsed * int64_t(rate_per_second);
    b.milli_tokens = refilled < cap ? refilled : cap;
}

bool request_rate_limit::allow(uint32_t host, time now)
{
    bucket& slot = _slots[slot_of(host)];
    if(!slot.used || slot.host != host)
    {
        slot.used = true;
        slot.host = host;
        slot.milli_tokens = int64_t(host_burst) * milli_per_token;
        slot.last_refill = now;
    }
    refill(slot, now, host_rate_per_second, host_burst);
    refill(_total, now, total_rate_per_second, total_burst);
    if(slot.milli_tokens < milli_per_token || _total.milli_tokens < milli_per_token)
        return false;
    slot.milli_tokens -= milli_per_token;
    _total.milli_tokens -= milli_per_token;
    return true;
}

} // namespace orvane
