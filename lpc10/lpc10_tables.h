#pragma once
// The codec's constant tables, designed for its bit allocation by
// tools/lpc10_tables.py, which also writes lpc10_tables.cpp.
//
// RC3..RC10 tables: the encoder's (enadd, enscl, enbits) run from RC10 down to
// RC3, the decoder's (qb, descl, deadd) from RC3 up to RC10; nbit has one
// entry per coefficient from RC1.

namespace orvane::lpc10
{

extern const int tau[60];    // pitch lags in samples, by index
extern const int entau[60];  // pitch index -> pitch/voicing code (never 0, 1, 2, 126, 127)
extern const int detau[128]; // pitch/voicing code -> lag; 0 where no lag travels
extern const float rmst[64]; // RMS levels (even) and thresholds (odd), loudest first
extern const int entab6[64]; // |RC1|, |RC2| in 1/64 steps -> magnitude code 0..15
extern const int detab7[32]; // magnitude code c -> |rc| × 128 at entry 2c
extern const int enadd[8];
extern const float enscl[8];
extern const int enbits[8];
extern const int nbit[10];   // decoder's field widths, RC1 first
extern const int qb[8];      // offsets added before scaling: all zero
extern const float descl[8];
extern const float deadd[8];
extern const float kexc[25];        // voiced excitation pulse
extern const float lpfilt_taps[31]; // 800 Hz low-pass
extern const float vdc[7];  // voicing discriminant weights (voicing.cpp lists the inputs)
extern const float vdcl[3]; // its thresholds at low, middle and high signal-to-noise ratio

} // namespace orvane::lpc10
