#pragma once
// VoiceRecorder: push-to-talk voice chat, the in-game screen's member
// (GameUserInterface::VoiceRecorder). R or the pad's left shoulder starts
// it; while it records, every 100 ms (the first step after 250 ms) it takes
// the samples captured since the last step, levels them with an automatic
// gain control, codes them with LPC-10 and, while the client game is
// connected, sends them to the server, which relays them to the other
// clients (and back, with the echo setting on). Releasing the key takes one
// last step and drops what is left of a frame. A call holds at most
// max_frames_per_call frames (what a receiver decodes from one call, and
// the most the server relays in one): a step that comes late, after a slow
// frame, sends its speech in as many calls as it takes.
//
// Gain control: the envelope decays by 5% a step and never falls below the
// step's peak + 2048; samples are scaled by 32767 / envelope once the
// envelope is above 2048, so speech is held near full scale without ever
// clipping, and silence is never amplified.
//
// Samples: 16-bit signed mono at 8000 Hz from the sound manager's capture
// source (SFXObject's capture hooks). Units: ms, samples, canvas units.
//
// Lifetime: as long as the in-game screen; the encoder's state and the
// envelope carry over from one recording to the next. Main thread only.

#include "core/byte_buffer.h"
#include "core/ref_object.h"
#include "game/timer.h"
#include "vantel/voiceCodec.h"

#include <cstdint>

namespace orvane
{

class canvas;

class VoiceRecorder
{
public:
    static constexpr uint32_t first_step_ms = 250;
    static constexpr uint32_t step_ms = 100;
    // The sample buffer's room at the start of a recording, in bytes.
    static constexpr uint32_t sample_room = 1500;
    static constexpr uint32_t envelope_floor = 2048;
    static constexpr float envelope_decay = 0.95f;
    static constexpr int32_t full_scale = 32767;
    static constexpr uint32_t meter_bars = 50;
    static constexpr uint32_t max_frames_per_call = VoiceDecoder::max_frames_per_buffer;

    // echo: the options' voice echo setting, read at every send.
    explicit VoiceRecorder(const bool& echo);

    // Push-to-talk pressed: starts capture (nothing when recording already
    // or when capture cannot start) and throws away what was captured
    // before.
    void start();
    // Released: one last step, then capture stops and an uncoded remainder
    // is dropped. Nothing when not recording.
    void stop();
    // Every tick of the in-game screen.
    void idle(unsigned ms);
    // One step: capture, gain, code and send.
    void process();
    // The level meter, while recording.
    void render();

    // The meter for a level of 0 to 1: two white end lines and the bars
    // from green through yellow to red.
    static void renderMeter(canvas& C, float level);
    // A sample times gain, truncated toward zero and held within ±32767.
    static int16_t applyGain(float gain, int16_t sample);

    bool isRecording() const { return recording; }
    // The last step's largest absolute sample, after gain.
    uint32_t getPeak() const { return peak; }
    uint32_t getEnvelope() const { return envelope; }
    // Samples captured and not coded yet.
    uint32_t getPendingSamples() const;
    // Coded voice calls sent and frames coded, since construction.
    uint32_t getCallsSent() const { return callsSent; }
    uint32_t getFramesCoded() const { return framesCoded; }

private:
    // Steps 2 to 4 of process: the peak of the new samples from index
    // first on, the envelope, and the gain applied to them.
    void levelNewSamples(uint32_t first);
    // The next call: up to max_frames_per_call whole frames from the front
    // of the pending samples, coded; null when less than a frame is pending.
    ref_ptr<byte_buffer> codeOneCall();
    void send(const ref_ptr<byte_buffer>& coded);

    const bool& echo;
    Timer timer;
    ref_ptr<VoiceEncoder> encoder;
    bool recording = false;
    uint32_t peak = 0;
    uint32_t envelope = 0;
    ref_ptr<byte_buffer> samples;
    uint32_t callsSent = 0;
    uint32_t framesCoded = 0;
};

} // namespace orvane
