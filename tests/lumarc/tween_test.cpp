// Easing curves against closed forms written independently of the code (in
// double precision, in the usual published shapes), and the per-type rules.
#include "lumarc/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace orvane;

namespace
{
// The overshoot of the back forms below; the in-out form widens it by 1.525.
constexpr double back = 1.70158;
constexpr double pi = 3.14159265358979323846;

// Integer power in double, to keep the forms below short.
double p(double x, int n) { return std::pow(x, n); }

// f(t) for each curve, 0..24; a curve of t in 0..1 whose ends are 0 and 1.
const std::function<double(double)> closed_forms[] = {
    [](double t) { return t; },
    [](double t) { return t * t; },
    [](double t) { return 1 - p(1 - t, 2); },
    [](double t) { return t < 0.5 ? 2 * t * t : 1 - p(2 - 2 * t, 2) / 2; },
    [](double t) { return p(t, 3); },
    [](double t) { return 1 - p(1 - t, 3); },
    [](double t) { return t < 0.5 ? 4 * p(t, 3) : 1 - p(2 - 2 * t, 3) / 2; },
    [](double t) { return p(t, 4); },
    [](double t) { return 1 - p(1 - t, 4); },
    [](double t) { return t < 0.5 ? 8 * p(t, 4) : 1 - p(2 - 2 * t, 4) / 2; },
    [](double t) { return p(t, 5); },
    [](double t) { return 1 - p(1 - t, 5); },
    [](double t) { return t < 0.5 ? 16 * p(t, 5) : 1 - p(2 - 2 * t, 5) / 2; },
    [](double t) { return 1 - std::cos(t * pi / 2); },
    [](double t) { return std::sin(t * pi / 2); },
    [](double t) { return (1 - std::cos(pi * t)) / 2; },
    [](double t) { return t == 0 ? 0 : std::pow(2, 10 * t - 10); },
    [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); },
    [](double t) {
        // At the ends the two halves are not exact: the first half gives 2^-10 / 2 = 1/2048 at t =
        // 0. So 0 and 1 are returned as they are.
        if(t == 0 || t == 1)
            return t;
        return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, 10 - 20 * t)) / 2;
    },
    [](double t) { return 1 - std::sqrt(1 - t * t); },
    [](double t) { return std::sqrt(1 - p(t - 1, 2)); },
    [](double t) {
        // Each half is a circle quarter scaled into half the time and half the height. At t = 0.5
        // both halves give 0.5.
        return t < 0.5 ? (1 - std::sqrt(1 - p(2 * t, 2))) / 2 : (std::sqrt(1 - p(2 - 2 * t, 2)) + 1) / 2;
    },
    [](double t) { return (back + 1) * p(t, 3) - back * t * t; },
    [](double t) { return 1 + (back + 1) * p(t - 1, 3) + back * p(t - 1, 2); },
    [](double t) {
        // 1.70158 x 1.525 is about 2.5949.
        const double wide = back * 1.525;
        if(t < 0.5)
            return p(2 * t, 2) * ((wide + 1) * 2 * t - wide) / 2;
        // The second half mirrors the first: at t = 1, 2t - 2 is 0 and the result is 2 / 2 = 1.
        return (p(2 * t - 2, 2) * ((wide + 1) * (2 * t - 2) + wide) + 2) / 2;
    },
};

// Casts any number to the enum, including numbers past TransitionLast, which the linear-fallback
// test needs.
eTransitionType curve(uint32_t value) { return eTransitionType(value); }
} // namespace

TEST(Tween, EveryCurveMatchesItsClosedFormForFloatsAndVectors)
{
    const float start = -3, end = 5;
    // The loop includes TransitionLast, so closed_forms needs one form for each curve number from
    // 0 up to it.
    for(uint32_t type = 0; type <= TransitionLast; type++)
    {
        for(float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f})
        {
            // The range is -3 to 5. For example, ease-in quad at t = 0.5 gives -3 + 8 x 0.25 = -1.
            const double expected = start + (end - start) * closed_forms[type](t);
            // 2e-5 leaves room for evaluation in float against the double forms.
            EXPECT_NEAR(Tween(curve(type), t, start, end), expected, 2e-5) << "curve " << type << " t " << t;
            // Both y ends are 10, so y must stay exactly 10 whatever the curve.
            const vec2 v = Tween(curve(type), t, vec2(start, 10), vec2(end, 10));
            EXPECT_NEAR(v.x, expected, 2e-5) << "curve " << type << " t " << t;
            EXPECT_FLOAT_EQ(v.y, 10) << "curve " << type << " t " << t;
        }
    }
}

TEST(Tween, EveryCurveStartsAtStartAndEndsAtEnd)
{
    for(uint32_t type = 0; type <= TransitionLast; type++)
    {
        EXPECT_NEAR(Tween(curve(type), 0.0f, 2.0f, 7.0f), 2.0f, 1e-6) << "curve " << type;
        EXPECT_NEAR(Tween(curve(type), 1.0f, 2.0f, 7.0f), 7.0f, 1e-6) << "curve " << type;
        // The int version is exact at t = 0.
        EXPECT_EQ(Tween(curve(type), 0.0f, 3, 40), 3) << "curve " << type;
    }
    // The exponential curves are exact at their special end points.
    EXPECT_EQ(Tween(TransitionEaseInExpo, 0.0f, 0.1f, 0.7f), 0.1f);
    // Without its special case, ease-in expo at 0 would give 0.1 + 0.6 x 2^-10, about 0.10059.
    // Exact equality on these ends shows the special cases are taken.
    EXPECT_EQ(Tween(TransitionEaseOutExpo, 1.0f, 0.1f, 0.7f), 0.7f);
    EXPECT_EQ(Tween(TransitionEaseInOutExpo, 0.0f, 0.1f, 0.7f), 0.1f);
    EXPECT_EQ(Tween(TransitionEaseInOutExpo, 1.0f, 0.1f, 0.7f), 0.7f);
}

TEST(Tween, BackCurvesOvershoot)
{
    // (1.70158 + 1) x 0.125 - 1.70158 x 0.25 = 0.3376975 - 0.425395 = -0.0876975.
    EXPECT_NEAR(Tween(TransitionEaseInBack, 0.5f, 0.0f, 1.0f), -0.0876975f, 1e-6);
    EXPECT_GT(Tween(TransitionEaseOutBack, 0.8f, 0.0f, 1.0f), 1.0f);
    EXPECT_LT(Tween(TransitionEaseInOutBack, 0.1f, 0.0f, 1.0f), 0.0f);
    EXPECT_GT(Tween(TransitionEaseInOutBack, 0.9f, 0.0f, 1.0f), 1.0f);
    // The overshoot is a parameter of the curve functions.
    EXPECT_FLOAT_EQ(TweenEaseInBack(0.0f, 1.0f, 0.5f, 0.0f), 0.125f);
}

TEST(Tween, TypesPastTheLastCurveAreLinear)
{
    // Past TransitionLast the float is linear, so 0.3 of 10 is 3. The bool keeps the linear rule
    // and stays false before t = 1.
    for(uint32_t type : {25u, 1000u, 0xFFFFFFFFu})
    {
        EXPECT_FLOAT_EQ(Tween(curve(type), 0.3f, 0.0f, 10.0f), 3.0f);
        EXPECT_EQ(Tween(curve(type), 0.5f, false, true), false);
    }
}

TEST(Tween, IntsTruncateTowardZero)
{
    // 5.5 becomes 5, and -5.5 becomes -5, not -6.
    EXPECT_EQ(Tween(TransitionLinear, 0.55f, 0, 10), 5);
    EXPECT_EQ(Tween(TransitionLinear, 0.55f, 0, -10), -5);
    // 3 + 4 x 0.5 squared = 4.
    EXPECT_EQ(Tween(TransitionEaseInQuad, 0.5f, 3, 7), 4);
    // Ends far apart do not overflow, and a result past the range stops at it.
    EXPECT_EQ(Tween(TransitionLinear, 0.5f, INT32_MIN, INT32_MAX), 0);
    EXPECT_EQ(Tween(TransitionEaseOutBack, 0.8f, 0, INT32_MAX), INT32_MAX);
    // Ease-in back at 0.3 is about -0.08, which puts the result below INT32_MIN, so it holds
    // there.
    EXPECT_EQ(Tween(TransitionEaseInBack, 0.3f, INT32_MIN, INT32_MAX), INT32_MIN);
}

TEST(Tween, BytesTruncateAndStayInRange)
{
    // 200 + (100 - 200) x 0.5 = 150, so a falling byte range works too.
    EXPECT_EQ(Tween(TransitionLinear, 0.5f, (unsigned char)200, (unsigned char)100), 150);
    // 254.745 truncates to 254.
    EXPECT_EQ(Tween(TransitionLinear, 0.999f, (unsigned char)0, (unsigned char)255), 254);
    // An overshooting curve holds at the ends of the byte range instead of
    // wrapping (250 towards 255 past the end would otherwise flash to 0).
    EXPECT_EQ(Tween(TransitionEaseOutBack, 0.8f, (unsigned char)200, (unsigned char)255), 255);
    // Ease-in back at 0.3 gives 5 + 250 x -0.08, about -15, which holds at 0.
    EXPECT_EQ(Tween(TransitionEaseInBack, 0.3f, (unsigned char)5, (unsigned char)255), 0);
    // A NaN t gives 0, not the start value 5.
    EXPECT_EQ(Tween(TransitionLinear, std::numeric_limits<float>::quiet_NaN(), (unsigned char)5,
                    (unsigned char)255),
              0);
}

TEST(Tween, ColoursMoveLinearlyWhateverTheCurve)
{
    const ColorI from(0, 100, 200, 255), to(100, 0, 0, 55);
    // Curve 22 is ease-in back in the order of closed_forms, and its value at 0.5 is negative. Yet
    // every channel lands exactly halfway, with alpha going from 255 to 55 to give 155.
    for(uint32_t type : {0u, 1u, 17u, 22u})
    {
        const ColorI half = Tween(curve(type), 0.5f, from, to);
        EXPECT_EQ(half.r, 50) << "curve " << type;
        EXPECT_EQ(half.g, 50) << "curve " << type;
        EXPECT_EQ(half.b, 100) << "curve " << type;
        EXPECT_EQ(half.a, 155) << "curve " << type;
    }
    // Past the ends each channel holds at 0 or 255.
    const ColorI past = Tween(TransitionLinear, 1.5f, from, to);
    EXPECT_EQ(past.r, 150);
    EXPECT_EQ(past.g, 0);
    EXPECT_EQ(past.b, 0);
    EXPECT_EQ(past.a, 0);
    const ColorI before = Tween(TransitionLinear, -1.0f, from, to);
    EXPECT_EQ(before.g, 200);
    EXPECT_EQ(before.b, 255);
}

TEST(Tween, BoolsSwitchByTheirRule)
{
    // Linear: the start value until t reaches 1.
    EXPECT_FALSE(Tween(TransitionLinear, 0.99f, false, true));
    EXPECT_TRUE(Tween(TransitionLinear, 1.0f, false, true));
    EXPECT_TRUE(Tween(TransitionLinear, 0.99f, true, false));
    EXPECT_FALSE(Tween(TransitionLinear, 1.0f, true, false));
    // Other curves: on as soon as the curve leaves 0, off only at the next key.
    EXPECT_FALSE(Tween(TransitionEaseInQuad, 0.0f, false, true));
    EXPECT_TRUE(Tween(TransitionEaseInQuad, 0.001f, false, true));
    EXPECT_TRUE(Tween(TransitionEaseInQuad, 1.0f, true, false));
    // With equal ends the value never changes.
    EXPECT_FALSE(Tween(TransitionEaseInQuad, 0.5f, false, false));
    EXPECT_TRUE(Tween(TransitionEaseInQuad, 0.5f, true, true));
    EXPECT_FALSE(Tween(TransitionEaseInExpo, 0.0f, false, true));
}
