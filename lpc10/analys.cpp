// One analysis step: the buffers move down a frame, the newest frame is
// filtered and searched for onsets, pitch and voicing, the newest analysis
// window gives an RMS and reflection coefficients, and the parameters of the
// frame two back leave.
#include "lpc10/lpc10_routines.h"

#include <cmath>
#include <cstring>

namespace orvane::lpc10
{

namespace
{

void shift_samples(float* buffer, int length)
{
    memmove(buffer, buffer + frame_length, sizeof(float) * (length - frame_length));
}

void shift_window(int (*bounds)[2])
{
    for(int f = 0; f < 2; f++)
    {
        bounds[f][0] = bounds[f + 1][0] - frame_length;
        bounds[f][1] = bounds[f + 1][1] - frame_length;
    }
}

// Moves every buffer, window, onset and per-frame record down one frame.
void shift_frame(lpc10_encoder_state* st)
{
    shift_samples(st->inbuf, buffer_length);
    shift_samples(st->pebuf, buffer_length);
    shift_samples(st->lpbuf, buffer_length + lp_history);
    shift_samples(st->ivbuf, buffer_length - iv_first);
    shift_window(st->vwin);
    shift_window(st->awin);
    st->obound[0] = st->obound[1];
    st->obound[1] = st->obound[2];
    st->obound[2] = 0;
    memmove(st->voibuf[0], st->voibuf[1], sizeof(st->voibuf[0]) * 3);
    st->rmsbuf[0] = st->rmsbuf[1];
    st->rmsbuf[1] = st->rmsbuf[2];
    memmove(st->rcbuf[0], st->rcbuf[1], sizeof(st->rcbuf[0]) * 2);

    int kept = 0;
    for(int i = 0; i < st->osptr; i++)
        if(st->osbuf[i] >= frame_length)
            st->osbuf[kept++] = st->osbuf[i] - frame_length;
    st->osptr = kept;
    st->lasti -= frame_length;
}

// The new samples on the × 4096 scale less the DC bias, which follows their
// sum by one step a frame.
void load_newest(const float* speech, lpc10_encoder_state* st)
{
    float sum = 0;
    for(int i = 0; i < frame_length; i++)
    {
        const float x = 4096.0f * speech[i] - st->bias;
        st->inbuf[newest_first + i] = x;
        sum += x;
    }
    if(sum > frame_length)
        st->bias += 1;
    else if(sum < -frame_length)
        st->bias -= 1;
}

// RMS and reflection coefficients of the newest analysis window.
void analyse_window(lpc10_encoder_state* st)
{
    const int first = st->awin[2][0];
    const int count = st->awin[2][1] - first + 1;
    float window[lpc10_order + buffer_length];
    dcbias(st->pebuf + first - lpc10_order, window, count + lpc10_order, lpc10_order);
    st->rmsbuf[2] = energy(window + lpc10_order, count);
    invert(mload(window + lpc10_order, count), st->rcbuf[2]);
    rcchk(st->rcbuf[1], st->rcbuf[2]);
}

} // namespace

void preemp(const float* in, float* out, int count, float coef, float* z)
{
    float previous = *z;
    for(int i = 0; i < count; i++)
    {
        const float x = in[i];
        out[i] = x - coef * previous;
        previous = x;
    }
    *z = previous;
}

void dcbias(const float* in, float* out, int count, int mean_first)
{
    float sum = 0;
    for(int i = mean_first; i < count; i++)
        sum += in[i];
    const float mean = count > mean_first ? sum / float(count - mean_first) : 0.0f;
    for(int i = 0; i < count; i++)
        out[i] = in[i] - mean;
}

float energy(const float* x, int count)
{
    float sum = 0;
    for(int i = 0; i < count; i++)
        sum += x[i] * x[i];
    return count > 0 ? std::sqrt(sum / float(count)) : 0.0f;
}

frame_parameters analys(const float* speech, lpc10_encoder_state* st)
{
    shift_frame(st);
    load_newest(speech, st);
    preemp(st->inbuf + newest_first, st->pebuf + newest_first, frame_length, 0.9375f, &st->zpre);
    onset(st);
    placev(st);
    lpfilt(st->inbuf, st->lpbuf + lp_history, newest_first, frame_length);
    ivfilt(st);

    const pitch_search search = tbdm(st);
    voicin(st, 0, search);
    voicin(st, 1, search);
    const int pitch_index = dyptrk(search, st);

    placea(st, search.mintau);
    analyse_window(st);

    frame_parameters out;
    out.voice[0] = st->voibuf[1][0];
    out.voice[1] = st->voibuf[1][1];
    out.pitch_index = pitch_index;
    out.rms = st->rmsbuf[0];
    memcpy(out.rc, st->rcbuf[0], sizeof(out.rc));
    return out;
}

} // namespace orvane::lpc10
