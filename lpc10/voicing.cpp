// Voicing: per half frame, a linear discriminant over measures of
// periodicity, spectral tilt, zero crossings and level decides voiced or
// unvoiced, against a threshold that depends on the tracked signal-to-noise
// ratio; a half that disagrees with both its neighbours is then overruled.
#include "lpc10/lpc10_routines.h"
#include "lpc10/lpc10_tables.h"

#include <algorithm>
#include <cmath>

namespace orvane::lpc10
{

namespace
{

constexpr int half_length = window_length / 2;

struct correlation
{
    float xy = 0, xx = 0, yy = 0;
    void add(float x, float y)
    {
        xy += x * y;
        xx += x * x;
        yy += y * y;
    }
    float normalised() const { return xx > tiny_energy && yy > tiny_energy ? xy / std::sqrt(xx * yy) : 0.0f; }
};

float zero_crossing_rate(const float* x, int first, int count, float dither)
{
    // The dither changes sign at each sample, so a signal well below it
    // crosses zero at every sample.
    auto dithered = [&](int n) { return x[n] + ((n & 1) ? -dither : dither); };
    int crossings = 0;
    for(int n = first; n < first + count; n++)
        if((dithered(n) >= 0) != (dithered(n - 1) >= 0))
            crossings++;
    return float(crossings) / float(count);
}

// The discriminant's inputs, in the order of the rows of vdc.
void discriminant_inputs(const voicing_measures& m, const lpc10_encoder_state* st, float* out)
{
    out[0] = 1.0f;
    out[1] = std::max(m.qb, m.qf);
    out[2] = 1.0f - m.amdf_ratio;
    out[3] = m.zc;
    out[4] = m.rc1;
    out[5] = m.fbe > tiny_level ? std::min(m.lbe / m.fbe, 1.5f) : 0.0f;
    out[6] = std::clamp(std::log2((m.fbe + 1.0f) / (st->sfbue + 1.0f)), -2.0f, 6.0f);
}

int snr_band(float snr)
{
    if(snr < 128.0f)
        return 0;
    return snr < 512.0f ? 1 : 2;
}

// Noise-floor and voiced-level estimates, the signal-to-noise ratio and the
// dither follow each decision.
void track_levels(lpc10_encoder_state* st, const voicing_measures& m, bool voiced)
{
    if(voiced)
    {
        st->fbve = 0.875f * st->fbve + 0.125f * m.fbe;
        st->lbve = 0.875f * st->lbve + 0.125f * m.lbe;
    }
    else
    {
        // The floor follows the quieter of two successive unvoiced halves,
        // falling fast and rising slowly, so fricatives barely lift it.
        st->ofbue = st->fbue;
        st->fbue = m.fbe;
        st->olbue = st->lbue;
        st->lbue = m.lbe;
        const float full = std::min(st->fbue, st->ofbue);
        const float low = std::min(st->lbue, st->olbue);
        st->sfbue = full < st->sfbue ? 0.5f * (st->sfbue + full) : 0.95f * st->sfbue + 0.05f * full;
        st->slbue = low < st->slbue ? 0.5f * (st->slbue + low) : 0.95f * st->slbue + 0.05f * low;
    }
    const float ratio = 64.0f * st->fbve / std::max(st->sfbue, 1.0f);
    st->snr = std::min(0.75f * st->snr + 0.25f * ratio, 65536.0f);
    st->dither = std::clamp(st->sfbue, 1.0f, 20.0f);
}

// A half of the frame two back that differs from both its neighbours
// follows them.
void smooth(lpc10_encoder_state* st)
{
    const int before = st->voibuf[0][1];
    int& first = st->voibuf[1][0];
    int& second = st->voibuf[1][1];
    const int after = st->voibuf[2][0];
    if(before == second && first != before)
        first = before;
    if(first == after && second != after)
        second = after;
}

} // namespace

voicing_measures vparms(const lpc10_encoder_state* st, int half, const pitch_search& search)
{
    const float* x = st->inbuf;
    const float* lp = st->lpbuf + lp_history;
    const int first = st->vwin[2][0] + half * half_length;
    const int lag = search.mintau;

    voicing_measures m;
    m.zc = zero_crossing_rate(x, first, half_length, st->dither);
    float low = 0, full = 0;
    correlation tilt, back, forward;
    int forward_pairs = 0;
    for(int n = first; n < first + half_length; n++)
    {
        low += std::fabs(lp[n]);
        full += std::fabs(x[n]);
        tilt.add(x[n], x[n - 1]);
        back.add(lp[n], lp[n - lag]);
        if(n + lag < buffer_length)
        {
            forward.add(lp[n], lp[n + lag]);
            forward_pairs++;
        }
    }
    m.lbe = low / half_length;
    m.fbe = full / half_length;
    m.rc1 = tilt.xx > tiny_energy ? tilt.xy / tilt.xx : 0.0f;
    m.qb = back.normalised();
    // Too few pairs ahead within the buffer say nothing.
    m.qf = forward_pairs >= half_length / 2 ? forward.normalised() : m.qb;
    const float largest = search.amdf[search.maxptr];
    m.amdf_ratio = largest > tiny_level ? search.amdf[search.minptr] / largest : 1.0f;
    return m;
}

void voicin(lpc10_encoder_state* st, int half, const pitch_search& search)
{
    const voicing_measures m = vparms(st, half, search);
    float inputs[7];
    discriminant_inputs(m, st, inputs);
    float value = 0;
    for(int i = 0; i < 7; i++)
        value += vdc[i] * inputs[i];
    const bool voiced = value > vdcl[snr_band(st->snr)];
    st->voibuf[3][half] = voiced ? 1 : 0;
    track_levels(st, m, voiced);
    if(half == 1)
        smooth(st);
}

} // namespace orvane::lpc10
