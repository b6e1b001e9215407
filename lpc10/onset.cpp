// Onsets and window placement. An onset is a sudden change of the spectral
// tilt, seen as a steep slope of the first-order predictor coefficient of the
// pre-emphasised speech; the voicing window steps off an onset so that it
// covers one side of it only, and the analysis window of voiced speech spans
// whole pitch periods.
#include "lpc10/lpc10_routines.h"

#include <algorithm>
#include <cmath>

namespace orvane::lpc10
{

namespace
{

constexpr float slope_threshold = 1.7f;
constexpr int hysteresis_samples = 10;
constexpr int max_onsets = 10;
// Memory of the running sums: about 64 samples.
constexpr float sum_decay = 63.0f / 64.0f;
constexpr int window_centre = (window_first + window_last + 1) / 2; // 385

// The first-order predictor coefficient after one more sample.
float predictor_coefficient(float x, float previous, lpc10_encoder_state* st)
{
    st->n = sum_decay * st->n + x * previous;
    st->d = sum_decay * st->d + previous * previous;
    if(st->d < 1e-6f)
    {
        // Silence: let the sums rest at zero instead of sinking into denormals.
        st->n = 0;
        st->d = 0;
        return 0;
    }
    return st->n / st->d;
}

// Slope: the sum of the newest 8 coefficients less the sum of the 8 before.
float update_slope(float coefficient, lpc10_encoder_state* st)
{
    st->l2sum1 += coefficient - 2.0f * st->l2buf[st->l2ptr2] + st->l2buf[st->l2ptr1];
    st->l2buf[st->l2ptr1] = coefficient;
    st->l2ptr1 = (st->l2ptr1 + 1) & 15;
    st->l2ptr2 = (st->l2ptr2 + 1) & 15;
    return st->l2sum1;
}

} // namespace

void onset(lpc10_encoder_state* st)
{
    for(int i = newest_first; i < buffer_length; i++)
    {
        st->fpc = predictor_coefficient(st->pebuf[i], st->pebuf[i - 1], st);
        const float slope = update_slope(st->fpc, st);
        if(std::fabs(slope) > slope_threshold)
        {
            // The onset sits in the middle of the 16 coefficients compared.
            if(!st->hyst && st->osptr < max_onsets)
                st->osbuf[st->osptr++] = i - 8;
            st->hyst = 1;
            st->lasti = i;
        }
        else if(st->hyst && i - st->lasti >= hysteresis_samples)
        {
            st->hyst = 0;
        }
    }
}

void placev(lpc10_encoder_state* st)
{
    int first = window_first;
    int last = window_last;
    st->obound[2] = 0;
    for(int i = 0; i < st->osptr; i++)
    {
        const int q = st->osbuf[i];
        if(q <= window_first || q > window_last)
            continue;
        if(q <= window_centre)
        {
            first = q;
            last = q + window_length - 1;
        }
        else
        {
            first = q - window_length;
            last = q - 1;
        }
        st->obound[2] = 1;
        break;
    }
    st->vwin[2][0] = first;
    st->vwin[2][1] = last;
}

void placea(lpc10_encoder_state* st, int mintau)
{
    const bool voiced = st->voibuf[3][0] || st->voibuf[3][1];
    if(!voiced || mintau < min_pitch)
    {
        st->awin[2][0] = st->vwin[2][0];
        st->awin[2][1] = st->vwin[2][1];
        return;
    }
    const int length = mintau * std::max(1, window_length / mintau);
    int first = window_centre - length / 2;
    if(st->voibuf[2][1])
    {
        // Keep the whole periods in step with the previous window.
        const int previous = st->awin[1][0];
        first = previous + int(std::lrint(float(first - previous) / float(mintau))) * mintau;
    }
    first = std::clamp(first, lpc10_order, buffer_length - length);
    st->awin[2][0] = first;
    st->awin[2][1] = first + length - 1;
}

} // namespace orvane::lpc10
