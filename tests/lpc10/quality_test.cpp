// Quality of the codec as a whole, judged by measures a vocoder can be held
// to (its output keeps no waveform, so no signal-to-noise ratio): voicing
// and pitch of known signals, the level envelope of speech, consistency
// under re-coding, and the variable rate.
//
// Thresholds were set after a first calibration run and then fixed; the
// values measured then are noted beside each.
#include "tests/lpc10/lpc10_test_support.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace lpc10_test;

namespace
{

// Frames that pass while the encoder is still filling its look-ahead.
constexpr size_t settling_frames = 4;
// Input to output, in frames: two frames of look-ahead in the analysis and
// one in the synthesis buffer.
constexpr int codec_delay_frames = 3;

struct voicing_counts
{
    int frames = 0, voiced = 0, unvoiced = 0, silent = 0;
};

voicing_counts count_voicing(const std::vector<frame_bytes>& frames)
{
    voicing_counts c;
    for(size_t i = settling_frames; i < frames.size(); i++)
    {
        c.frames++;
        if(frames[i].size() == 1)
            c.silent++;
        else if(fully_voiced(codes_of(frames[i])))
            c.voiced++;
        else if(fully_unvoiced(codes_of(frames[i])))
            c.unvoiced++;
    }
    return c;
}

samples speech()
{
    return concatenate({load_fixture("low_voice"), load_fixture("high_voice")});
}

} // namespace

TEST(Lpc10Quality, FixturesArePresent)
{
    EXPECT_GT(load_fixture("low_voice").size(), 40000u);
    EXPECT_GT(load_fixture("high_voice").size(), 40000u);
}

TEST(Lpc10Quality, WhiteNoiseIsUnvoiced)
{
    // Calibration: 100% unvoiced at each level.
    for(double rms : {300.0, 3000.0, 10000.0})
    {
        const voicing_counts c = count_voicing(encode_all(white_noise(4, rms, uint32_t(rms))));
        EXPECT_GE(c.unvoiced, c.frames * 95 / 100) << "noise of RMS " << rms;
    }
}

TEST(Lpc10Quality, SteadyVowelsAreVoiced)
{
    // Calibration: 100% fully voiced for every vowel and pitch.
    for(double f0 : {100.0, 150.0, 220.0})
        for(const auto* vowel : {&vowel_a, &vowel_i, &vowel_u})
        {
            const voicing_counts c = count_voicing(encode_all(synthetic_vowel(f0, 3, *vowel)));
            EXPECT_GE(c.voiced, c.frames * 95 / 100) << f0 << " Hz, first formant " << (*vowel)[0].frequency;
        }
}

TEST(Lpc10Quality, SilenceCodesOnlySilenceFrames)
{
    for(const samples& quiet : {silence(3), white_noise(3, 2, 5)})
    {
        const std::vector<frame_bytes> frames = encode_all(quiet);
        for(size_t i = 0; i < frames.size(); i++)
            ASSERT_EQ(frames[i], frame_bytes{0x7F}) << "frame " << i;
    }
}

TEST(Lpc10Quality, PitchOfVowels)
{
    // Calibration: the coded pitch and the decoded output's pitch were both
    // within 5% on every voiced frame.
    for(double f0 : {100.0, 150.0, 220.0})
    {
        const samples vowel = synthetic_vowel(f0, 3, vowel_a);
        const std::vector<frame_bytes> frames = encode_all(vowel);
        int voiced = 0, coded_right = 0;
        for(size_t i = settling_frames; i < frames.size(); i++)
            if(fully_voiced(codes_of(frames[i])))
            {
                voiced++;
                coded_right += std::fabs(sample_rate / pitch_of(codes_of(frames[i])) - f0) <= 0.05 * f0;
            }
        EXPECT_GE(coded_right, voiced * 90 / 100) << f0 << " Hz coded";

        const samples decoded = decode_all(frames);
        int measured = 0, heard_right = 0;
        for(size_t at = (settling_frames + codec_delay_frames) * frame_length; at + 3 * frame_length < decoded.size();
            at += frame_length)
        {
            measured++;
            heard_right += std::fabs(autocorrelation_f0(decoded, at) - f0) <= 0.05 * f0;
        }
        EXPECT_GE(heard_right, measured * 90 / 100) << f0 << " Hz decoded";
    }
}

TEST(Lpc10Quality, SpeechEnvelopeSurvivesCoding)
{
    // Calibration: best delay 3 frames; correlation 0.918 (low voice) and
    // 0.921 (high voice).
    for(const char* name : {"low_voice", "high_voice"})
    {
        const samples input = load_fixture(name);
        const samples output = decode_all(encode_all(input));
        const std::vector<double> before = frame_rms(input), after = frame_rms(output);
        EXPECT_EQ(best_delay(before, after, 10), codec_delay_frames) << name;
        EXPECT_GE(correlation_at(before, after, codec_delay_frames), 0.9) << name;
    }
}

TEST(Lpc10Quality, RecodingTheOutputGivesTheSameCodes)
{
    // Calibration (low voice, high voice): voicing 96.0% and 96.8%, pitch
    // 95.5% and 97.2%, RMS within 2 on 92.4% and 90.4% of the sounding frames.
    for(const char* name : {"low_voice", "high_voice"})
    {
        const std::vector<frame_bytes> first = encode_all(load_fixture(name));
        const std::vector<frame_bytes> second = encode_all(decode_all(first));
        int sounding = 0, same_voicing = 0, both_voiced = 0, same_pitch = 0, near_rms = 0;
        for(size_t i = settling_frames; i + codec_delay_frames < second.size(); i++)
        {
            if(first[i].size() == 1)
                continue;
            const lpc10::frame_codes a = codes_of(first[i]);
            const frame_bytes& again = second[i + codec_delay_frames];
            const lpc10::frame_codes b = again.size() == 1 ? lpc10::frame_codes{} : codes_of(again);
            sounding++;
            same_voicing += std::min(a.ipitv, 3) == std::min(b.ipitv, 3);
            if(fully_voiced(a) && fully_voiced(b))
            {
                both_voiced++;
                same_pitch += std::abs(pitch_of(a) - pitch_of(b)) <= std::max(2, pitch_of(a) / 20);
            }
            near_rms += std::abs(a.irms - b.irms) <= 2;
        }
        EXPECT_GE(same_voicing, sounding * 90 / 100) << name;
        EXPECT_GE(same_pitch, both_voiced * 80 / 100) << name;
        EXPECT_GE(near_rms, sounding * 85 / 100) << name;
    }
}

TEST(Lpc10Quality, VariableRate)
{
    // Calibration: 5.48 bytes a frame on the speech fixtures.
    const std::vector<frame_bytes> frames = encode_all(speech());
    size_t bytes = 0;
    for(const frame_bytes& f : frames)
        bytes += f.size();
    const double average = double(bytes) / double(frames.size());
    EXPECT_GT(average, 1.0);
    EXPECT_LT(average, 7.0);

    for(const frame_bytes& f : encode_all(silence(2)))
        ASSERT_EQ(f.size(), 1u);
}
