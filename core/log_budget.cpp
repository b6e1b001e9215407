/*
 * Token bucket for log lines. allow refills tokens from the time since _last_refill, spends one
 * token per written line, and counts refusals in _unlogged until the next allowed line reports
 * them.
 */
#include "core/log_budget.h"

namespace orvane
{

log_budget::log_budget(uint32_t burst, int64_t interval_ms)
    : _burst(burst), _interval_ms(interval_ms), _tokens(burst), _last_refill(0), _unlogged(0)
{
}

bool log_budget::allow(time now, uint64_t& skipped)
{
    // One token per interval, up to the burst.
    const int64_t elapsed = (now - _last_refill).get_milliseconds();
    if(elapsed < 0 || elapsed >= _interval_ms * _burst)
    {
        _tokens = _burst;
        _last_refill = now;
    }
    else if(elapsed >= _interval_ms)
    {
        // Example with burst 8 and interval 1000: an elapsed 2500 adds 2 tokens and moves
        // _last_refill on by 2000, so the other 500 count toward the next token.
        const int64_t refills = elapsed / _interval_ms;
        _tokens = uint32_t(_tokens + refills < _burst ? _tokens + refills : _burst);
        _last_refill = _last_refill + time(refills * _interval_ms);
    }
    if(_tokens == 0)
    {
        _unlogged++;
        return false;
    }
    _tokens--;
    skipped = _unlogged;
    _unlogged = 0;
    return true;
}

} // namespace orvane
