/*
 * Implements the per-window log budget and the one shared budget that replicated objects use.
 */
#include "game/refusal_log.h"

#include "core/log.h"

namespace orvane
{

bool RefusalLogBudget::allow(uint32_t now)
{
    // The unsigned difference stays correct when the game clock wraps; the first call always opens
    // a window at now.
    if(!mStarted || now - mWindowStart >= window_ms)
    {
        mStarted = true;
        mWindowStart = now;
        mLines = 0;
    }
    if(mLines < lines_per_window)
    {
        mLines++;
        return true;
    }
    if(mLines == lines_per_window)
    {
        mLines++;
        ORVANE_LOG("orvane_net", "further refusals from this peer go unlogged for %u ms", window_ms);
    }
    mSuppressed++;
    return false;
}

RefusalLogBudget& replicantRefusalLog()
{
    static RefusalLogBudget budget;
    return budget;
}

} // namespace orvane
