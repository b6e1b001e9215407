/*
 * Meters one client's relayed voice: a call is first refused when too large, then the budget is
 * refilled for the time passed, and a call costing more speech than remains is refused without
 * being charged.
 */
#include "game/voice_relay_budget.h"

#include "lpc10/lpc10.h"

#include <algorithm>

namespace orvane
{

uint32_t VoiceRelayBudget::countFrames(const byte_buffer& data)
{
    const uint8_t* const bytes = data.get_buffer();
    const uint32_t length = data.get_buffer_size();
    uint32_t frames = 0;
    // Each frame's first byte gives that frame's length, so the walk hops frame to frame; a last
    // frame running past the end still counts.
    for(uint32_t at = 0; at < length; at += uint32_t(vbr_lpc10_frame_length(bytes[at])))
        frames++;
    return frames;
}

void VoiceRelayBudget::refill(uint32_t now_ms)
{
    if(!mStarted)
    {
        // The first call only starts the clock; the budget begins full.
        mStarted = true;
        mLastMs = now_ms;
        return;
    }
    // Game time only runs forward; unsigned difference survives its wrap.
    const uint64_t elapsed = uint32_t(now_ms - mLastMs);
    mLastMs = now_ms;
    // 64-bit so the product cannot overflow: 100 ms earns 100 × 2 × 8000 / 1000 = 1600 samples,
    // capped at capacity.
    const uint64_t earned = elapsed * relay_rate_seconds * samples_per_second / 1000;
    mSamples = uint32_t(std::min<uint64_t>(capacity, mSamples + earned));
}

VoiceRelayBudget::Verdict VoiceRelayBudget::admit(const byte_buffer& data, uint32_t now_ms)
{
    if(data.get_buffer_size() > max_payload_bytes)
        return TooLarge;
    const uint32_t frames = countFrames(data);
    if(frames > max_frames_per_call)
        return TooLarge;
    refill(now_ms);
    const uint32_t cost = frames * samples_per_frame;
    if(cost > mSamples)
        return TooFast;
    mSamples -= cost;
    return Relay;
}

} // namespace orvane
