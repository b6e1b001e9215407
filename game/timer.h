#pragma once
// Timer: a millisecond countdown that reports its expiry exactly once and then
// stays at 0 until it is reset. The game, the game types and the objects use
// it for every delay.
//
// Wire form (the Timer codec): the period, then the remaining time, each a
// u32; reading one resets the timer to that remaining time with that period.

#include "core/bit_stream.h"

#include <cstdint>

namespace orvane
{

class Timer
{
public:
    // Period and remaining time both ms. Timer(0) never fires until reset.
    explicit Timer(uint32_t ms = 0) : mPeriod(ms), mCurrent(ms) {}

    // Counts dt ms down. True in the one call that brings the remaining time
    // to 0 (dt at least the remaining time); false otherwise, and always
    // false while it is at 0 already.
    bool update(uint32_t dt);

    // Starts the countdown again from the period.
    void reset() { mCurrent = mPeriod; }
    // Remaining time ms; the period becomes period, or ms when period is 0.
    void reset(uint32_t ms, uint32_t period = 0);

    // 1 for a zero period, otherwise 1 - remaining / period: from 0 towards 1
    // as the countdown runs.
    float getFraction() const;

    uint32_t getCurrent() const { return mCurrent; }
    uint32_t getPeriod() const { return mPeriod; }

private:
    uint32_t mPeriod;
    uint32_t mCurrent;
};

// The Timer codec: always true (a short stream shows in its error flag; the
// timer then keeps its old values).
bool write(bit_stream& stream, const Timer& value);
bool read(bit_stream& stream, Timer& value);

} // namespace orvane
