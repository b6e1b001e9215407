#include "notify_sockets/request_rate_limit.h"

#include "core/memory_functions.h"

#include <initializer_list>

namespace orvane
{

namespace
{
constexpr int64_t milli_per_token = 1000;
// Each of a host's two buckets holds half its burst and refills at half its
// rate.
static_assert(request_rate_limit::host_burst % 2 == 0 && request_rate_limit::host_rate_per_second % 2 == 0);
constexpr uint32_t bucket_burst = request_rate_limit::host_burst / 2;
constexpr uint32_t bucket_rate_per_second = request_rate_limit::host_rate_per_second / 2;
constexpr int64_t full_bucket = int64_t(bucket_burst) * milli_per_token;
static_assert(request_rate_limit::repeat_reserve + request_rate_limit::newcomer_reserve <
              request_rate_limit::total_burst);
} // namespace

request_rate_limit::request_rate_limit(uint64_t key) : _key(key), _slots(nullptr)
{
    reset_total();
}

request_rate_limit::~request_rate_limit()
{
    delete[] _slots;
}

void request_rate_limit::reset_total()
{
    _total = bucket{int64_t(total_burst) * milli_per_token, time(0)};
}

void request_rate_limit::set_key(uint64_t key)
{
    _key = key;
    delete[] _slots;
    _slots = nullptr;
    _repeats.clear();
    reset_total();
}

// Two rounds of multiply and fold over the value mixed with the key: every
// bit of the value and of the key reaches both halves of the result.
uint64_t request_rate_limit::hash(uint64_t value) const
{
    uint64_t mixed = (value ^ _key) * 0x9E3779B97F4A7C15ull;
    mixed ^= mixed >> 29;
    mixed = (mixed + (_key >> 32)) * 0xBF58476D1CE4E5B9ull;
    mixed ^= mixed >> 32;
    return mixed;
}

request_rate_limit::bucket_pair request_rate_limit::buckets_of(uint32_t host, time now)
{
    if(!_slots)
    {
        // Full, and untouched for long enough that their first host is a
        // newcomer.
        _slots = new(__FILE__, __LINE__) bucket[2 * table_size];
        for(uint32_t i = 0; i < 2 * table_size; i++)
            _slots[i] = bucket{full_bucket, now - time(newcomer_unseen_ms)};
    }
    // Each table takes its slot from a half of the hash of its own.
    const uint64_t mixed = hash(host);
    bucket& first = _slots[mixed % table_size];
    bucket& second = _slots[table_size + (mixed >> 32) % table_size];
    const bool newcomer = (now - first.last_refill).get_milliseconds() >= newcomer_unseen_ms ||
                          (now - second.last_refill).get_milliseconds() >= newcomer_unseen_ms;
    refill(first, now, bucket_rate_per_second, bucket_burst);
    refill(second, now, bucket_rate_per_second, bucket_burst);
    if(first.milli_tokens >= second.milli_tokens)
        return bucket_pair{&first, &second, newcomer};
    return bucket_pair{&second, &first, newcomer};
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

// One token of the overall bucket, if the request's rank may have it: a
// repeat down to the last, a newcomer down to the repeats' reserve, anyone
// else down to both reserves.
bool request_rate_limit::take_total(const bucket_pair& buckets, bool repeat, time now)
{
    refill(_total, now, total_rate_per_second, total_burst);
    uint32_t reserved = 0;
    if(!repeat)
        reserved = buckets.newcomer ? repeat_reserve : repeat_reserve + newcomer_reserve;
    if(_total.milli_tokens < (int64_t(reserved) + 1) * milli_per_token)
        return false;
    _total.milli_tokens -= milli_per_token;
    return true;
}

request_verdict request_rate_limit::allow(uint32_t host, uint64_t initiator_nonce, time now)
{
    const bucket_pair buckets = buckets_of(host, now);
    const request_repeats::lookup request = _repeats.find(hash(hash(initiator_nonce) ^ host), now);
    if(buckets.fuller->milli_tokens + buckets.other->milli_tokens < milli_per_token)
    {
        _repeats.remember_refusal(request, now);
        return request_verdict::over_host_rate;
    }
    if(!take_total(buckets, request.repeat, now))
    {
        _repeats.remember_refusal(request, now);
        return request_verdict::over_total_rate;
    }
    // The host's token comes from the fuller bucket, and from the other for
    // what the fuller lacks.
    const int64_t from_fuller =
        buckets.fuller->milli_tokens < milli_per_token ? buckets.fuller->milli_tokens : milli_per_token;
    buckets.fuller->milli_tokens -= from_fuller;
    buckets.other->milli_tokens -= milli_per_token - from_fuller;
    _repeats.forget(request);
    return request_verdict::answer;
}

void request_rate_limit::refund(uint32_t host, time now)
{
    // To the emptier bucket first, each up to its half of the burst.
    const bucket_pair buckets = buckets_of(host, now);
    int64_t left = milli_per_token;
    for(bucket* b : {buckets.other, buckets.fuller})
    {
        const int64_t room = full_bucket - b->milli_tokens;
        const int64_t given = left < room ? left : room;
        b->milli_tokens += given;
        left -= given;
    }
}

} // namespace orvane
