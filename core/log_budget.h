#pragma once
// A budget for the log lines that someone outside can cause: up to burst
// lines at once, then one more for every interval that passes. What goes
// over the budget is only counted; the next line that is written says how
// many were left out. Peers that send refused datagrams by the thousand thus
// add a few lines to the log, and an operator can still read why.
//
// A member of whatever logs such lines; not thread-safe.

#include "core/time.h"

#include <cstdint>

namespace orvane
{

class log_budget
{
public:
    static constexpr uint32_t default_burst = 8;
    static constexpr int64_t default_interval_ms = 1000;

    explicit log_budget(uint32_t burst = default_burst, int64_t interval_ms = default_interval_ms);

    // Spends a line at now. True when the line may be written; skipped then
    // holds how many lines were refused since the last one written. A clock
    // set back restarts the interval.
    bool allow(time now, uint64_t& skipped);

private:
    uint32_t _burst;
    int64_t _interval_ms;
    uint32_t _tokens;
    time _last_refill;
    uint64_t _unlogged;
};

} // namespace orvane
