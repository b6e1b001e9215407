// Pitch: the low band (800 Hz) is whitened by a second-order inverse filter,
// its average magnitude difference function over the 60 lags is searched
// for its minimum, and a dynamic-programming tracker picks a smooth path
// through the curves of successive frames.
#include "lpc10/lpc10_routines.h"
#include "lpc10/lpc10_tables.h"

#include <algorithm>
#include <cmath>

namespace orvane::lpc10
{

namespace
{

constexpr int amdf_centre = 384; // middle of the nominal voicing window
constexpr int amdf_half_span = window_length / 2;
// A shorter lag wins over a multiple when its AMDF is this close.
constexpr float submultiple_tolerance = 1.1f;

float amdf_at(const float* signal, int signal_first, int lag)
{
    float value;
    int ignored_min, ignored_max;
    difmag(signal, signal_first, amdf_centre, amdf_half_span, &lag, 1, &value, &ignored_min, &ignored_max);
    return value;
}

int nearest_lag_index(float lag)
{
    int best = 0;
    for(int i = 1; i < lpc10_lag_count; i++)
        if(std::fabs(float(tau[i]) - lag) < std::fabs(float(tau[best]) - lag))
            best = i;
    return best;
}

// Octave check: a half or a third of the best lag whose AMDF is nearly as low
// is the period, and the best lag a multiple of it.
int prefer_submultiple(const float* amdf, int best)
{
    for(int divisor = 3; divisor >= 2; divisor--)
    {
        const float lag = float(tau[best]) / float(divisor);
        if(lag < float(min_pitch))
            continue;
        const int centre = nearest_lag_index(lag);
        int candidate = centre;
        for(int i = std::max(0, centre - 1); i <= std::min(lpc10_lag_count - 1, centre + 1); i++)
            if(amdf[i] < amdf[candidate])
                candidate = i;
        if(amdf[candidate] <= submultiple_tolerance * amdf[best])
            return candidate;
    }
    return best;
}

// The exact lag between the table's neighbours of the best one.
int refine_lag(const float* signal, int signal_first, const float* amdf, int best)
{
    const int low = best > 0 ? tau[best - 1] + 1 : tau[best];
    const int high = best + 1 < lpc10_lag_count ? tau[best + 1] - 1 : tau[best];
    int lag = tau[best];
    float value = amdf[best];
    for(int candidate = low; candidate <= high; candidate++)
    {
        if(candidate == tau[best])
            continue;
        const float v = amdf_at(signal, signal_first, candidate);
        if(v < value)
        {
            value = v;
            lag = candidate;
        }
    }
    return lag;
}

// For each lag i: the cheapest cost of arriving from any lag j of the
// previous frame, cost[j] + penalty × |i - j|, and that j. A forward and a
// backward sweep find it for all lags at once.
void cheapest_predecessors(const float* cost, float penalty, float* reach, int* from)
{
    for(int i = 0; i < lpc10_lag_count; i++)
    {
        reach[i] = cost[i];
        from[i] = i;
        if(i > 0 && reach[i - 1] + penalty < reach[i])
        {
            reach[i] = reach[i - 1] + penalty;
            from[i] = from[i - 1];
        }
    }
    for(int i = lpc10_lag_count - 2; i >= 0; i--)
        if(reach[i + 1] + penalty < reach[i])
        {
            reach[i] = reach[i + 1] + penalty;
            from[i] = from[i + 1];
        }
}

} // namespace

void lpfilt(const float* inbuf, float* lpbuf, int first, int count)
{
    for(int p = first; p < first + count; p++)
    {
        float sum = 0;
        for(int k = 0; k < 31; k++)
            sum += lpfilt_taps[k] * inbuf[p - k];
        lpbuf[p] = sum;
    }
}

void ivfilt(lpc10_encoder_state* st)
{
    const float* lp = st->lpbuf + lp_history;
    float r[3] = {0, 0, 0};
    for(int n = iv_first; n < buffer_length; n += 4)
        for(int k = 0; k < 3; k++)
            r[k] += lp[n] * lp[n - 4 * k];
    float a1 = 0, a2 = 0;
    if(r[0] > tiny_energy)
    {
        const float k1 = std::clamp(r[1] / r[0], -0.99f, 0.99f);
        const float e1 = r[0] * (1 - k1 * k1);
        const float k2 = std::clamp((r[2] - k1 * r[1]) / e1, -0.99f, 0.99f);
        a1 = k1 * (1 - k2);
        a2 = k2;
    }
    for(int p = newest_first; p < buffer_length; p++)
        st->ivbuf[p - iv_first] = lp[p] - a1 * lp[p - 4] - a2 * lp[p - 8];
}

void difmag(const float* signal, int signal_first, int centre, int half_span, const int* lags, int lag_count,
            float* amdf, int* min_index, int* max_index)
{
    *min_index = 0;
    *max_index = 0;
    for(int i = 0; i < lag_count; i++)
    {
        const int lag = lags[i];
        const float* y = signal - signal_first + centre - half_span - lag / 2;
        float sum = 0;
        for(int m = 0; m < 2 * half_span; m++)
            sum += std::fabs(y[m + lag] - y[m]);
        amdf[i] = sum / float(2 * half_span);
        if(amdf[i] < amdf[*min_index])
            *min_index = i;
        if(amdf[i] > amdf[*max_index])
            *max_index = i;
    }
}

pitch_search tbdm(const lpc10_encoder_state* st)
{
    pitch_search out;
    difmag(st->ivbuf, iv_first, amdf_centre, amdf_half_span, tau, lpc10_lag_count, out.amdf, &out.minptr,
           &out.maxptr);
    const int best = prefer_submultiple(out.amdf, out.minptr);
    out.mintau = refine_lag(st->ivbuf, iv_first, out.amdf, best);
    out.minptr = nearest_lag_index(float(out.mintau));
    return out;
}

int dyptrk(const pitch_search& search, lpc10_encoder_state* st)
{
    // Curves are compared by shape: each is scaled to its largest value
    // (near-silent ones count as flat).
    const float largest = search.amdf[search.maxptr];
    const float scale = largest > tiny_level ? 1.0f / largest : 0.0f;
    st->alphax = 0.75f * st->alphax + 0.25f * search.amdf[search.minptr] * scale;
    // A path pays this much for each step of lag index between frames.
    const float penalty = std::max(st->alphax, 0.05f) / 8.0f;
    float reach[lpc10_lag_count];
    int from[lpc10_lag_count];
    cheapest_predecessors(st->s, penalty, reach, from);

    const int row = st->ipoint ^ 1;
    int best = 0;
    for(int i = 0; i < lpc10_lag_count; i++)
    {
        st->s[i] = search.amdf[i] * scale + reach[i];
        st->p[row][i] = from[i];
        if(st->s[i] < st->s[best])
            best = i;
    }
    const float lowest = st->s[best];
    for(int i = 0; i < lpc10_lag_count; i++)
        st->s[i] -= lowest;
    st->ipoint = row;

    const int previous = st->p[row][best];
    return st->p[row ^ 1][previous];
}

} // namespace orvane::lpc10
