// Dequantisation and synthesis: the decoder's fixed rules, its shared noise
// source, its output conversion, and its behaviour on arbitrary codes.
#include "tests/lpc10/lpc10_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace orvane;
using namespace lpc10_test;

namespace
{

// Pitch code 0 is unvoiced, so these frames exercise the noise source; only the first three
// coefficient codes are nonzero, and the RMS code is the caller's.
lpc10::frame_codes unvoiced_codes(int irms)
{
    return lpc10::frame_codes{0, irms, {3, -2, 1, 0, 0, 0, 0, 0, 0, 0}};
}

} // namespace

TEST(Lpc10Decode, PitchCodesWithoutALagReuseThePreviousPitch)
{
    // A fresh decoder reports a pitch of 60 until some fully voiced frame supplies a lag.
    auto decoder = new_decoder();
    // 0 (unvoiced) and the unused codes carry no lag; 1 and 2 are partly voiced.
    for(int code : {0, 1, 2, 126})
        EXPECT_EQ(lpc10::decode(lpc10::frame_codes{code, 15, {}}, decoder.get()).pitch, 60) << code;

    // A fully voiced frame sets the pitch the others then reuse.
    EXPECT_EQ(lpc10::decode(lpc10::frame_codes{lpc10::entau[40], 15, {}}, decoder.get()).pitch, 80);
    // After the voiced frame the unvoiced code now reports 80, so the last lag is kept as decoder
    // state rather than reset.
    EXPECT_EQ(lpc10::decode(lpc10::frame_codes{0, 15, {}}, decoder.get()).pitch, 80);
    // Code 2 is partly voiced yet still carries no lag of its own, so it reports the kept 80 too.
    EXPECT_EQ(lpc10::decode(lpc10::frame_codes{2, 15, {}}, decoder.get()).pitch, 80);
}

TEST(Lpc10Decode, VoicingOfTheHalves)
{
    auto decoder = new_decoder();
    // Row n gives voice[0] and voice[1] for pitch code n: code 1 voices only the second half, code
    // 2 only the first, code 3 both.
    const int expected[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for(int code = 0; code < 4; code++)
    {
        const lpc10::decoded_parameters p = lpc10::decode(lpc10::frame_codes{code, 15, {}}, decoder.get());
        EXPECT_EQ(p.voice[0], expected[code][0]) << code;
        EXPECT_EQ(p.voice[1], expected[code][1]) << code;
    }
}

TEST(Lpc10Decode, LogAreaMagnitudesOverFifteenCountAsZero)
{
    auto decoder = new_decoder();
    // The first code, -16, has magnitude 16; the second, 15, is the largest magnitude still
    // decoded.
    const lpc10::decoded_parameters p =
        lpc10::decode(lpc10::frame_codes{10, 15, {-16, 15, 0, 0, 0, 0, 0, 0, 0, 0}}, decoder.get());
    EXPECT_EQ(p.rc[0], 0.0f);
    // A log-area code c reads table entry 2c, so 15 reads detab7[30], scaled by 1/128.
    EXPECT_FLOAT_EQ(p.rc[1], float(lpc10::detab7[30]) / 128.0f);
}

TEST(Lpc10Synthesis, NewDecoderStartsWithASilentFrame)
{
    auto decoder = new_decoder();
    short out[lpc10_samples_per_frame];
    // The first synthesised frame is all zeros even for a loud voiced code, because output runs
    // one frame behind the decoded parameters.
    lpc10::synths(lpc10::decode(lpc10::frame_codes{lpc10::entau[20], 31, {}}, decoder.get()), out, decoder.get());
    for(short s : out)
        ASSERT_EQ(s, 0);
    // The same codes a frame later finally sound, at an RMS well above 1000.
    lpc10::synths(lpc10::decode(lpc10::frame_codes{lpc10::entau[20], 31, {}}, decoder.get()), out, decoder.get());
    EXPECT_GT(frame_rms(samples(out, out + lpc10_samples_per_frame))[0], 1000.0);
}

TEST(Lpc10Synthesis, OutputIsScaledByEightRoundedAndLimited)
{
    auto decoder = new_decoder();
    // Samples already waiting in the synthesis buffer are the first ones out, so values placed
    // here show the conversion: times 8, rounded, then limited to 16 bits. 4096.1 * 8 = 32768.8,
    // which is over the top and so clamps to 32767.
    decoder->buf[0] = 4096.1f;
    decoder->buf[1] = -4096.1f;
    decoder->buf[2] = 100.0625f;  // 800.5: ties go to even
    decoder->buf[3] = 100.1875f;  // 801.5
    decoder->buf[4] = -0.0625f;   // -0.5
    short out[lpc10_samples_per_frame];
    // RMS code 0, so the frame's own synthesis adds nothing audible to the planted samples.
    lpc10::synths(lpc10::decode(lpc10::frame_codes{0, 0, {}}, decoder.get()), out, decoder.get());
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], 800);
    // 801.5 rounds to the even 802, while 800.5 above rounds to the even 800; -0.5 becomes 0.
    EXPECT_EQ(out[3], 802);
    EXPECT_EQ(out[4], 0);
}

TEST(Lpc10Synthesis, DecodersShareOneNoiseSource)
{
    auto first = new_decoder();
    auto second = new_decoder();
    samples a, b;
    for(int frame = 0; frame < 6; frame++)
    {
        short out[lpc10_samples_per_frame];
        // The two decoders are called in turn, so each draws alternate values from the one shared
        // generator, and the two outputs differ though their inputs match.
        lpc10::synths(lpc10::decode(unvoiced_codes(25), first.get()), out, first.get());
        a.insert(a.end(), out, out + lpc10_samples_per_frame);
        lpc10::synths(lpc10::decode(unvoiced_codes(25), second.get()), out, second.get());
        b.insert(b.end(), out, out + lpc10_samples_per_frame);
    }
    EXPECT_NE(a, b);
    // Same level all the same.
    const double level_a = frame_rms(a)[4], level_b = frame_rms(b)[4];
    // Frame 4 is compared, by which time both have settled; the levels must agree within 25%.
    EXPECT_NEAR(level_a / level_b, 1.0, 0.25);
}

TEST(Lpc10Synthesis, NoiseSourceRecurrence)
{
    // Whatever its state, each value is the wrapped sum of the two values
    // the indices held, and the indices step down together.
    std::vector<int> values;
    // Twenty values drawn in a row from whatever state earlier tests left.
    for(int i = 0; i < 20; i++)
        values.push_back(lpc10::random16());
    // Starts at 5, the longer of the two lags 5 and 2; the sum is taken modulo 2^16 through
    // uint16_t and read back as signed.
    for(int i = 5; i < 20; i++)
        EXPECT_EQ(values[i], int16_t(uint16_t(values[i - 5] + values[i - 2]))) << i;
}

TEST(Lpc10Synthesis, FrameLevelFollowsTheRmsCode)
{
    // The same spectrum at two RMS codes: the output levels keep the ratio
    // of the table's levels.
    const auto steady_level = [](int irms, int ipitv) {
        // A fresh decoder for each level, so neither run inherits state from the other.
        auto decoder = new_decoder();
        const lpc10::frame_codes codes{ipitv, irms, {10, -5, 2, 0, 1, 0, 0, 0, 0, 0}};
        samples out(lpc10_samples_per_frame);
        // Twelve frames of the same codes let the synthesis delay and the filter settle; only the
        // last frame is measured.
        for(int frame = 0; frame < 12; frame++)
            lpc10::synths(lpc10::decode(codes, decoder.get()), out.data(), decoder.get());
        return frame_rms(out)[0];
    };
    for(int ipitv : {lpc10::entau[30], 0})
    {
        // The RMS table is read at index 62 - 2 * code: 8 for code 27 and 28 for code 17.
        const double expected = lpc10::rmst[62 - 2 * 27] / lpc10::rmst[62 - 2 * 17];
        // Checked both voiced (entau[30]) and unvoiced (0), within 20% of the table's ratio.
        EXPECT_NEAR(steady_level(27, ipitv) / steady_level(17, ipitv) / expected, 1.0, 0.2) << ipitv;
    }
}

TEST(Lpc10Synthesis, ArbitraryCodesGiveBoundedFiniteOutput)
{
    std::mt19937 generator(11);
    auto in_range = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(generator); };
    auto decoder = new_decoder();
    for(int frame = 0; frame < 3000; frame++)
    {
        // The pitch range includes 127 and the unused codes, which no encoder writes.
        lpc10::frame_codes codes{in_range(0, 127), in_range(0, 31), {}};
        for(int k = 0; k < lpc10_order; k++)
            codes.irc[k] = in_range(-(1 << (lpc10::lpcbits[k] - 1)), (1 << (lpc10::lpcbits[k] - 1)) - 1);
        short out[lpc10_samples_per_frame];
        lpc10::synths(lpc10::decode(codes, decoder.get()), out, decoder.get());
        ASSERT_TRUE(decoder_state_is_finite(*decoder)) << "frame " << frame;
        // Whatever the codes, the buffered sample count must stay between 24 and 180.
        ASSERT_GE(decoder->buflen, 24);
        ASSERT_LE(decoder->buflen, 180);
    }
}
