#include "notify_sockets/request_rate_limit.h"

#include "core/memory_functions.h"

namespace orvane
{

namespace
{
constexpr int64_t milli_per_token = 1000;
} // namespace

request_rate_limit::request_rate_limit(uint64_t key) : _key(key), _slots(nullptr)
{
    _total = bucket{int64_t(total_burst) * milli_per_token, time(0)};
}

request_rate_limit::~request_rate_limit()
{
    delete[] _slots;
}

void request_rate_limit::set_key(uint64_t key)
{
    _key = key;
    delete[] _slots;
    _slots = nullptr;
    _total = bucket{int64_t(total_burst) * milli_per_token, time(0)};
}

request_rate_limit::bucket& request_rate_limit::slot_of(uint32_t host, time now)
{
    if(!_slots)
    {
        _slots = new(__FILE__, __LINE__) bucket[slot_count];
        for(uint32_t i = 0; i < slot_count; i++)
            _slots[i] = bucket{int64_t(host_burst) * milli_per_token, now};
    }
    // Two rounds of multiply and fold over the host mixed with the key: every
    // bit of the host and of the key reaches the slot number.
    uint64_t mixed = (uint64_t(host) ^ _key) * 0x9E3779B97F4A7C15ull;
    mixed ^= mixed >> 29;
    mixed = (mixed + (_key >> 32)) * 0xBF58476D1CE4E5B9ull;
    mixed ^= mixed >> 32;
    return _slots[mixed % slot_count];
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
    bucket& slot = slot_of(host, now);
    refill(slot, now, host_rate_per_second, host_burst);
    refill(_total, now, total_rate_per_second, total_burst);
    const bool newcomer = slot.milli_tokens == int64_t(host_burst) * milli_per_token;
    if(slot.milli_tokens < milli_per_token)
        return false;
    // The host's token goes whether or not the overall bucket has room: a
    // host refused there has still been asking, and must not refill to a
    // newcomer's full bucket while it keeps asking.
    slot.milli_tokens -= milli_per_token;
    const int64_t total_floor = newcomer ? 0 : int64_t(newcomer_reserve) * milli_per_token;
    if(_total.milli_tokens < total_floor + milli_per_token)
        return false;
    _total.milli_tokens -= milli_per_token;
    return true;
}

void request_rate_limit::refund(uint32_t host, time now)
{
    bucket& slot = slot_of(host, now);
    refill(slot, now, host_rate_per_second, host_burst);
    const int64_t cap = int64_t(host_burst) * milli_per_token;
    slot.milli_tokens = slot.milli_tokens + milli_per_token < cap ? slot.milli_tokens + milli_per_token : cap;
}

} // namespace orvane
