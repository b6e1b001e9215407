// Synthesis of one frame: the new frame's parameters are interpolated with
// the previous frame's over pitch epochs, each epoch is synthesised and
// de-emphasised into the synthesis buffer, and the buffer's oldest 180
// samples leave as 16-bit output.
//
// Synthesis buffer positions: the new frame's parameters describe the
// samples around position 205 (its first half 115..204, its second half
// 205..294) and the previous frame's those around 25, which makes the
// codec's delay from input to output exactly three frames. Epochs are
// appended from buflen while the next one still fits in the 360 samples, so
// after a frame at least 205 samples are ready and the oldest 180 leave.
#include "lpc10/lpc10_routines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvane::lpc10
{

namespace
{

constexpr int synthesis_length = 360;

float log_area(float rc)
{
    return std::log((1.0f + rc) / (1.0f - rc));
}

float from_log_area(float ratio)
{
    return std::tanh(0.5f * ratio);
}

// Parameters at position pos of the synthesis buffer.
struct frame_point
{
    int voiced;
    float pitch;
    float rms;
    float rc[lpc10_order];
};

constexpr int new_frame_centre = 205;
constexpr int new_frame_start = new_frame_centre - frame_length / 2;

frame_point point_at(int pos, const decoded_parameters& now, const lpc10_decoder_state* st)
{
    const bool in_new_frame = pos >= new_frame_start;
    const int centre = in_new_frame ? new_frame_centre : new_frame_centre - frame_length;
    const int half = pos >= centre ? 1 : 0;
    frame_point out;
    out.voiced = in_new_frame ? now.voice[half] : st->ivoico[half];

    // Weight of the new frame: 0 at the previous frame's centre, 1 at the
    // new frame's.
    const float w = std::clamp(float(pos - new_frame_centre + frame_length) / float(frame_length), 0.0f, 1.0f);
    const bool both_voiced = now.voice[0] && now.voice[1] && st->ivoico[0] && st->ivoico[1];
    const bool same_voicing = now.voice[0] == st->ivoico[0] && now.voice[1] == st->ivoico[1];

    if(both_voiced)
        out.pitch = (1 - w) * float(st->ipito) + w * float(now.pitch);
    else
        out.pitch = float(in_new_frame ? now.pitch : st->ipito);

    if(same_voicing)
    {
        out.rms = (1 - w) * st->rmso + w * now.rms;
        for(int k = 0; k < lpc10_order; k++)
            out.rc[k] = from_log_area((1 - w) * log_area(st->rco[k]) + w * log_area(now.rc[k]));
    }
    else
    {
        out.rms = in_new_frame ? now.rms : st->rmso;
        memcpy(out.rc, in_new_frame ? now.rc : st->rco, sizeof(out.rc));
    }
    return out;
}

void remember(const decoded_parameters& now, lpc10_decoder_state* st)
{
    st->ivoico[0] = now.voice[0];
    st->ivoico[1] = now.voice[1];
    st->ipito = now.pitch;
    st->rmso = now.rms;
    memcpy(st->rco, now.rc, sizeof(st->rco));
}

short to_output(float value)
{
    // × 4096 scale to 16 bits; a value that is not a number leaves as 0.
    const float scaled = 8.0f * value;
    if(!(scaled > -32768.0f))
        return scaled <= -32768.0f ? -32768 : 0;
    if(scaled >= 32767.0f)
        return 32767;
    return short(std::lrint(scaled));
}

} // namespace

int pitsyn(const decoded_parameters& now, epoch* epochs, lpc10_decoder_state* st)
{
    if(st->first)
    {
        remember(now, st);
        st->first = 0;
    }
    int count = 0;
    int pos = st->buflen;
    while(count < max_epochs)
    {
        const frame_point point = point_at(pos, now, st);
        const int length = int(std::lrint(point.pitch + 0.5f));
        if(pos + length > synthesis_length)
            break;
        epoch& e = epochs[count++];
        e.length = length;
        e.voiced = point.voiced;
        e.rms = point.rms;
        memcpy(e.rc, point.rc, sizeof(e.rc));
        pos += length;
    }
    remember(now, st);
    return count;
}

void synths(decoded_parameters now, short* out, lpc10_decoder_state* st)
{
    now.pitch = std::clamp(now.pitch, min_pitch, max_pitch);
    for(float& rc : now.rc)
        rc = std::clamp(rc, -0.99f, 0.99f);

    epoch epochs[max_epochs];
    const int count = pitsyn(now, epochs, st);
    for(int i = 0; i < count; i++)
    {
        float pc[lpc10_order];
        const float gain = irc2pc(epochs[i].rc, pc);
        float* target = st->buf + st->buflen;
        bsynz(pc, gain, epochs[i], target, st);
        deemp(target, epochs[i].length, st);
        st->buflen += epochs[i].length;
    }

    for(int i = 0; i < frame_length; i++)
        out[i] = to_output(st->buf[i]);
    st->buflen -= frame_length;
    memmove(st->buf, st->buf + frame_length, sizeof(float) * st->buflen);
}

} // namespace orvane::lpc10
