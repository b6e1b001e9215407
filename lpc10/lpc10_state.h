#pragma once
// The LPC-10 state records, grouped by the routine that owns each memory.
// Both records live from their create call to their destroy call; the init
// functions set the values given beside the fields (every other field 0).
//
// Analysis buffer positions: the 540-sample buffers hold three frames, oldest
// first, and the newest frame's samples are positions 360..539. Position p of
// the low-passed buffer is lpbuf[p + 156] (it keeps 156 older samples); the
// inverse-filtered buffer holds positions 228..539 (position p is
// ivbuf[p - 228]). Window bounds and onsets are positions, first and last
// sample inclusive; every frame they move down by 180.

namespace orvane
{

constexpr int lpc10_order = 10;
constexpr int lpc10_lag_count = 60;

struct lpc10_encoder_state
{
    // hp100: the memories of its two second-order sections.
    float z11, z21, z12, z22;

    // analys
    float inbuf[540]; // speech on the × 4096 scale less the DC bias
    float pebuf[540]; // pre-emphasised
    float lpbuf[696]; // low-passed at 800 Hz, positions -156..539
    float ivbuf[312]; // inverse-filtered low band, positions 228..539
    float bias;       // DC bias, × 4096 scale
    int osbuf[10];    // onset positions, oldest first
    int osptr;        // onsets held in osbuf
    // Per frame, oldest first: 1 when an onset moved its voicing window.
    int obound[3];
    int vwin[3][2]; // voicing window bounds per frame; newest (307, 462)
    int awin[3][2]; // analysis window bounds per frame; newest (307, 462)
    int voibuf[4][2]; // voicing of both halves of four frames, oldest first
    float rmsbuf[3];  // RMS of three frames, oldest first
    float rcbuf[3][lpc10_order];

    // preemp: the previous input sample.
    float zpre;

    // onset: running sums of the first-order predictor, the slope buffer of
    // that predictor's coefficient, and the hysteresis.
    float n;             // running sum of x[i] × x[i-1]
    float d;             // running sum of x[i-1]²; 1.0
    float fpc;           // first-order predictor coefficient n / d
    float l2buf[16];     // the last 16 coefficients
    float l2sum1;        // slope: sum of the newer 8 less the older 8
    int l2ptr1, l2ptr2;  // l2buf positions 8 and 16 samples back; 1 and 9
    int lasti;           // position of the last onset (may be negative)
    int hyst;            // 1 while the slope stays above the threshold

    // voicin: the dither of the zero-crossing count, the signal-to-noise
    // ratio and the level estimates it comes from (mean magnitudes, × 4096
    // scale).
    float dither;             // 20.0
    float snr;                // 64 × voiced / unvoiced level; 1024.0
    float fbve, lbve;         // voiced, full band and low band; 3000 each
    float fbue, ofbue, sfbue; // unvoiced full band: current, previous, smoothed; 187
    float lbue, olbue, slbue; // unvoiced low band, likewise; 93

    // dyptrk
    float s[lpc10_lag_count];    // path cost ending at each lag
    int p[2][lpc10_lag_count];   // back-pointers of the last two frames
    int ipoint;                  // row of p written last
    float alphax;                // smoothed AMDF minimum
};

struct lpc10_decoder_state
{
    // decode
    int iptold; // previous pitch; 60

    // synths
    float buf[360]; // synthesis buffer on the × 4096 scale
    int buflen;     // samples in buf; 180 (zeros)

    // pitsyn: the previous frame's parameters.
    float rmso;      // 1.0
    int first;       // 1 until the first frame is seen
    int ivoico[2];
    int ipito;
    float rco[lpc10_order];

    // bsynz: excitation and filter output of one epoch after 10 history
    // samples, the memories of its two three-tap filters and the previous RMS.
    float exc[166];
    float exc2[166];
    float lpi1, lpi2; // pulse low-pass
    float hpi1, hpi2; // noise high-pass
    float rmso_bsynz;

    // deemp
    float dei1, dei2, deo1, deo2, deo3;
};

} // namespace orvane
