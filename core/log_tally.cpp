/*
 * Per-period rate limit. allow opens a period at the first event after the last one closed, counts
 * every event and admits the first _burst of them. close_if_over runs first in both allow and
 * take_summary, and it folds the count of an over-budget period into _unsummed.
 */
#include "core/log_tally.h"

namespace orvane
{

log_tally::log_tally(uint32_t burst, int64_t period_ms)
    : _burst(burst), _period_ms(period_ms), _open(false), _period_start(0), _events(0), _left_out(false),
      _unsummed(0)
{
}

void log_tally::close_if_over(time now)
{
    const int64_t elapsed = (now - _period_start).get_milliseconds();
    if(!_open || (elapsed >= 0 && elapsed < _period_ms))
        return;
    // Example with burst 5 and 12 events: 5 lines are written, 7 are refused, and all 12 are added
    // here. A summary that has not been taken keeps adding up across periods.
    if(_left_out)
        _unsummed += _events;
    _open = false;
    _events = 0;
    _left_out = false;
}

bool log_tally::allow(time now)
{
    close_if_over(now);
    if(!_open)
    {
        _open = true;
        _period_start = now;
    }
    _events++;
    if(_events <= _burst)
        return true;
    _left_out = true;
    return false;
}

bool log_tally::take_summary(time now, uint64_t& count)
{
    close_if_over(now);
    if(_unsummed == 0)
        return false;
    count = _unsummed;
    _unsummed = 0;
    return true;
}

} // namespace orvane
