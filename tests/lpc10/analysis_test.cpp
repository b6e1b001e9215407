// Analysis and quantisation: the tables' invariants, the routines' fixed
// rules, and what the encoder makes of simple signals.
#include "tests/lpc10/lpc10_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace orvane;
using namespace lpc10_test;

TEST(Lpc10Tables, PitchCodesLeaveTheReservedCodesFree)
{
    for(int i = 0; i < lpc10_lag_count; i++)
    {
        const int code = lpc10::entau[i];
        EXPECT_TRUE(code > 2 && code < 126) << i; // else a voiced frame would be sized or read short
        EXPECT_EQ(lpc10::detau[code], lpc10::tau[i]) << i;
    }
    for(int code : {0, 1, 2, 126, 127})
        EXPECT_LE(lpc10::detau[code], 4) << code;

    // 20..40 by 1, 42..80 by 2, 84..156 by 4.
    std::vector<int> lags;
    for(int lag = 20; lag <= 40; lag++)
        lags.push_back(lag);
    for(int lag = 42; lag <= 80; lag += 2)
        lags.push_back(lag);
    for(int lag = 84; lag <= 156; lag += 4)
        lags.push_back(lag);
    EXPECT_EQ(std::vector<int>(lpc10::tau, lpc10::tau + 60), lags);
}

TEST(Lpc10Tables, QuantiserTablesAreOrdered)
{
    for(int i = 1; i < 63; i++)
        EXPECT_GT(lpc10::rmst[i - 1], lpc10::rmst[i]) << i;
    EXPECT_LE(lpc10::rmst[0], 1023.0f);
    for(int i = 1; i < 64; i++)
        EXPECT_GE(lpc10::entab6[i], lpc10::entab6[i - 1]) << i;
    EXPECT_EQ(lpc10::entab6[0], 0);
    EXPECT_EQ(lpc10::entab6[63], 15);
    for(int i = 1; i < 32; i++)
        EXPECT_GT(lpc10::detab7[i], lpc10::detab7[i - 1]) << i;
    EXPECT_LE(lpc10::detab7[31], 127);
    for(int k = 0; k < 8; k++)
        EXPECT_EQ(lpc10::qb[k], 0);
}

TEST(Lpc10Quantiser, EveryCodeFitsItsFieldAndDecodesNearItsValue)
{
    // A sweep over every coefficient value: codes stay inside their fields,
    // decoded values never fall as the value rises, and mid-range values
    // come back close.
    auto decoder = new_decoder();
    float previous[lpc10_order];
    std::fill(previous, previous + lpc10_order, -1.0f);
    for(float value = -0.999f; value <= 0.999f; value += 0.001f)
    {
        lpc10::frame_parameters p{{1, 1}, 10, 100.0f, {}};
        std::fill(p.rc, p.rc + lpc10_order, value);
        const lpc10::frame_codes codes = lpc10::encode(p);
        const lpc10::decoded_parameters back = lpc10::decode(codes, decoder.get());
        for(int k = 0; k < lpc10_order; k++)
        {
            const int half = 1 << (lpc10::lpcbits[k] - 1);
            ASSERT_GE(codes.irc[k], k < 2 ? -15 : -half) << "RC" << k + 1 << " at " << value;
            ASSERT_LT(codes.irc[k], half) << "RC" << k + 1 << " at " << value;
            ASSERT_GE(back.rc[k], previous[k]) << "RC" << k + 1 << " at " << value;
            if(std::fabs(value) < 0.3f)
            {
                ASSERT_NEAR(back.rc[k], value, 0.3f) << "RC" << k + 1 << " at " << value;
            }
            previous[k] = back.rc[k];
        }
    }
}

TEST(Lpc10Quantiser, RmsCodesFollowTheTable)
{
    // Every level that survives rounding to a whole number codes as itself
    // (the quiet codes below 10, which mean silence, share whole numbers).
    auto decoder = new_decoder();
    for(int code = 10; code < 32; code++)
    {
        const float level = lpc10::rmst[62 - 2 * code];
        const lpc10::frame_codes codes = lpc10::encode(lpc10::frame_parameters{{0, 0}, 0, level, {}});
        EXPECT_EQ(codes.irms, code) << level;
        EXPECT_EQ(lpc10::decode(codes, decoder.get()).rms, level);
    }
    EXPECT_EQ(lpc10::encode(lpc10::frame_parameters{{0, 0}, 0, 5000.0f, {}}).irms, 31);
    EXPECT_EQ(lpc10::encode(lpc10::frame_parameters{{0, 0}, 0, 0.0f, {}}).irms, 0);
    EXPECT_EQ(lpc10::encode(lpc10::frame_parameters{{0, 0}, 0, 0.4f, {}}).irms, 0);
}

TEST(Lpc10Quantiser, PitchVoicingCode)
{
    const int expected[2][2] = {{0, 1}, {2, lpc10::entau[7]}};
    for(int first = 0; first < 2; first++)
        for(int second = 0; second < 2; second++)
        {
            lpc10::frame_parameters p{{first, second}, 7, 100.0f, {}};
            EXPECT_EQ(lpc10::encode(p).ipitv, expected[first][second]);
        }
}

TEST(Lpc10Analysis, SilenceGivesRmsCodeZero)
{
    auto encoder = new_encoder();
    float zeros[lpc10::frame_length] = {};
    lpc10::hp100(zeros, encoder.get());
    const lpc10::frame_parameters p = lpc10::analys(zeros, encoder.get());
    EXPECT_EQ(lpc10::encode(p).irms, 0);
    for(float rc : p.rc)
        EXPECT_EQ(rc, 0.0f);
}

TEST(Lpc10Analysis, CoefficientsBeyondTheLimitKeepThePreviousFrames)
{
    const float previous[lpc10_order] = {0.5f, -0.2f, 0.1f, 0, 0, 0, 0, 0, 0, 0.3f};
    float rc[lpc10_order] = {0.9f, 0.2f, 0.995f, 0, 0, 0, 0, 0, 0, 0};
    lpc10::rcchk(previous, rc);
    EXPECT_EQ(std::vector<float>(rc, rc + 10), std::vector<float>(previous, previous + 10));

    float fine[lpc10_order] = {0.99f, -0.99f, 0.5f, 0, 0, 0, 0, 0, 0, 0};
    lpc10::rcchk(previous, fine);
    EXPECT_EQ(fine[0], 0.99f);
    EXPECT_EQ(fine[1], -0.99f);
}

TEST(Lpc10Analysis, InvertStopsAtAVanishingPivotAndLimitsCoefficients)
{
    // A first-order process driven by noise: RC1 near its coefficient, the
    // others near 0.
    std::mt19937 generator(3);
    std::normal_distribution<float> normal(0.0f, 100.0f);
    std::vector<float> x(2000, 0.0f);
    for(size_t n = 1; n < x.size(); n++)
        x[n] = 0.9f * x[n - 1] + normal(generator);
    float rc[lpc10_order];
    lpc10::invert(lpc10::mload(x.data() + 10, 1900), rc);
    EXPECT_NEAR(rc[0], 0.9f, 0.03);
    for(int k = 1; k < lpc10_order; k++)
        EXPECT_NEAR(rc[k], 0.0f, 0.1) << k;

    // Without the noise the window is exactly predictable from one lag: the
    // first coefficient is limited to 0.999 and the second pivot vanishes.
    x[0] = 1000;
    for(size_t n = 1; n < 200; n++)
        x[n] = 0.9f * x[n - 1];
    lpc10::invert(lpc10::mload(x.data() + 10, 150), rc);
    EXPECT_FLOAT_EQ(rc[0], 0.999f);
    for(int k = 1; k < lpc10_order; k++)
        EXPECT_EQ(rc[k], 0.0f) << k;

    // Nothing at all: every coefficient 0.
    std::vector<float> none(200, 0.0f);
    lpc10::invert(lpc10::mload(none.data() + 10, 150), rc);
    for(int k = 0; k < lpc10_order; k++)
        EXPECT_EQ(rc[k], 0.0f);
}

TEST(Lpc10Analysis, ParametersDescribeTheFrameTwoCallsBack)
{
    // Silence, then a loud vowel from frame 10 on: the first frame that is
    // not silence comes out of call 12.
    const samples signal = concatenate({silence(10 * 0.0225), synthetic_vowel(150, 0.5, vowel_a)});
    const std::vector<frame_bytes> frames = encode_all(signal);
    size_t first_sound = 0;
    while(first_sound < frames.size() && frames[first_sound].size() == 1)
        first_sound++;
    EXPECT_EQ(first_sound, 12u);
}

TEST(Lpc10Analysis, HighPassRemovesAConstant)
{
    auto encoder = new_encoder();
    float last = 1;
    for(int frame = 0; frame < 40; frame++)
    {
        float block[lpc10::frame_length];
        for(float& x : block)
            x = 0.5f;
        lpc10::hp100(block, encoder.get());
        last = block[lpc10::frame_length - 1];
    }
    EXPECT_LT(std::fabs(last), 1e-4f);
}
