#pragma once
// VoiceRelayBudget: how much voice the server relays for one client. Every
// relayed call is decoded by every other client on its main thread, so a
// client's voice is bounded twice: one call holds at most
// max_frames_per_call frames in at most max_payload_bytes (45 frames of the
// longest kind: the most a client decodes from one call), and over time
// the voice relayed is at most relay_rate_seconds of speech per second,
// with a burst of two full calls. Frames are 1, 4 or 7 bytes and each is
// 22.5 ms of speech, so the budget counts frames, not bytes: a run of
// 1-byte silence frames costs as much to decode as speech. A recorder sends
// about five frames a 100-ms step, under a quarter of the rate, so speech
// is never cut.
//
// A call that does not fit is dropped whole and costs nothing. A member of
// the client's connection on the server; main thread only. Times are the
// server game's milliseconds.

#include "core/byte_buffer.h"
#include "lpc10/lpc10.h"
#include "vantel/voiceCodec.h"

#include <cstdint>

namespace orvane
{

class VoiceRelayBudget
{
public:
    static constexpr uint32_t max_frames_per_call = VoiceDecoder::max_frames_per_buffer;
    static constexpr uint32_t max_payload_bytes = max_frames_per_call * lpc10_max_frame_bytes; // 315
    static constexpr uint32_t samples_per_frame = lpc10_samples_per_frame;
    static constexpr uint32_t samples_per_second = 8000;
    static constexpr uint32_t relay_rate_seconds = 2;
    // The most the budget holds, in samples of speech: two full calls.
    static constexpr uint32_t capacity = 2 * max_frames_per_call * samples_per_frame;

    enum Verdict
    {
        Relay,
        TooLarge, // more bytes or frames than one call may hold
        TooFast,  // the client's budget does not cover it now
    };

    // Whether the call carrying data may be relayed at now_ms; a relayed
    // call's speech is taken from the budget.
    Verdict admit(const byte_buffer& data, uint32_t now_ms);

    // The variable-rate frames in data, the last one possibly cut short.
    static uint32_t countFrames(const byte_buffer& data);

private:
    void refill(uint32_t now_ms);

    uint32_t mSamples = capacity; // speech the client may still send
    uint32_t mLastMs = 0;
    bool mStarted = false;
};

} // namespace orvane
