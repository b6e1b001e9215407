// Quantisation of the frame parameters into codes (encode) and back
// (decode). Frames carry no error protection.
#include "lpc10/lpc10_routines.h"
#include "lpc10/lpc10_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvane::lpc10
{

namespace
{

// rmst is descending: levels at even entries, thresholds between them at odd
// ones. The first entry not above the RMS decides the code.
int rms_code(float rms)
{
    const long rounded = std::min(std::lrint(rms), 1023L);
    int low = 0, high = 64;
    while(low < high)
    {
        const int middle = (low + high) / 2;
        if(rmst[middle] <= float(rounded))
            high = middle;
        else
            low = middle + 1;
    }
    return std::max(0, (63 - low) / 2);
}

int log_area_code(long code)
{
    const int magnitude = entab6[std::min(std::labs(code) / 512, 63L)];
    return code < 0 ? -magnitude : magnitude;
}

// RC3..RC10; table is the coefficient's place in the encoder's tables, which
// run from RC10 down.
int uniform_code(long code, int table)
{
    const long scaled = std::lrint(float(code / 2 + enadd[table]) * enscl[table]);
    const long limited = std::clamp(scaled, -127L, 127L);
    const long quantised = limited / (1L << enbits[table]);
    return int(limited < 0 ? quantised - 1 : quantised);
}

} // namespace

frame_codes encode(const frame_parameters& parameters)
{
    frame_codes out;
    out.irms = rms_code(parameters.rms);
    if(parameters.voice[0] && parameters.voice[1])
        out.ipitv = entau[parameters.pitch_index];
    else
        out.ipitv = 2 * parameters.voice[0] + parameters.voice[1];
    for(int k = 0; k < lpc10_order; k++)
    {
        const long code = std::lrint(parameters.rc[k] * 32768.0f);
        out.irc[k] = k < 2 ? log_area_code(code) : uniform_code(code, lpc10_order - 1 - k);
    }
    return out;
}

decoded_parameters decode(const frame_codes& codes, lpc10_decoder_state* st)
{
    decoded_parameters out;
    out.voice[0] = codes.ipitv == 0 || codes.ipitv == 1 ? 0 : 1;
    out.voice[1] = codes.ipitv == 0 || codes.ipitv == 2 ? 0 : 1;
    out.pitch = detau[codes.ipitv & 127];
    if(out.pitch <= 4 || out.voice[0] != out.voice[1])
        out.pitch = st->iptold;
    if(out.voice[0] && out.voice[1])
        st->iptold = out.pitch;
    out.rms = rmst[62 - 2 * std::clamp(codes.irms, 0, 31)];

    for(int k = 0; k < lpc10_order; k++)
    {
        const int step = 1 << (15 - nbit[k]);
        int value;
        if(k < 2)
        {
            const int magnitude = std::abs(codes.irc[k]);
            value = magnitude > 15 ? 0 : detab7[2 * magnitude] * step;
            if(codes.irc[k] < 0)
                value = -value;
        }
        else
        {
            value = int(float(codes.irc[k] * step + qb[k - 2]) * descl[k - 2] + deadd[k - 2]);
        }
        out.rc[k] = float(value) / 16384.0f;
    }
    return out;
}

} // namespace orvane::lpc10
