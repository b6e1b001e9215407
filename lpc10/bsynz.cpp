// One pitch epoch of synthesis: an excitation (a glottal pulse with a little
// high-passed noise when voiced, noise with a random doublet when not)
// drives the all-pole predictor, and the epoch is scaled to its RMS.
//
// The filter runs on a normalised scale: its 10 history samples (kept at the
// previous epoch's output scale in exc2[0..9]) are divided by the new RMS, or
// by 8 × the previous RMS when the level rises faster than that, so a jump in
// level leaves at most an eighth of the new level in the old epoch's tail.
#include "lpc10/lpc10_routines.h"
#include "lpc10/lpc10_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvane::lpc10
{

namespace
{

constexpr float pulse_scale = 0.1443418f;
constexpr float max_rms_ratio = 8.0f;
constexpr float doublet_height = 85.5f;
constexpr float max_doublet = 2000.0f;

// Noise sample: random16 shifted right arithmetically by 6 (floor of / 64).
float noise()
{
    return float(int(random16()) >> 6);
}

void voiced_excitation(int length, float* exc, lpc10_decoder_state* st)
{
    const float scale = std::sqrt(float(length)) * pulse_scale;
    for(int n = 0; n < length; n++)
    {
        const float pulse = n < 25 ? kexc[n] * scale : 0.0f;
        const float low = 0.125f * pulse + 0.75f * st->lpi1 + 0.125f * st->lpi2;
        st->lpi2 = st->lpi1;
        st->lpi1 = pulse;
        const float hiss = noise();
        const float high = -0.125f * hiss + 0.25f * st->hpi1 - 0.125f * st->hpi2;
        st->hpi2 = st->hpi1;
        st->hpi1 = hiss;
        exc[n] = low + high;
    }
}

void unvoiced_excitation(int length, float ratio, float* exc)
{
    for(int n = 0; n < length; n++)
        exc[n] = noise();
    // A doublet marks a plosive's burst: + at one sample, - at the next.
    const float height = std::min(doublet_height * ratio, max_doublet);
    const int position = int((uint32_t(int32_t(random16()) + 32768) * uint32_t(length - 1)) >> 16);
    exc[position] += height;
    exc[position + 1] -= height;
}

float rms_of(const float* x, int count)
{
    double sum = 0;
    for(int i = 0; i < count; i++)
        sum += double(x[i]) * x[i];
    return float(std::sqrt(sum / count));
}

} // namespace

short random16()
{
    // Shared by every decoder of the process and never reset.
    static int16_t y[5] = {-21161, -8478, 30892, -10216, 16950};
    static int k = 4, j = 1;
    y[k] = int16_t(uint16_t(uint16_t(y[k]) + uint16_t(y[j])));
    const short out = y[k];
    k = k == 0 ? 4 : k - 1;
    j = j == 0 ? 4 : j - 1;
    return out;
}

float irc2pc(const float* rc, float* pc)
{
    float previous[lpc10_order];
    float product = 1;
    for(int i = 0; i < lpc10_order; i++)
    {
        for(int j = 0; j < i; j++)
            previous[j] = pc[j];
        for(int j = 0; j < i; j++)
            pc[j] = previous[j] - rc[i] * previous[i - 1 - j];
        pc[i] = rc[i];
        product *= 1 - rc[i] * rc[i];
    }
    return 0.7f * std::sqrt(product);
}

void bsynz(const float* pc, float gain, const epoch& e, float* out, lpc10_decoder_state* st)
{
    const int length = e.length;
    const float ratio =
        st->rmso_bsynz > tiny_level ? std::min(e.rms / st->rmso_bsynz, max_rms_ratio) : max_rms_ratio;
    float* exc = st->exc + lpc10_order;
    if(e.voiced)
        voiced_excitation(length, exc, st);
    else
        unvoiced_excitation(length, ratio, exc);
    const float excitation_rms = rms_of(exc, length);
    const float drive = excitation_rms > tiny_level ? gain / excitation_rms : 0.0f;

    float* y = st->exc2;
    const float level = std::min(e.rms, max_rms_ratio * st->rmso_bsynz);
    const float history_scale = level > tiny_level ? 1.0f / level : 0.0f;
    for(int k = 0; k < lpc10_order; k++)
        y[k] *= history_scale;
    for(int n = lpc10_order; n < lpc10_order + length; n++)
    {
        float sum = drive * exc[n - lpc10_order];
        for(int k = 0; k < lpc10_order; k++)
            sum += pc[k] * y[n - 1 - k];
        y[n] = sum;
    }
    const float epoch_rms = rms_of(y + lpc10_order, length);
    const float scale = epoch_rms > tiny_energy ? e.rms / epoch_rms : 0.0f;
    for(int n = 0; n < length; n++)
        out[n] = y[lpc10_order + n] * scale;
    for(int k = 0; k < lpc10_order; k++)
        y[k] = out[length - lpc10_order + k];
    st->rmso_bsynz = e.rms;
}

void deemp(float* x, int count, lpc10_decoder_state* st)
{
    // The memories of a silent stream sink towards denormal numbers: let
    // them rest at zero.
    if(std::fabs(st->deo1) + std::fabs(st->deo2) + std::fabs(st->deo3) + std::fabs(st->dei1) < 1e-20f)
        st->deo1 = st->deo2 = st->deo3 = st->dei1 = st->dei2 = 0;
    for(int i = 0; i < count; i++)
    {
        const float in = x[i];
        const float y = in - 1.9998f * st->dei1 + st->dei2 + 2.5f * st->deo1 - 2.0925f * st->deo2 + 0.585f * st->deo3;
        st->dei2 = st->dei1;
        st->dei1 = in;
        st->deo3 = st->deo2;
        st->deo2 = st->deo1;
        st->deo1 = y;
        x[i] = y;
    }
}

} // namespace orvane::lpc10
