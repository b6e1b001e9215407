#pragma once
// The routines of one analysis step and one synthesis step, in the order the
// frame entry points call them. Exposed for the codec's own files and tests;
// callers outside the codec use lpc10.h.
//
// Scales: analysis samples are on the × 4096 scale (a 16-bit sample s enters
// as s / 32768 × 4096); an RMS is on that scale too; reflection coefficients
// use the convention k = <forward error, backward error> / energies, so a
// low-pass spectrum has RC1 > 0, and the predictor is x[n] ≈ Σ pc[k] x[n-k].

#include "lpc10/lpc10_state.h"

namespace orvane::lpc10
{

// Analysis buffer geometry (positions: see lpc10_state.h).
constexpr int frame_length = 180;
constexpr int buffer_length = 540;
constexpr int newest_first = 360;   // first position of the newest frame
constexpr int lp_history = 156;     // lpbuf holds positions -156..539
constexpr int iv_first = 228;       // ivbuf holds positions 228..539
constexpr int window_first = 307;   // nominal voicing and analysis window
constexpr int window_last = 462;
constexpr int window_length = window_last - window_first + 1; // 156
constexpr int max_pitch = 156;
constexpr int min_pitch = 20;

// A level (× 4096 scale) or an energy (its square, summed) below these counts
// as silence wherever the codec divides by one: far below a 16-bit step, and
// far above the range where a quotient could overflow.
constexpr float tiny_level = 1e-3f;
constexpr float tiny_energy = 1e-6f;

// The frame parameters of one analysis step (two frames old).
struct frame_parameters
{
    int voice[2];          // voicing of the first and second half, 0 or 1
    int pitch_index;       // index into tau
    float rms;             // × 4096 scale
    float rc[lpc10_order]; // RC1..RC10
};

// The quantised codes of one frame.
struct frame_codes
{
    int ipitv;             // pitch/voicing code 0..127
    int irms;              // RMS code 0..31
    int irc[lpc10_order];  // RC codes, signed
};

// --- analysis ---

// 100 Hz high-pass of 180 samples in place (input scale ±1).
void hp100(float* speech, lpc10_encoder_state* st);
// One analysis step over the 180 high-passed samples.
frame_parameters analys(const float* speech, lpc10_encoder_state* st);
// y = x - coef × the previous x; z carries the previous x between calls.
void preemp(const float* in, float* out, int count, float coef, float* z);
// Scans the newest frame of pebuf for onsets and appends them to osbuf.
void onset(lpc10_encoder_state* st);
// Voicing window of the newest frame: the nominal one moved off an onset.
void placev(lpc10_encoder_state* st);
// The 31-tap low-pass of inbuf into lpbuf for positions first..first+count-1.
void lpfilt(const float* inbuf, float* lpbuf, int first, int count);
// Second-order inverse filter of the low band into ivbuf for the newest
// frame; the predictor comes from the low band taken every 4th sample.
void ivfilt(lpc10_encoder_state* st);

// One AMDF curve: for each lag, the mean |y[n + lag] - y[n]| over the pairs
// whose midpoints fill half_span samples either side of centre. y[p] is
// signal[p - signal_first]. min_index and max_index point into amdf.
void difmag(const float* signal, int signal_first, int centre, int half_span, const int* lags, int lag_count,
            float* amdf, int* min_index, int* max_index);

struct pitch_search
{
    float amdf[lpc10_lag_count]; // over tau
    int minptr;                  // index of the best lag
    int maxptr;                  // index of the largest AMDF
    int mintau;                  // best lag in samples after refinement
};
// Pitch search over the 60 lags on the inverse-filtered newest window.
pitch_search tbdm(const lpc10_encoder_state* st);

// Voicing measures of one half of the newest voicing window.
struct voicing_measures
{
    float zc;          // zero-crossing rate 0..1
    float lbe;         // low-band mean magnitude
    float fbe;         // full-band mean magnitude
    float rc1;         // first reflection coefficient
    float qb, qf;      // normalised pitch-lag correlation back and forward
    float amdf_ratio;  // smallest over largest AMDF of the frame
};
voicing_measures vparms(const lpc10_encoder_state* st, int half, const pitch_search& search);
// Voicing decision of one half of the newest frame into voibuf[3]; after the
// second half, smooths the decisions of the frame two back (voibuf[1]).
void voicin(lpc10_encoder_state* st, int half, const pitch_search& search);

// Dynamic-programming pitch tracking; returns the pitch index of the frame
// two back.
int dyptrk(const pitch_search& search, lpc10_encoder_state* st);
// Analysis window of the newest frame, pitch-synchronous when it is voiced.
void placea(lpc10_encoder_state* st, int mintau);
// out[i] = in[i] less the mean of in[mean_first..count-1].
void dcbias(const float* in, float* out, int count, int mean_first);
// RMS of count samples.
float energy(const float* x, int count);

// Covariance matrix phi[i][j] = Σ x[n-i-1] x[n-j-1] and vector
// psi[i] = Σ x[n] x[n-i-1] over n = 0..count-1, and phi0 = Σ x[n]²; x points
// at the first windowed sample and has 10 samples of history before it.
struct covariance
{
    double phi[lpc10_order][lpc10_order];
    double psi[lpc10_order];
    double phi0;
};
covariance mload(const float* x, int count);
// Reflection coefficients from the covariance by Cholesky decomposition; a
// pivot below 1e-10 ends the recursion (the remaining ones are 0); each
// coefficient is limited to -0.999..0.999.
void invert(const covariance& c, float* rc);
// Keeps the previous frame's coefficients when any new one exceeds 0.99.
void rcchk(const float* previous, float* rc);

frame_codes encode(const frame_parameters& parameters);

// --- synthesis ---

// The parameters of one received frame.
struct decoded_parameters
{
    int voice[2];
    int pitch; // lag in samples
    float rms;
    float rc[lpc10_order];
};
decoded_parameters decode(const frame_codes& codes, lpc10_decoder_state* st);
// Synthesises one frame into 180 output samples.
void synths(decoded_parameters parameters, short* out, lpc10_decoder_state* st);

constexpr int max_epochs = 16;
struct epoch
{
    int length;            // samples, 20..156
    int voiced;
    float rms;
    float rc[lpc10_order];
};
// Interpolates the previous and the new frame over pitch epochs from buflen
// until the synthesis buffer is nearly full; returns the epoch count.
int pitsyn(const decoded_parameters& parameters, epoch* epochs, lpc10_decoder_state* st);
// Predictor coefficients by step-up; returns 0.7 × sqrt(Π (1 - rc²)).
float irc2pc(const float* rc, float* pc);
// Excitation and all-pole synthesis of one epoch into out[0..length-1].
void bsynz(const float* pc, float gain, const epoch& e, float* out, lpc10_decoder_state* st);
// The shared noise source: one 16-bit value per call.
short random16();
// De-emphasis in place.
void deemp(float* x, int count, lpc10_decoder_state* st);

} // namespace orvane::lpc10
