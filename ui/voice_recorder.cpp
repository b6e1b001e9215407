/*
 * Captures push-to-talk voice in steps. start empties the capture, idle runs process on the timer,
 * and stop runs one last process before dropping the buffer. Each process appends the newly
 * captured samples to the pending buffer and levels only that new tail. It then takes whole frames
 * off the front, a call at a time, until less than a frame remains. The meter is drawn from the
 * peak the last step left.
 */
#include "ui/voice_recorder.h"

#include "core/memory_functions.h"
#include "game/game_connection.h"
#include "lumarc/canvas.h"
#include "ui/server_connection.h"
#include "vantel/sfx/sfx_object.h"
#include "vantel/ui_globals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orvane
{

namespace
{

constexpr uint32_t bytes_per_sample = sizeof(int16_t);

// The meter, in canvas units.
constexpr float meter_left = 10;
constexpr float meter_right = 110;
constexpr float meter_top = 130;
constexpr float meter_bottom = 145;
constexpr float bar_spacing = 2;
// Bars below this one run from green to yellow, the rest to red.
constexpr uint32_t meter_middle = VoiceRecorder::meter_bars / 2;

} // namespace

VoiceRecorder::VoiceRecorder(const bool& echo) : echo(echo), encoder(new(__FILE__, __LINE__) LPC10VoiceEncoder())
{
}

uint32_t VoiceRecorder::getPendingSamples() const
{
    // samples is null outside a recording (stop nulls it), so the count is 0 then; the byte size
    // is divided by two bytes a sample.
    return samples.is_valid() ? samples->get_buffer_size() / bytes_per_sample : 0;
}

void VoiceRecorder::start()
{
    if(recording)
        return;
    if(!SFXObject::startRecording())
        return;
    // The new buffer is sized to sample_room and then emptied, so the pending count starts at 0.
    samples = new(__FILE__, __LINE__) byte_buffer(sample_room);
    samples->resize(0);
    recording = true;
    peak = 0;
    // The first step comes after first_step_ms; idle rearms the timer with step_ms for every later
    // one.
    timer.reset(first_step_ms);
    // What was captured before the key went down is not part of this.
    SFXObject::captureSamples(samples);
    // Emptying right after capturing discards whatever the source held before the press.
    samples->resize(0);
}

void VoiceRecorder::stop()
{
    if(!recording)
        return;
    // The last step runs while samples is still valid; nulling it afterwards drops the remainder
    // of less than a frame.
    process();
    recording = false;
    SFXObject::stopRecording();
    samples = nullptr;
}

void VoiceRecorder::idle(unsigned ms)
{
    if(!recording || !timer.update(ms))
        return;
    // The timer is rearmed before the step, so a step's own work does not shift the next one.
    timer.reset(step_ms);
    process();
}

void VoiceRecorder::process()
{
    const uint32_t before = getPendingSamples();
    SFXObject::captureSamples(samples);
    // Nothing new was captured, so there is no gain to apply and nothing more to code: the
    // remainder was already below a frame.
    if(getPendingSamples() == before)
        return;
    // Only samples from index before on are scaled; the remainder carried from the last step was
    // scaled already.
    levelNewSamples(before);
    // Less than a frame is kept for the next step.
    for(ref_ptr<byte_buffer> coded = codeOneCall(); coded.is_valid(); coded = codeOneCall())
        send(coded);
}

ref_ptr<byte_buffer> VoiceRecorder::codeOneCall()
{
    const uint32_t frame = encoder->getSamplesPerFrame();
    // Example, with a frame of 160 samples and 1000 pending: 6 frames (if the cap allows), 960
    // samples or 1920 bytes coded, 40 samples kept.
    const uint32_t frames = std::min(getPendingSamples() / frame, max_frames_per_call);
    if(frames == 0)
        return ref_ptr<byte_buffer>();
    const uint32_t bytes = frames * frame * bytes_per_sample;
    const ref_ptr<byte_buffer> part = new(__FILE__, __LINE__) byte_buffer(samples->get_buffer(), bytes);
    const ref_ptr<byte_buffer> coded = encoder->compressBuffer(part);
    const uint32_t left = samples->get_buffer_size() - bytes;
    // The regions overlap, so memmove and not memcpy shifts the remainder to the front.
    memmove(samples->get_buffer(), samples->get_buffer() + bytes, left);
    samples->resize(left);
    framesCoded += frames;
    return coded;
}

void VoiceRecorder::levelNewSamples(uint32_t first)
{
    int16_t* const values = reinterpret_cast<int16_t*>(samples->get_buffer());
    const uint32_t count = getPendingSamples();
    uint32_t largest = 0;
    for(uint32_t i = first; i < count; i++)
    {
        // Widening to int32 before abs keeps -32768 from overflowing; the peak is measured before
        // gain.
        const uint32_t size = uint32_t(std::abs(int32_t(values[i])));
        if(size > largest)
            largest = size;
    }
    peak = largest;

    // Example: envelope 10000 decays to 9500; with a peak of 4000 the floor is 6048, so 9500
    // stands and the gain is 32767/9500, about 3.45, for a peak of 13796.
    envelope = uint32_t(float(envelope) * envelope_decay);
    if(envelope < peak + envelope_floor)
        envelope = peak + envelope_floor;
    // Here the envelope is at least peak + 2048, so it reaches the floor only when the peak is 0.
    if(envelope <= envelope_floor)
        return; // silence is not amplified
    const float gain = float(full_scale) / float(envelope);
    for(uint32_t i = first; i < count; i++)
        values[i] = applyGain(gain, values[i]);
    // The peak is rescaled so the meter shows the level after gain.
    peak = uint32_t(float(peak) * gain);
}

int16_t VoiceRecorder::applyGain(float gain, int16_t sample)
{
    const float scaled = gain * float(sample);
    // Both ends clamp to ±32767, so even -32768 at a gain of 1 comes back as -32767.
    if(scaled > float(full_scale))
        return int16_t(full_scale);
    if(scaled < -float(full_scale))
        return int16_t(-full_scale);
    // For example, 2.9 gives 2 and -2.9 gives -2.
    return int16_t(scaled); // truncated toward zero
}

void VoiceRecorder::send(const ref_ptr<byte_buffer>& coded)
{
    GameConnection* const server = connectedServer();
    if(!server)
        return; // the samples are consumed all the same
    // echo is read at each call, so a change to the option applies from the next call on.
    server->call(&GameConnection::rpc_c2sVoiceChat, echo, coded);
    callsSent++;
}

void VoiceRecorder::render()
{
    // The level runs from 0 to 1, because the gain keeps the peak within full_scale.
    if(recording)
        renderMeter(UIGlobals::get().C, float(peak) / float(full_scale));
}

void VoiceRecorder::renderMeter(canvas& C, float level)
{
    C.colorf(1, 1, 1, 1);
    C.draw_line(vec2(meter_left, meter_top), vec2(meter_left, meter_bottom));
    C.draw_line(vec2(meter_right, meter_top), vec2(meter_right, meter_bottom));
    // Bar i is drawn while i < level × 50. A level of 0.5 draws bars 1 to 24, at x = 12 to 58; bar
    // 49, the highest, lands at 108, inside the right end line at 110.
    for(uint32_t i = 1; float(i) < level * float(meter_bars); i++)
    {
        // Below the middle, red rises from 0 to 1 with green at 1 (green to yellow); from bar 25
        // on, green falls while red stays at 1.
        if(i < meter_middle)
            C.colorf(float(i) / float(meter_middle), 1, 0, 1);
        else
            C.colorf(1, 1 - float(i - meter_middle) / float(meter_middle), 0, 1);
        const float x = meter_left + bar_spacing * float(i);
        C.draw_line(vec2(x, meter_top), vec2(x, meter_bottom));
    }
}

} // namespace orvane
