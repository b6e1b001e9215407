#pragma once
// A budget for lines that come by the thousand when someone outside floods
// the program, counted per period: the first burst lines of each period are
// written, the rest are only counted, and once a period that left lines out
// is over, one summary says how many events it had in all. Unlike
// log_budget, whose count of left-out lines waits for the next line written,
// the summary is due when its period ends: the owner asks for it on its own
// clock, so a flood that stops is still summed up.
//
// A period starts at the first event after the last one ended. A member of
// whatever logs such lines; not thread-safe.

#include "core/time.h"

#include <cstdint>

namespace orvane
{

class log_tally
{
public:
    log_tally(uint32_t burst, int64_t period_ms);

    // Counts one event at now; true when its lines may be written.
    bool allow(time now);
    // True once for each period over at now that left lines out; count then
    // holds every event of that period, written or not. A clock set back
    // ends the period.
    bool take_summary(time now, uint64_t& count);

private:
    // Ends the open period when it is over at now.
    void close_if_over(time now);

    uint32_t _burst;
    int64_t _period_ms;
    bool _open;
    time _period_start;
    uint64_t _events;   // in the open period
    bool _left_out;     // the open period refused a line
    uint64_t _unsummed; // events of a closed period still to be summed up, 0 when none
};

} // namespace orvane
