/*
 * Runs a millisecond countdown that reports the step reaching 0 exactly once, gives progress as a
 * fraction of the period, and moves the period and remaining time through a bit stream.
 */
#include "game/timer.h"

#include "core/base_type_io.h"

namespace orvane
{

bool Timer::update(uint32_t dt)
{
    if(mCurrent == 0)
        return false;
    // A step at least as long as the time left ends the countdown: with 30 ms left, update(50)
    // returns true and leaves 0, and the next call returns false.
    if(dt >= mCurrent)
    {
        mCurrent = 0;
        return true;
    }
    mCurrent -= dt;
    return false;
}

void Timer::reset(uint32_t ms, uint32_t period)
{
    mCurrent = ms;
    // A zero period takes ms, so reset(fire, 0) makes the whole remaining time the period and
    // getFraction starts at 0.
    mPeriod = period ? period : ms;
}

float Timer::getFraction() const
{
    if(mPeriod == 0)
        return 1.0f;
    return 1.0f - float(mCurrent) / float(mPeriod);
}

bool write(bit_stream& stream, const Timer& value)
{
    write(stream, value.getPeriod());
    write(stream, value.getCurrent());
    return true;
}

bool read(bit_stream& stream, Timer& value)
{
    unsigned int period = 0;
    unsigned int current = 0;
    if(read(stream, period) && read(stream, current))
        value.reset(current, period);
    return true;
}

} // namespace orvane
