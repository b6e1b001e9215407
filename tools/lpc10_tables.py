#!/usr/bin/env python3
"""Designs the LPC-10 codec's tables and writes them as lpc10/lpc10_tables.cpp.

Run from the repository root: python3 tools/lpc10_tables.py > lpc10/lpc10_tables.cpp

The design, table by table:
- tau: the 60 pitch lags, 20..40 by 1, 42..80 by 2, 84..156 by 4.
- entau / detau: pitch index i travels as code i + 3, so that no voiced code
  is 0, 1, 2 (the partly voiced codes), 126 or 127 (the length markers);
  every other code decodes to 0, which the decoder reads as "previous pitch".
- rmst: 32 RMS levels (× 4096 scale), 0 for code 0 and a geometric series of
  ratio RMS_RATIO ending at 1023 for codes 1..31, at the even entries from the
  loudest down; the odd entries are the decision thresholds between
  neighbouring levels (their geometric mean).
- entab6 / detab7: RC1 and RC2 as log-area ratios. Magnitude levels 0..15
  evenly spaced in log-area ratio up to LAR_TOP_RC (chosen, like RC_MEAN and
  RC_RANGE below, for the smallest spectral distance on the fixtures); entab6 maps each 1/64 bin
  of |rc| to the level nearest its centre; detab7 holds the levels (even
  entries) and the thresholds between them (odd entries) as |rc| × 128.
- enadd / enscl / enbits and descl / deadd: RC3..RC10 each quantised evenly
  over [mean - range, mean + range] (RC_MEAN, RC_RANGE from speech measured
  through our own analysis) into 2^width steps; the encoder's tables run from
  RC10 down, the decoder's from RC3 up. qb is zero.
- kexc: the voiced excitation pulse, the derivative of a Rosenberg glottal
  pulse (opening 11 samples, closing 5) scaled by KEXC_SCALE.
- lpfilt: 31-tap Hamming-windowed low-pass at 800 Hz with unit gain at DC.
- vdc / vdcl: the voicing discriminant's weights and thresholds (VDC, VDCL).
"""
import math

RMS_RATIO = 1.25
LAR_TOP_RC = 0.92
# RC3..RC10: centre and half-width of each quantiser. Designed on the
# coefficients our analysis gives for the speech fixtures (tests/lpc10/
# fixtures): starting from the 1st..99th percentile span, each centre and
# width was moved to the value that minimised the mean log-spectral distance
# between the quantised and unquantised order-10 envelopes (1.1 dB).
RC_MEAN = [0.07, -0.08, 0.07, -0.31, 0.02, -0.16, -0.01, -0.14]
RC_RANGE = [0.83, 0.83, 0.72, 0.61, 0.67, 0.77, 0.74, 0.43]
WIDTHS = [5, 5, 4, 4, 4, 4, 3, 2]
KEXC_SCALE = 16000.0
# Voicing discriminant: weights of (1, pitch-lag correlation, 1 - AMDF
# min/max, zero-crossing rate, RC1 of the half frame, low/full band level,
# log2 level over the noise floor), and the thresholds for low, middle and
# high signal-to-noise ratio.
VDC = [-5.05, 1.66, 3.73, -5.24, 7.42, 1.10, -0.17]
VDCL = [0.5, 0.25, 0.0]


def fmt_list(values, form, per_line=8):
    items = [form % v for v in values]
    lines = []
    for i in range(0, len(items), per_line):
        lines.append("    " + ", ".join(items[i:i + per_line]) + ",")
    return "\n".join(lines)


def floats(values):
    out = []
    for v in values:
        s = "%.9g" % v
        if "." not in s and "e" not in s:
            s += ".0"
        out.append(s + "f")
    return out


def array(ctype, name, size, values, form):
    if form == "float":
        body = fmt_list(floats(values), "%s", 6)
    else:
        body = fmt_list(values, form, 12)
    return "const %s %s[%d] = {\n%s\n};\n" % (ctype, name, size, body)


def tau():
    return list(range(20, 41)) + list(range(42, 81, 2)) + list(range(84, 157, 4))


def rmst():
    levels = [0.0] + [1023.0 * RMS_RATIO ** (c - 31) for c in range(1, 32)]
    table = [0.0] * 64
    for c in range(32):
        table[62 - 2 * c] = levels[c]
    for c in range(1, 32):
        low, high = levels[c - 1], levels[c]
        table[62 - 2 * c + 1] = math.sqrt(low * high) if low > 0 else high / 2
    return table


def lar_levels():
    step = 2 * math.atanh(LAR_TOP_RC) / 15
    return [math.tanh(c * step / 2) for c in range(16)], step


def entab6():
    levels, step = lar_levels()
    table = []
    for i in range(64):
        centre = min((i + 0.5) / 64, 0.999)
        lar = 2 * math.atanh(centre)
        table.append(min(15, int(round(lar / step))))
    return table


def detab7():
    levels, step = lar_levels()
    table = []
    for c in range(16):
        table.append(int(round(levels[c] * 128)))
        table.append(int(round(math.tanh((c + 0.5) * step / 2) * 128)))
    return [min(v, 127) for v in table]


def rc_tables():
    enadd, enscl, enbits, descl, deadd = [], [], [], [], []
    for k in range(8):
        mean, rng, width = RC_MEAN[k], RC_RANGE[k], WIDTHS[k]
        add = int(round(-mean * 16384))
        scl = 127.0 / (rng * 16384)
        bits = 8 - width
        enadd.append(add)
        enscl.append(scl)
        enbits.append(bits)
        descl.append(1.0 / (128.0 * scl))
        deadd.append(2 ** (bits - 1) / scl - add)
    # The encoder's tables run from RC10 down to RC3.
    return enadd[::-1], enscl[::-1], enbits[::-1], descl, deadd


def kexc():
    opening, closing = 11, 5
    glottis = []
    for n in range(26):
        if n <= opening:
            glottis.append(0.5 * (1 - math.cos(math.pi * n / opening)))
        elif n <= opening + closing:
            glottis.append(math.cos(math.pi * (n - opening) / (2 * closing)))
        else:
            glottis.append(0.0)
    return [int(round(KEXC_SCALE * (glottis[n + 1] - glottis[n]))) for n in range(25)]


def lpfilt():
    taps, cutoff = 31, 800 / 8000
    h = []
    for n in range(taps):
        m = n - 15
        s = 2 * cutoff if m == 0 else math.sin(2 * math.pi * cutoff * m) / (math.pi * m)
        h.append(s * (0.54 - 0.46 * math.cos(2 * math.pi * n / (taps - 1))))
    total = sum(h)
    return [x / total if abs(x / total) > 1e-9 else 0.0 for x in h]


def main():
    lags = tau()
    entau = [i + 3 for i in range(60)]
    detau = [0] * 128
    for i, code in enumerate(entau):
        detau[code] = lags[i]
    enadd, enscl, enbits, descl, deadd = rc_tables()
    print("// Generated by tools/lpc10_tables.py (the design of every table is")
    print("// described there); do not edit by hand.")
    print('#include "lpc10/lpc10_tables.h"')
    print()
    print("namespace orvane::lpc10")
    print("{")
    print()
    print(array("int", "tau", 60, lags, "%d"))
    print(array("int", "entau", 60, entau, "%d"))
    print(array("int", "detau", 128, detau, "%d"))
    print(array("float", "rmst", 64, rmst(), "float"))
    print(array("int", "entab6", 64, entab6(), "%d"))
    print(array("int", "detab7", 32, detab7(), "%d"))
    print(array("int", "enadd", 8, enadd, "%d"))
    print(array("float", "enscl", 8, enscl, "float"))
    print(array("int", "enbits", 8, enbits, "%d"))
    print(array("int", "nbit", 10, [8, 8] + WIDTHS, "%d"))
    print(array("int", "qb", 8, [0] * 8, "%d"))
    print(array("float", "descl", 8, descl, "float"))
    print(array("float", "deadd", 8, deadd, "float"))
    print(array("float", "kexc", 25, kexc(), "float"))
    print(array("float", "lpfilt_taps", 31, lpfilt(), "float"))
    print(array("float", "vdc", 7, VDC, "float"))
    print(array("float", "vdcl", 3, VDCL, "float"))
    print("} // namespace orvane::lpc10")


if __name__ == "__main__":
    main()
