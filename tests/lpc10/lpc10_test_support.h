#pragma once
// What the codec tests share: the speech fixtures (espeak-ng sentences made
// by fixtures/make_fixtures.sh), synthetic signals (vowels made of a pulse
// train through formant resonators, white noise, silence), whole-signal
// encoding and decoding, the codes of a coded frame, the measures the
// quality tests judge by (frame RMS, autocorrelation pitch), and a check of
// the decoder's memories. Free of GoogleTest, so the benchmark and the voice
// fuzz target include it too.

#include "lpc10/lpc10.h"
#include "lpc10/lpc10_channel.h"
#include "lpc10/lpc10_routines.h"
#include "lpc10/lpc10_state.h"
#include "lpc10/lpc10_tables.h"
#include "tests/support/source_path.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace lpc10_test
{

using samples = std::vector<short>;
using frame_bytes = std::vector<uint8_t>;

constexpr int frame_length = orvane::lpc10_samples_per_frame;
constexpr double sample_rate = 8000.0;

// Owners of the C-style records.
struct encoder_deleter
{
    void operator()(orvane::lpc10_encoder_state* st) const { orvane::destroy_lpc10_encoder_state(st); }
};
struct decoder_deleter
{
    void operator()(orvane::lpc10_decoder_state* st) const { orvane::destroy_lpc10_decoder_state(st); }
};
using encoder_ptr = std::unique_ptr<orvane::lpc10_encoder_state, encoder_deleter>;
using decoder_ptr = std::unique_ptr<orvane::lpc10_decoder_state, decoder_deleter>;

inline encoder_ptr new_encoder()
{
    encoder_ptr st(orvane::create_lpc10_encoder_state());
    orvane::init_lpc10_encoder_state(st.get());
    return st;
}

inline decoder_ptr new_decoder()
{
    decoder_ptr st(orvane::create_lpc10_decoder_state());
    orvane::init_lpc10_decoder_state(st.get());
    return st;
}

// A fixture of fixtures/, 16-bit signed little-endian samples; empty when it
// cannot be read.
inline samples load_fixture(const std::string& name)
{
    const std::string path = orvane::test::beside_source(__FILE__, "fixtures/" + name + ".s16");
    samples out;
    FILE* file = fopen(path.c_str(), "rb");
    if(!file)
        return out;
    uint8_t pair[2];
    while(fread(pair, 1, 2, file) == 2)
        out.push_back(short(uint16_t(pair[0] | (pair[1] << 8))));
    fclose(file);
    return out;
}

struct formant
{
    double frequency;
    double bandwidth;
};

// The vowel of "father": a pulse train at f0 (with a 2-pole glottal roll-off)
// through three resonators, peak-normalised to peak.
inline const std::vector<formant> vowel_a = {{730, 90}, {1090, 110}, {2440, 170}};
inline const std::vector<formant> vowel_i = {{270, 60}, {2290, 100}, {3010, 150}};
inline const std::vector<formant> vowel_u = {{300, 60}, {870, 90}, {2240, 150}};

inline samples synthetic_vowel(double f0, double seconds, const std::vector<formant>& formants, double peak = 16000)
{
    const int count = int(seconds * sample_rate);
    std::vector<double> signal(count, 0.0);
    const double period = sample_rate / f0;
    for(double t = 0; t < count; t += period)
        signal[int(t)] += 1.0;
    auto resonate = [&](double a1, double a2, double gain) {
        double y1 = 0, y2 = 0;
        for(double& x : signal)
        {
            const double y = gain * x + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            x = y;
        }
    };
    resonate(2 * 0.97, -0.97 * 0.97, 1.0); // glottal roll-off
    for(const formant& f : formants)
    {
        const double r = std::exp(-M_PI * f.bandwidth / sample_rate);
        const double theta = 2 * M_PI * f.frequency / sample_rate;
        resonate(2 * r * std::cos(theta), -r * r, 1 - r);
    }
    double largest = 0;
    for(int i = count / 4; i < count; i++)
        largest = std::max(largest, std::fabs(signal[i]));
    samples out(count);
    for(int i = 0; i < count; i++)
        out[i] = short(std::clamp(signal[i] * peak / largest, -32767.0, 32767.0));
    return out;
}

inline samples white_noise(double seconds, double rms, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::normal_distribution<double> normal(0.0, rms);
    samples out(int(seconds * sample_rate));
    for(short& s : out)
        s = short(std::clamp(normal(generator), -32767.0, 32767.0));
    return out;
}

inline samples silence(double seconds)
{
    return samples(int(seconds * sample_rate), 0);
}

inline samples concatenate(const std::vector<samples>& parts)
{
    samples out;
    for(const samples& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Encodes every whole frame of a signal; one entry per frame, cut to its
// length.
inline std::vector<frame_bytes> encode_all(const samples& signal, orvane::lpc10_encoder_state* st, int vbr)
{
    std::vector<frame_bytes> frames;
    for(size_t at = 0; at + frame_length <= signal.size(); at += frame_length)
    {
        uint8_t out[orvane::lpc10_max_frame_bytes];
        const int length = orvane::lpc10_encode_int(&signal[at], out, st, vbr);
        frames.emplace_back(out, out + length);
    }
    return frames;
}

inline std::vector<frame_bytes> encode_all(const samples& signal, int vbr = 1)
{
    return encode_all(signal, new_encoder().get(), vbr);
}

inline samples decode_all(const std::vector<frame_bytes>& frames, orvane::lpc10_decoder_state* st, int vbr)
{
    samples out;
    for(const frame_bytes& frame : frames)
    {
        short block[frame_length];
        unsigned consumed = 0;
        orvane::lpc10_decode_int(frame.data(), int(frame.size()), block, st, &consumed, vbr);
        out.insert(out.end(), block, block + frame_length);
    }
    return out;
}

inline samples decode_all(const std::vector<frame_bytes>& frames, int vbr = 1)
{
    return decode_all(frames, new_decoder().get(), vbr);
}

// The codes of a frame as the decoder reads them.
inline orvane::lpc10::frame_codes codes_of(const frame_bytes& frame, int vbr = 1)
{
    unsigned char bits[orvane::lpc10::frame_bits];
    for(int n = 0; n < orvane::lpc10::frame_bits; n++)
        bits[n] = size_t(n / 8) < frame.size() ? (frame[n / 8] >> (n % 8)) & 1 : 0;
    orvane::lpc10::frame_codes codes;
    unsigned consumed;
    orvane::lpc10::chanrd(&codes.ipitv, &codes.irms, codes.irc, bits, &consumed, vbr);
    return codes;
}

inline bool fully_voiced(const orvane::lpc10::frame_codes& codes)
{
    return codes.ipitv > 2;
}

inline bool fully_unvoiced(const orvane::lpc10::frame_codes& codes)
{
    return codes.ipitv == 0;
}

// The pitch a fully voiced frame carries, in samples.
inline int pitch_of(const orvane::lpc10::frame_codes& codes)
{
    return orvane::lpc10::detau[codes.ipitv];
}

inline std::vector<double> frame_rms(const samples& signal)
{
    std::vector<double> out;
    for(size_t at = 0; at + frame_length <= signal.size(); at += frame_length)
    {
        double sum = 0;
        for(int i = 0; i < frame_length; i++)
            sum += double(signal[at + i]) * signal[at + i];
        out.push_back(std::sqrt(sum / frame_length));
    }
    return out;
}

inline double correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const size_t n = std::min(a.size(), b.size());
    double ma = 0, mb = 0;
    for(size_t i = 0; i < n; i++)
    {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(n);
    mb /= double(n);
    double ab = 0, aa = 0, bb = 0;
    for(size_t i = 0; i < n; i++)
    {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Correlation of b delayed by delay frames against a.
inline double correlation_at(const std::vector<double>& a, const std::vector<double>& b, int delay)
{
    if(delay < 0 || size_t(delay) >= b.size())
        return 0.0;
    return correlation(a, std::vector<double>(b.begin() + delay, b.end()));
}

// The delay (in frames, 0..max_delay) at which b best follows a.
inline int best_delay(const std::vector<double>& a, const std::vector<double>& b, int max_delay)
{
    int best = 0;
    for(int d = 1; d <= max_delay; d++)
        if(correlation_at(a, b, d) > correlation_at(a, b, best))
            best = d;
    return best;
}

// Fundamental frequency of the 360 samples from at, by the peak of the
// normalised autocorrelation over lags 20..160 (the largest lag within 90%
// of the peak counts only when no shorter lag comes that close).
inline double autocorrelation_f0(const samples& signal, size_t at)
{
    const int span = 2 * frame_length;
    if(at + span + 160 > signal.size())
        return 0.0;
    double best_value = -1;
    int best_lag = 0;
    std::vector<double> values(161, 0.0);
    for(int lag = 20; lag <= 160; lag++)
    {
        double xy = 0, xx = 0, yy = 0;
        for(int n = 0; n < span; n++)
        {
            const double x = signal[at + n], y = signal[at + n + lag];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        values[lag] = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
        if(values[lag] > best_value)
        {
            best_value = values[lag];
            best_lag = lag;
        }
    }
    // A multiple of the period correlates about as well as the period.
    for(int lag = 20; lag < best_lag; lag++)
        if(values[lag] >= 0.9 * best_value && values[lag] >= values[lag - 1] && values[lag] >= values[lag + 1])
        {
            best_lag = lag;
            break;
        }
    return best_lag ? sample_rate / best_lag : 0.0;
}

// Whether every float memory of the decoder is a number, neither NaN nor
// infinite.
inline bool decoder_state_is_finite(const orvane::lpc10_decoder_state& st)
{
    const float* fields[] = {st.buf, st.rco, st.exc, st.exc2};
    const int sizes[] = {360, orvane::lpc10_order, 166, 166};
    for(int f = 0; f < 4; f++)
        for(int i = 0; i < sizes[f]; i++)
            if(!std::isfinite(fields[f][i]))
                return false;
    for(float v : {st.rmso, st.lpi1, st.lpi2, st.hpi1, st.hpi2, st.rmso_bsynz, st.dei1, st.dei2, st.deo1, st.deo2,
                   st.deo3})
        if(!std::isfinite(v))
            return false;
    return true;
}

} // namespace lpc10_test
