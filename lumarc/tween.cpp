/*
 * Implements the easing shapes that the curve templates of Tween call, each mapping a time
 * fraction t to the fraction of the way from start to end, built from small power helpers;
 * tween_byte and tween_int turn float results into held integer values.
 */
#include "lumarc/tween.h"

#include <cmath>

namespace orvane
{
namespace
{
// The angles of the sine curves, as single-precision constants.
constexpr float half_pi = 1.5707964f;
constexpr float pi = 3.1415927f;

// The back curves' in-out form swings further.
constexpr float in_out_back_factor = 1.525f;

float square(float x) { return x * x; }
float cube(float x) { return x * x * x; }
float fourth(float x) { return square(square(x)); }
float fifth(float x) { return fourth(x) * x; }
} // namespace

namespace tween_shape
{
// The in-out curves run their in half over T = 2t in 0..1 and their out half
// over T in 1..2, each reaching half the way at the middle.

float ease_in_quad(float t) { return square(t); }
// Equal to 2t - t squared: t = 0.5 gives 0.75, the mirror of ease_in_quad.
float ease_out_quad(float t) { return -t * (t - 2); }
float ease_in_out_quad(float t)
{
    const float T = 2 * t;
    if(T < 1)
        return square(T) / 2;
    // The out half is 1 - 2(1 - t)^2 written in T: t = 0.75 gives T = 1.5 and -((0.5)(-1.5) - 1) /
    // 2 = 0.875.
    return -((T - 1) * (T - 3) - 1) / 2;
}

float ease_in_cubic(float t) { return cube(t); }
// t = 0.5 gives -0.125 + 1 = 0.875.
float ease_out_cubic(float t) { return cube(t - 1) + 1; }
float ease_in_out_cubic(float t)
{
    const float T = 2 * t;
    if(T < 1)
        return cube(T) / 2;
    return (cube(T - 2) + 2) / 2;
}

float ease_in_quart(float t) { return fourth(t); }
float ease_out_quart(float t) { return -(fourth(t - 1) - 1); }
float ease_in_out_quart(float t)
{
    const float T = 2 * t;
    if(T < 1)
        return fourth(T) / 2;
    return -(fourth(T - 2) - 2) / 2;
}

float ease_in_quint(float t) { return fifth(t); }
float ease_out_quint(float t) { return fifth(t - 1) + 1; }
float ease_in_out_quint(float t)
{
    const float T = 2 * t;
    if(T < 1)
        return fifth(T) / 2;
    return (fifth(T - 2) + 2) / 2;
}

float ease_in_sine(float t) { return 1 - mCos(t * half_pi); }
float ease_out_sine(float t) { return mSin(t * half_pi); }
float ease_in_out_sine(float t) { return -(mCos(pi * t) - 1) / 2; }

// At t = 0 this gives 2^-10, about 0.001, not 0, which is why TweenEaseInExpo returns start there.
float ease_in_expo(float t) { return mPow(2, 10 * (t - 1)); }
float ease_out_expo(float t) { return 1 - mPow(2, -10 * t); }
float ease_in_out_expo(float t)
{
    const float T = 2 * t;
    if(T < 1)
        return mPow(2, 10 * (T - 1)) / 2;
    // At T = 1 both halves give 0.5, so the curve has no step in the middle.
    return (2 - mPow(2, -10 * (T - 1))) / 2;
}

float ease_in_circ(float t) { return -(mSqrt(1 - square(t)) - 1); }
float ease_out_circ(float t) { return mSqrt(1 - square(t - 1)); }
float ease_in_out_circ(float t)
{
    const float T = 2 * t;
    if(T < 1)
        return -(mSqrt(1 - square(T)) - 1) / 2;
    return (mSqrt(1 - square(T - 2)) + 1) / 2;
}

// With s = 1.70158, t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088: the value first moves
// away from end.
float ease_in_back(float t, float s) { return square(t) * ((s + 1) * t - s); }
float ease_out_back(float t, float s) { return square(t - 1) * ((s + 1) * (t - 1) + s) + 1; }
float ease_in_out_back(float t, float s)
{
    // The overshoot of 1.70158 that Tween passes becomes about 2.595 here.
    const float wide = s * in_out_back_factor;
    const float T = 2 * t;
    if(T < 1)
        return square(T) * ((wide + 1) * T - wide) / 2;
    return (square(T - 2) * ((wide + 1) * (T - 2) + wide) + 2) / 2;
}
} // namespace tween_shape

uint8_t tween_byte(float value)
{
    // Negative values and NaN both fail this test, since every comparison with NaN is false.
    if(!(value > 0)) // also NaN
        return 0;
    if(value >= 255)
        return 255;
    // The checks above keep the conversion within the byte range; 254.7 truncates to 254.
    return uint8_t(value);
}

int32_t tween_int(float value)
{
    // 2^31 and -2^31 are exact floats; every float in between fits.
    constexpr float limit = 2147483648.0f;
    if(std::isnan(value))
        return 0;
    // Values at or past 2^31 do not fit an int32_t, so they are held to the limits before the
    // conversion.
    if(value >= limit)
        return INT32_MAX;
    if(value <= -limit)
        return INT32_MIN;
    return int32_t(value);
}

} // namespace orvane
